#pragma once

#include "forms/C_Consult_Form5.h"

#include <QString>

#include <memory>

class QCheckBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class QToolButton;
class PreviewOutput;
class TNumEdit;

namespace tavro::db {
class Query;
}
namespace tavro::report {
class Report;
}
namespace tavro::ui {
struct GridExportTitle;
class DataGrid;
class DateEdit;
class LookupComboBox;
class RadioGroup;
}

// The deboning production query screen: a filter panel over five tabs, the
// entry, production, reprocessing and reprint lists of a period and the items
// of one production order. A new one is made for every call of the entry
// point; the module-wide reference names the newest.
class TF_ConsultaEntradaProducaoDesossa : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_ConsultaEntradaProducaoDesossa(QWidget* parent = nullptr);
    ~TF_ConsultaEntradaProducaoDesossa() override;

    // While one lives, no screen of this kind searches on its own (when shown,
    // or when the tab, format, location, weight detail, final date or order
    // changes); pressing "&Localizar" still searches. For a program that fills
    // the filter panel step by step and then searches once: every search
    // before that one would be thrown away. Messages about the dates are
    // still shown.
    class AutoSearchSuspended {
    public:
        AutoSearchSuspended();
        ~AutoSearchSuspended();
        AutoSearchSuspended(const AutoSearchSuspended&) = delete;
        AutoSearchSuspended& operator=(const AutoSearchSuspended&) = delete;
    };

    // Tabs of pgCtrl, as the search and the print action address them.
    enum Tab { TabEntrada = 0, TabProducao = 1, TabReprocesso = 2, TabReimpressao = 3, TabOrdens = 4 };

    // Filter panel.
    QWidget* Panel2;
    tavro::ui::LookupComboBox* DBLookupComboBox2; // company
    tavro::ui::LookupComboBox* DBLookupComboBox1; // production line
    TNumEdit* NumEdit2;                           // family
    QToolButton* b_familia;
    QLabel* Label8;                               // family description
    tavro::ui::DateEdit* dtInicial;
    tavro::ui::DateEdit* dtFinal;
    tavro::ui::RadioGroup* cxRadioGroup1;         // 0 "Analítico", 1 "Sintético"
    tavro::ui::LookupComboBox* dbLookLocalP;      // production location
    QLabel* lblLocalP;

    // Result tabs.
    QTabWidget* pgCtrl;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;
    QWidget* TabSheet5;
    QCheckBox* cbEntradaAnaliticaPeso;
    tavro::ui::DataGrid* grdEntrada;
    tavro::ui::DataGrid* grdProducao;
    tavro::ui::DataGrid* grdReprocesso;
    tavro::ui::DataGrid* grdReimpressao;
    // Orders tab.
    TNumEdit* NumEdit1;
    QToolButton* SpeedButton6;
    QLabel* Label3;
    tavro::ui::DataGrid* grdItensProduzidos;

    // Lists, all on Data_Base.
    tavro::db::Query* Q_Empresa;
    tavro::db::Query* Q_Linha;
    tavro::db::Query* Q_LocalP;
    tavro::db::Query* Q_Entrada;
    tavro::db::Query* Q_Producao;
    tavro::db::Query* Q_Reprocesso;
    tavro::db::Query* qryReimpressao;
    tavro::db::Query* Q_ItensProduzidos;

    // The printed lists of tabs 0 to 3, on the tabs' queries.
    std::unique_ptr<tavro::report::Report> ReportEntrada;
    std::unique_ptr<tavro::report::Report> ReportProducao;
    std::unique_ptr<tavro::report::Report> ReportReprocesso;
    std::unique_ptr<tavro::report::Report> ReportReimpressao;

    // Read when the screen is shown.
    bool UsandoLocalProducao = false;
    // The order number when its edit last received the focus.
    double v_numEdit_vl_antigo = 0;

    // Filter values as the search reads them.
    double codigoEmpresa() const;
    double idLinhaProducao() const;
    int idLocalProducao() const;
    double codigoFamilia() const;
    QString formato() const; // "A" or "S"

    // Handlers.
    void FormShow() override;
    void B_LocalizaClick() override;
    void DBLookupComboBox2CloseUp();
    void NumEdit2Exit();
    void b_familiaClick();
    void cxRadioGroup1Click();
    void pgCtrlChange();
    void dbLookLocalPCloseUp();
    void cbEntradaAnaliticaPesoClick();
    void dtFinalExit();
    void NumEdit1Enter();
    void NumEdit1Exit();
    void NumEdit1KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SpeedButton6Click();
    void b_imprimeClick();
    void b_graficoClick();

    // What heads a tab's exported list: the report's title and the filters
    // the list was searched with.
    tavro::ui::GridExportTitle exportTitle(int tab) const;

    // The grid and list of a result tab (0 to 3); null for the orders tab.
    tavro::ui::DataGrid* resultGrid(int tab) const;
    tavro::db::Query* resultQuery(int tab) const;

    // Where the print action's preview sends the pages instead of showing
    // them (not owned); null, the default, shows the preview.
    void setPreviewOutput(PreviewOutput* output) { m_previewOutput = output; }

private:
    void buildFilterPanel();
    void buildTabs();
    void buildEntradaGrid();
    void buildResultGrid(tavro::ui::DataGrid* grid, tavro::db::Query* query, const QString& quantityCaption,
                         const int (&widths)[7]);
    void buildOrdensTab();
    void buildReports();
    bool VerificaProducaoPorLocal();
    void reopenLinha();
    // Refreshes one result tab's list; true when it holds rows.
    bool refreshResultTab(int tab);
    // The search a handler ends with, unless automatic searches are suspended.
    void searchOnChange();
    void applyDateGrouping(bool analitico);
    // The panel's filters, for the next time this user opens the screen.
    void rememberFilters();
    // "Exportar…" on every result grid, and the chart button.
    void buildOutputs();
    void updateChartButton();

    bool m_settingTab = false; // the screen itself changes the tab
    QString m_usuario;         // the database user, whose filters are remembered
    PreviewOutput* m_previewOutput = nullptr;

    // The panel's texts as each result tab was last searched with, for the
    // headers of its printed list: the panel may have changed since.
    struct SearchTexts {
        QString linhaProducao;
        QString familia;
        QString localProducao;
        bool analitico = false;
    };
    SearchTexts m_searchTexts[4];
};
