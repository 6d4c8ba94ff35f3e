#pragma once

#include "forms/C_Form5.h"

#include <QString>

#include <memory>

class QPrintDialog;
class QPrinter;

namespace tavro::db {
class Query;
}
namespace tavro::ui {
class ToolDivider;
}

// The frame of query screens: search, details, print and chart buttons, a
// printer dialog, the search button's base behaviour and the ordering of a
// grid's query by a clicked column title.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);
    ~TF_Consult_Form5() override;

    tavro::ui::ToolDivider* ToolButton1;
    tavro::ui::ToolButton* B_Localiza;
    tavro::ui::ToolButton* b_detalhe;
    tavro::ui::ToolButton* b_imprime;
    tavro::ui::ToolButton* b_grafico;

    // The standard printer selection dialog, made on first use.
    QPrintDialog* PrintDialog1();
    QPrinter* printer();

    // Takes the focus away from whichever control has it, so that its leave
    // handling (a numeric edit's range check, an exit handler) runs before
    // the search. Derived screens call it first from their own search.
    virtual void B_LocalizaClick();

    // Orders `query` by the clicked column's field: the ordering section of
    // its statement is rewritten and the query reopened, under the
    // database-wait cursor. Failures go on to the caller.
    void CliqueTitulo(tavro::db::Query& query, const QString& fieldName);

private:
    std::unique_ptr<QPrinter> m_printer;
    QPrintDialog* m_printDialog = nullptr;
};
