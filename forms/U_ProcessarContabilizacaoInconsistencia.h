#pragma once

#include "forms/C_Form5.h"

#include <QString>

#include <memory>

namespace tavro::db {
class Query;
}

namespace tavro::report {
class Report;
}

namespace tavro::ui {
class DataGrid;
class ToolButton;
class ToolDivider;
}

// The accounting inconsistencies recorded for a failed posting, listed so
// that the user can print them. Its list opens as soon as it is created.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    // Components.
    tavro::ui::ToolDivider* ToolButton1;
    tavro::ui::ToolButton* B_Imprime;
    tavro::ui::DataGrid* cxGrid1;
    tavro::db::Query* Q_Inconsistencia;
    // The printed list, fed by the rows of Q_Inconsistencia.
    std::unique_ptr<tavro::report::Report> Relatorio;

    // Texts the printed list carries, fixed at creation.
    QString sEmpresaContabil; // the current company's name, or "<Todas>"
    QString sPeriodoContabil; // "<server date> a <server date>"

    // Creation: the base's, then the company and period texts.
    void FormCreate();
    // Prints the list: the print dialog first, then the printer.
    void B_ImprimeClick();
    // Start of each printing: the company and period texts.
    void RelatorioBeforePrint();
};
