// The deboning query screen driven through its controls on a small plant:
// what showing it prepares, the search and its refusals, the format and
// weight-detail choices, the company, family and order handlers.

#include "ScreenDriving.h"
#include "ScreenSqlFixture.h"
#include "tests/common/BrazilianFormats.h"
#include "tests/dialogs/DialogsTestSupport.h"
#include "tests/common/WidgetTestSupport.h"

#include "app/ModuleReferences.h"
#include "dialogs/C_PesquisaGlobal5.h"
#include "dialogs/C_PesquisaGlobal5Report.h"
#include "platform/ui/NumEdit.h"
#include "forms/U_Preview.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportViewer.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/LookupComboBox.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "screens/LastSearchFilters.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"

#include <QScrollBar>
#include <QAbstractItemView>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

using namespace screens_test;
using Screen = TF_ConsultaEntradaProducaoDesossa;
using Filters = PlantFixture::Filters;

namespace {

// Empties the date with the keys a user would press: the click gives the edit the focus, Ctrl+A
// selects the text, Delete removes it. The focus stays in the edit, so whatever the screen does on
// leaving a date has not happened yet.
void clearDate(tavro::ui::DateEdit* edit)
{
    QLineEdit* line = edit->lineEdit();
    QTest::mouseClick(line, Qt::LeftButton);
    QTest::keyClick(line, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Delete);
}

// Selecting the old text first makes the typed digits replace it instead of joining it. The edit
// is not left here: callers send Tab afterwards, because the screen reacts to a family or an order
// number when the focus leaves.
void typeNumber(TNumEdit* edit, const QString& text)
{
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
}

// Picks an item of a lookup box with the mouse, as a user does.
void pick(tavro::ui::LookupComboBox* box, const QString& text)
{
    // findText gives -1 for an unknown text. A failed ASSERT returns from this helper only, so the
    // calling test runs on with the old choice, which is why some callers check the chosen id
    // next.
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->showPopup();
    QAbstractItemView* view = box->view();
    // The list opens in a window of its own; a click sent before that window is exposed could miss
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    // The item's index in the box is also its row in the view's model. visualRect answers in
    // viewport coordinates, so the click must go to the viewport, not to the view.
    const QRect rect = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::qWait(20); // the close-up is reported from the event loop
}

// Gives each test its own small plant around 10 and 11 November 2026 and a screen that is built
// when the test calls show(). Tests add further rows before show() or before the next search, then
// drive the controls and compare the screen's queries with lists the plant opens itself.
class QueryScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        setCompany(1);
        // Companies 1 and 2 have a setting row, with 1 and null, and company 3 has none: the three
        // cases the showing test walks through.
        plant.insert("TAVRO_PCP.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"PRODUCAO_POR_LOCAL", 1}});
        plant.insert("TAVRO_PCP.PARAMETROS", {{"CODIGO_EMPRESA", 2}, {"PRODUCAO_POR_LOCAL", Variant::null()}});
        plant.table(110, 1, 1, 1, nov(10), "OP TRASEIRO 10/11");

        plant.order(500, 1, 100, nov(10));
        plant.order(501, 1, 100, nov(11));
        // Four weighings over two orders and two days, on which later figures rest: four rows when
        // listed weight by weight, two day groups, and a footer count of 1.004 once a test adds a
        // thousand more.
        plant.weighing({.id = 1, .order = 500, .peso = 100});
        plant.weighing({.id = 2, .order = 500, .peso = 102});
        // The one weighing here of product 2. The test of the kept selection deletes that
        // product's weighings to make the chosen row vanish.
        plant.weighing({.id = 3, .order = 500, .product = 2, .peso = 98});
        plant.weighing({.id = 4, .order = 501, .when = at(11, 6), .peso = 104});

        // The tabs' lists are expected to have rows in November, so the lots include a reprinted
        // one and a reprocessing one besides plain production.
        plant.lot({.id = 1, .peso = 20, .reprinted = 1});
        plant.lot({.id = 2, .product = 4, .when = at(11, 9), .peso = 22});
        plant.lot({.id = 3, .param = 3, .table = std::nullopt, .previous = 900, .peso = 18, .production = 0,
                   .reprocessing = 1});
        plant.ledger({.id = 1, .material = 1, .day = nov(10), .quantidade = 40, .quantidade2 = 8});

        // Table 110 gets two items that differ in product, unit and situation; the orders tab is
        // expected to list exactly these two.
        plant.item({.id = 1101, .table = 110, .product = 3, .programmed = 10, .unit = "U", .situation = "A"});
        plant.item({.id = 1102, .table = 110, .product = 4, .programmed = 500, .unit = "P", .situation = "C"});
        // One item's lot is expedited and the other's is not, so the balance check meets both a
        // subtraction and a plain carry-over.
        plant.lot({.id = 10, .item = 1101, .expedited = 1});
        plant.lot({.id = 11, .product = 4, .item = 1102, .peso = 30});
    }

    // Destroys the screen while the plant still exists. Resetting an empty pointer does nothing,
    // so tests that have already let go of their screen are fine.
    void TearDown() override { screen.reset(); }

    // Sets the company through the database package. Tests call it before show(), since the screen
    // is expected to take its company and the location setting while it is being prepared.
    void setCompany(int company)
    {
        plant.exec(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(%1); END;").arg(company));
    }

    // Assigning to the pointer builds the new screen before it destroys the old one. A test that
    // opens the screen twice therefore resets it first, so that the two never exist together.
    void show()
    {
        screen = std::make_unique<Screen>();
        showActive(screen.get());
    }

    // November 2026 in both edits, then the search button.
    void searchNovember(const QString& from = QStringLiteral("01112026"), const QString& to = QStringLiteral("30112026"))
    {
        // The digits are day, month and year without separators. The final date comes last because
        // leaving it checks the period and searches; typed first, it would be judged against the
        // old initial date.
        typeDate(screen->dtInicial, from);
        typeDate(screen->dtFinal, to);
        search();
    }
    void search() { QTest::mouseClick(screen->B_Localiza, Qt::LeftButton); }

    // Clicks the tab itself rather than setting the index, so the change arrives as it does from a
    // user, and the tab's search follows from it.
    void clickTab(int tab)
    {
        QTabBar* bar = screen->pgCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }

    // Reads the values stored under key 0. NVL takes the text column and falls back to the number
    // as text, so text and numeric entries come back alike as strings.
    QStringList clausulaIn()
    {
        Query q(QStringLiteral("Data_Base"));
        q.sql().add(QStringLiteral("SELECT NVL(CARACTER, TO_CHAR(NUMERO)) FROM TAVRO.CLAUSULA_IN WHERE CHAVE = 0"));
        q.open();
        return rowsOf(q);
    }

    // Declared before the screen on purpose: members are destroyed in reverse order, so the screen
    // goes before the plant it reads from.
    PlantFixture plant;
    std::unique_ptr<Screen> screen;
};

// Opens the screen anew for each company and checks the state it starts in when no earlier search
// is stored: the whole panel, today as the period, and a search on the entry tab alone.
TEST_F(QueryScreen, ShowingPreparesTheFilterPanelAndSearchesTheEntryTab)
{
    struct Case {
        int company;
        bool location; // the company records production by location
        const char* companyText;
    };
    // The leading space belongs to the company's text in the box, so the expected strings carry
    // it. Company 3 leaves the box blank, although the screen still opens and searches.
    const Case cases[] = {
        {1, true, " 01 - BOA VISTA"},
        {2, false, " 02 - SÃO JOÃO"}, // setting null
        {3, false, ""},                       // hidden from the user, no setting row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.company);
        setCompany(c.company);
        show();
        EXPECT_EQ(screen->UsandoLocalProducao, c.location);
        EXPECT_EQ(screen->dbLookLocalP->isEnabled(), c.location);
        // The location row accounts for the 28 pixels between 159 and 131; without the setting the
        // panel is shortened by that much instead of the row being hidden.
        EXPECT_EQ(screen->Panel2->height(), c.location ? 159 : 131);
        // At 131 pixels the location row lies below the panel's edge.
        EXPECT_EQ(screen->dbLookLocalP->geometry().top() < screen->Panel2->height(), c.location);
        EXPECT_EQ(screen->DBLookupComboBox2->currentText(), QString::fromUtf8(c.companyText));
        EXPECT_EQ(screen->DBLookupComboBox1->currentText(), QStringLiteral("<Todas>"));
        EXPECT_EQ(screen->dbLookLocalP->currentText(), QStringLiteral("<0> < Todos >"));
        EXPECT_EQ(screen->idLocalProducao(), 0);
        EXPECT_EQ(screen->pgCtrl->currentIndex(), Screen::TabEntrada);
        // Showing runs the search of the visible tab and leaves the production list closed.
        EXPECT_TRUE(screen->Q_Entrada->isActive());
        EXPECT_FALSE(screen->Q_Producao->isActive());
        EXPECT_EQ(screen->dtInicial->date(), QDate::currentDate());
        EXPECT_EQ(screen->dtFinal->date(), QDate::currentDate());
        EXPECT_EQ(screen->formato(), QStringLiteral("S"));
        EXPECT_TRUE(screen->cbEntradaAnaliticaPeso->isEnabled());
        EXPECT_FALSE(screen->b_detalhe->isVisible());
        // The chart button shows; it acts when the list has rows.
        EXPECT_TRUE(screen->b_grafico->isVisible());
        // The first search covers today, while the plant's rows are dated November 2026, so
        // whether there are rows depends on the day the test runs. The expectation is taken from
        // the row count instead of being fixed.
        EXPECT_EQ(screen->b_grafico->isEnabled(), screen->Q_Entrada->fetchedRowCount() > 0);
        screen.reset();
        // Each case a user who never searched.
        QFile::remove(LastSearchFilters::fileName());
    }
}

// Starts in the company box and expects Enter to act as Tab does: company, line, family, initial
// date, final date.
TEST_F(QueryScreen, EnterWalksThePanelInTabOrder)
{
    show();
    // Leaving the final date searches, and a search starts by taking the
    // focus away: the walk ends there.
    QWidget* expected[] = {screen->DBLookupComboBox1, screen->NumEdit2, screen->dtInicial->lineEdit(),
                           screen->dtFinal->lineEdit()};
    screen->DBLookupComboBox2->setFocus(Qt::TabFocusReason);
    for (QWidget* next : expected) {
        // The key goes to whichever widget has the focus, not to a named one, so one wrong step
        // also throws off the steps after it. The short wait lets the focus change happen before
        // it is read.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(5);
        EXPECT_EQ(QApplication::focusWidget(), next) << (QApplication::focusWidget() ? qPrintable(QApplication::focusWidget()->objectName()) : "none");
    }
}

// Compares what each tab shows with the same statement opened independently by the plant. Filters
// that are not named take the fixture's defaults, so those defaults have to agree with the
// November period searched here.
TEST_F(QueryScreen, EachTabListsWhatItsStatementGivesForThePanelsFilters)
{
    show();
    struct Case {
        int tab;
        QStringList statement;
        sql::List list;
    };
    // Listed in tab order, from left to right. The check that the next tab's list is still closed
    // depends on this order.
    const Case cases[] = {
        {Screen::TabEntrada, sql::Q_EntradaAgrupado(), sql::List::Entrada},
        {Screen::TabProducao, sql::Q_Producao(), sql::List::Producao},
        {Screen::TabReprocesso, sql::Q_Reprocesso(), sql::List::Reprocesso},
        {Screen::TabReimpressao, sql::qryReimpressao(), sql::List::Reimpressao},
    };
    searchNovember();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        if (c.tab != Screen::TabEntrada)
            clickTab(c.tab); // the tab change searches
        Query* shown = screen->resultQuery(c.tab);
        // An assertion rather than an expectation: reading rows from a list that never opened
        // would only bury the real failure.
        ASSERT_TRUE(shown->isActive());
        auto expected = plant.openList(c.statement, c.list, Filters{.empresa = 1});
        const QStringList rows = rowsOf(*shown);
        // Two empty lists would also be equal, so the comparison counts for something only when
        // there are rows.
        EXPECT_FALSE(rows.isEmpty());
        EXPECT_EQ(rows, rowsOf(*expected));
        EXPECT_TRUE(screen->b_imprime->isEnabled());
        saveShot(screen.get(), QStringLiteral("query_screen_tab%1").arg(c.tab));
        // Lists of tabs not yet visited stay closed.
        if (c.tab < Screen::TabReimpressao) {
            // With the tabs visited in order, the tab after this one has not been clicked, and
            // searching one tab must not open another. The last case is left out, as the tab after
            // it is the orders tab.
            EXPECT_FALSE(screen->resultQuery(c.tab + 1)->isActive());
        }
    }

    // An empty period disables printing; the orders tab never enables it.
    searchNovember(QStringLiteral("01102026"), QStringLiteral("02102026"));
    EXPECT_FALSE(screen->b_imprime->isEnabled());
    // This click searches the empty October period on the production tab; the November search that
    // follows enables printing again, so that the disabled button on the orders tab is a real
    // change.
    clickTab(Screen::TabProducao);
    searchNovember();
    EXPECT_TRUE(screen->b_imprime->isEnabled());
    clickTab(Screen::TabOrdens);
    EXPECT_FALSE(screen->b_imprime->isEnabled());
}

// Each case spoils a valid period in one way and then presses the search button. A refusal must
// show its message, send the user to the initial date and leave the listed rows as they were.
TEST_F(QueryScreen, AnInvalidPeriodIsRefusedWithItsMessage)
{
    show();
    searchNovember();
    // The list to be found unchanged after each refusal; it must not be empty, or an emptied list
    // would pass unnoticed.
    const QStringList before = rowsOf(*screen->Q_Entrada);
    ASSERT_FALSE(before.isEmpty());

    struct Case {
        const char* what;
        std::function<void()> edit;
        const char* message;
    };
    const Case cases[] = {
        {"initial date cleared", [&] { clearDate(screen->dtInicial); }, "Data inicial e/ou final inválida !"},
        {"final date half typed",
         [&] {
             // Only day and month are typed, so the mask is left without its year. The screen must
             // treat this like a missing date.
             clearDate(screen->dtFinal);
             typeDate(screen->dtFinal, QStringLiteral("3011"));
         },
         "Data inicial e/ou final inválida !"},
        {"initial after final", [&] { typeDate(screen->dtInicial, QStringLiteral("01122026")); },
         "Data inicial não pode ser maior que a final !"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores a good period before each case, so that a fault left by the case before cannot
        // cause the message.
        typeDate(screen->dtInicial, QStringLiteral("01112026"));
        typeDate(screen->dtFinal, QStringLiteral("30112026"));
        c.edit();
        QTest::mouseClick(screen->NumEdit2, Qt::LeftButton); // leave the date for the panel
        ModalWatcher watcher;
        search();
        ASSERT_FALSE(watcher.messages().isEmpty());
        // Only the last message is compared, so an earlier one raised on the way to the search
        // does not matter.
        EXPECT_EQ(watcher.messages().last(), QString::fromUtf8(c.message));
        // focusWidget() of the window names the widget that holds the focus within it, even when
        // the window itself is not the active one.
        EXPECT_EQ(screen->focusWidget(), screen->dtInicial->lineEdit());
        EXPECT_EQ(rowsOf(*screen->Q_Entrada), before);
    }
}

// Tab out of the final date does the work of the search button, but a wrong period gets a message
// of its own here, different from the button's.
TEST_F(QueryScreen, LeavingTheFinalDateChecksThePeriodAndSearches)
{
    show();
    typeDate(screen->dtInicial, QStringLiteral("01112026"));
    typeDate(screen->dtFinal, QStringLiteral("30112026"));
    {
        // The block ends this watcher before the second one is created, so each sees only the
        // messages of its own Tab.
        ModalWatcher watcher;
        QTest::keyClick(screen->dtFinal->lineEdit(), Qt::Key_Tab);
        EXPECT_TRUE(watcher.messages().isEmpty());
    }
    EXPECT_FALSE(rowsOf(*screen->Q_Entrada).isEmpty());

    // 31 October lies before the initial date of 1 November, so the period runs backwards.
    typeDate(screen->dtFinal, QStringLiteral("31102026"));
    ModalWatcher watcher;
    QTest::keyClick(screen->dtFinal->lineEdit(), Qt::Key_Tab);
    EXPECT_EQ(watcher.messages(), QStringList{QStringLiteral("Preencha corretamente as datas!")});
    EXPECT_EQ(screen->focusWidget(), screen->dtInicial->lineEdit());
}

TEST_F(QueryScreen, TaresAndFooterFiguresReadWithTheirColumnsPatterns)
{
    // Portuguese separators, as the module's DBSync sets them for the session.
    const tavro::testsupport::BrazilianFormats formats;
    // A thousand weighings more, so that the count needs its separator.
    for (int i = 0; i < 1000; ++i)
        plant.weighing({.id = 100 + i, .order = 501, .when = at(11, 7), .peso = 10});
    show();
    searchNovember();
    tavro::ui::DataGrid* grid = screen->grdEntrada;
    const int balancim = grid->columnIndex(QStringLiteral("TARA_BALANCIM"));
    const int gancheira = grid->columnIndex(QStringLiteral("TARA_GANCHEIRA"));
    ASSERT_GE(balancim, 0);
    // Every tare with three decimals, the beam's as the others.
    EXPECT_EQ(grid->cellText(0, balancim).section(QLatin1Char(','), 1).size(), 3) << qPrintable(grid->cellText(0, balancim));
    // section(',', 1) is the text after the first comma, so 1,500 gives 500, which has three
    // characters. A figure without decimals would give an empty text and fail.
    EXPECT_EQ(grid->cellText(0, gancheira).section(QLatin1Char(','), 1).size(), 3);
    const int quantidade = grid->columnIndex(QStringLiteral("QUANTIDADE"));
    // Four weighings from the fixture and a thousand from this test make 1004, shown with a point
    // as the thousands separator.
    EXPECT_EQ(grid->footerText(quantidade), QStringLiteral("1.004"));
    // Footer figures stand right-aligned under their columns, on every tab.
    for (tavro::ui::DataGrid* g : {screen->grdEntrada, screen->grdProducao, screen->grdReprocesso, screen->grdReimpressao}) {
        for (int c = 0; c < g->columnCount(); ++c) {
            // Columns without a summary have nothing in the footer whose alignment could be
            // checked.
            if (g->column(c).footer.kind == tavro::ui::DataGridSummary::None)
                continue;
            // The view's and the footer's models have one column ahead of the grid's own, hence 1
            // + c for grid column c.
            const QModelIndex cell = g->view()->model()->index(0, 1 + c);
            const int alignment = g->footer()->model()->headerData(1 + c, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
            // The alignment is a set of flags that may also hold a vertical part, so the
            // right-hand flag is tested by itself.
            EXPECT_TRUE(alignment & Qt::AlignRight) << g->objectName().toStdString() << " " << c;
            // Lists of tabs not visited here have no rows and give an invalid index; their footers
            // are still checked.
            if (cell.isValid())
                EXPECT_TRUE(cell.data(Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
        }
    }
}

// A busy period's figures outgrow the designed widths: after the search
// the columns are wide enough for what they show. They keep their designed
// widths, except that columns with room to spare give it up so that the
// list fits the grid: its last column never hides behind the scroll bar.
TEST_F(QueryScreen, AfterASearchTheListsColumnsAreWideEnoughForTheirFiguresAndFitTheGrid)
{
    const tavro::testsupport::BrazilianFormats formats;
    // 400 weighings of 987654.321 add up to about 395 million, so a sum needs far more digits than
    // a single weighing. The hook and beam columns are loaded in the same way.
    for (int i = 0; i < 400; ++i)
        plant.weighing({.id = 100 + i, .order = 501, .when = at(11, 7), .peso = 987654.321,
                        .gancheira = 12345.678, .balancim = 23456.789});
    show();
    tavro::ui::DataGrid* grid = screen->grdEntrada;
    // The widths as they stand once the screen is shown, before the November search adapts them.
    // Later widths are measured against these.
    std::vector<int> designed;
    for (int c = 0; c < grid->columnCount(); ++c)
        designed.push_back(grid->columnWidth(c));
    // Runs the summed format first and the one by date second; both searches must leave the
    // columns wide enough. Button 0 is the format A and button 1 the format S.
    for (const bool analitico : {false, true}) {
        SCOPED_TRACE(analitico);
        QTest::mouseClick(screen->cxRadioGroup1->button(analitico ? 0 : 1), Qt::LeftButton);
        searchNovember();
        ASSERT_TRUE(screen->Q_Entrada->isActive());
        EXPECT_EQ(cutTexts(grid), QStringList());
        // Measures the header's whole length against the visible width; when it is no longer, no
        // column needs scrolling to be seen.
        const bool fits = grid->header()->length() <= grid->viewport()->width();
        int narrower = 0;
        for (int c = 0; c < grid->columnCount(); ++c) {
            // Hidden columns are passed over, since their width says nothing about the list on
            // view.
            if (grid->isColumnShown(c) && grid->columnWidth(c) < designed[c])
                ++narrower;
        }
        // A column may be narrower than designed only if the list then fits. When the figures are
        // too wide to fit anyway, no column may have given up width for nothing.
        EXPECT_TRUE(fits || narrower == 0) << grid->header()->length() << " > " << grid->viewport()->width();
        saveShot(screen.get(), QStringLiteral("query_screen_wide_figures_%1").arg(analitico ? "A" : "S"));
    }
    // The demo period at the screen's own size: every column whole in view.
    plant.exec(QStringLiteral("DELETE FROM TAVRO_PEC.PESAGEM_DESOSSA WHERE ID_PESAGEM_DESOSSA >= 100"));
    // With the heavy rows deleted only the fixture's four weighings remain, and now the list must
    // fit without exception, in both formats.
    for (const bool analitico : {false, true}) {
        SCOPED_TRACE(analitico);
        QTest::mouseClick(screen->cxRadioGroup1->button(analitico ? 0 : 1), Qt::LeftButton);
        searchNovember();
        EXPECT_LE(grid->header()->length(), grid->viewport()->width());
        EXPECT_FALSE(grid->horizontalScrollBar()->isVisible());
    }
}

// Covers both directions of the format choice. Format A groups the four grids by DATA, including
// those of tabs not visited, and S takes the grouping away; the weight-by-weight box belongs to A.
TEST_F(QueryScreen, TheFormatGroupsAllFourGridsByDateAndRulesTheWeightDetail)
{
    show();
    searchNovember();
    tavro::ui::DataGrid* grids[] = {screen->grdEntrada, screen->grdProducao, screen->grdReprocesso,
                                    screen->grdReimpressao};
    for (auto* grid : grids) {
        EXPECT_FALSE(grid->isColumnShown(grid->columnIndex(QStringLiteral("DATA"))));
        EXPECT_FALSE(grid->isGrouped());
    }

    QTest::mouseClick(screen->cxRadioGroup1->button(0), Qt::LeftButton);
    EXPECT_EQ(screen->formato(), QStringLiteral("A"));
    EXPECT_TRUE(screen->cbEntradaAnaliticaPeso->isEnabled());
    for (auto* grid : grids)
        EXPECT_EQ(grid->groupColumn(), QStringLiteral("DATA"));
    // The entry list now has one group per day, each open.
    tavro::ui::DataGrid* entrada = screen->grdEntrada;
    // Three weighings fall on 10 November and one on 11 November, hence two groups.
    ASSERT_EQ(entrada->groupCount(), 2);
    for (int g = 0; g < entrada->groupCount(); ++g)
        EXPECT_TRUE(entrada->isGroupExpanded(g));
    // Row 0 of a grouped grid is the heading of its first group, not a record.
    EXPECT_TRUE(entrada->isGroupRow(0));
    EXPECT_TRUE(entrada->groupText(0).contains(QStringLiteral("10/11/2026"))) << entrada->groupText(0).toStdString();
    saveShot(screen.get(), QStringLiteral("query_screen_entrada_analitico"));

    // Weight by weight: the per-weighing statement, a row per weighing.
    QTest::mouseClick(screen->cbEntradaAnaliticaPeso, Qt::LeftButton);
    // Ticking the box swaps the statement and searches at once; no press of the search button is
    // needed. The four rows are the fixture's four weighings.
    EXPECT_EQ(screen->Q_Entrada->sql().lines(), sql::Q_EntradaAnalitico());
    EXPECT_EQ(screen->Q_Entrada->recordCount(), 4);

    QTest::mouseClick(screen->cxRadioGroup1->button(1), Qt::LeftButton);
    // Choosing S unticks and disables the box, and the summed statement returns with it. When the
    // screen is first shown, S goes together with an enabled box; the choice is what disables it.
    EXPECT_FALSE(screen->cbEntradaAnaliticaPeso->isEnabled());
    EXPECT_FALSE(screen->cbEntradaAnaliticaPeso->isChecked());
    EXPECT_EQ(screen->Q_Entrada->sql().lines(), sql::Q_EntradaAgrupado());
    for (auto* grid : grids)
        EXPECT_FALSE(grid->isGrouped());
}

// A search stores the product of the current row in the database and returns to that product once
// the list is open again.
TEST_F(QueryScreen, TheSelectedProductIsKeptAcrossASearchAndStoredUnderKeyZero)
{
    show();
    searchNovember();
    tavro::ui::DataGrid* grid = screen->grdEntrada;
    ASSERT_GE(grid->rowCount(), 2);
    // Lets pending layout and paint work finish, so that the cell's rectangle is where the click
    // will land.
    QCoreApplication::processEvents();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(1, 2).center());
    const int column = screen->Q_Entrada->fieldByName(QStringLiteral("CODIGO_PRODUTO")).index();
    const QString chosen = screen->Q_Entrada->displayTextAt(grid->currentRecord(), column);
    // The click must really have moved to the second record. On the first, returning to the chosen
    // product would look the same as simply opening at the top.
    ASSERT_EQ(grid->currentRecord(), 1);

    search();
    EXPECT_EQ(clausulaIn(), QStringList{chosen});
    EXPECT_EQ(screen->Q_Entrada->fieldByName(QStringLiteral("CODIGO_PRODUTO")).value().toString(), chosen);
    // The grid and its query must agree on the current row; a query moved without the grid would
    // leave the wrong row marked.
    EXPECT_EQ(grid->currentRecord(), screen->Q_Entrada->currentRow());

    // Gone from the list: back on the first row, without a message.
    plant.exec(QStringLiteral("DELETE FROM TAVRO_PEC.PESAGEM_DESOSSA WHERE SEQUENCIAL_PRODUTO = 2"));
    ModalWatcher watcher;
    search();
    EXPECT_TRUE(watcher.messages().isEmpty());
    EXPECT_EQ(screen->Q_Entrada->currentRow(), 0);
}

// Changing the company reloads the lines and drops the chosen one, but the list on view stays that
// of the last search.
TEST_F(QueryScreen, ChoosingACompanyReloadsTheLinesWithoutSearching)
{
    show();
    searchNovember();
    const QStringList before = rowsOf(*screen->Q_Entrada);
    // A line is chosen first so that the return to <Todas> can be seen.
    pick(screen->DBLookupComboBox1, QStringLiteral("DESOSSA 01"));
    ASSERT_EQ(screen->idLinhaProducao(), 1);

    pick(screen->DBLookupComboBox2, QStringLiteral(" 02 - SÃO JOÃO"));
    EXPECT_EQ(screen->codigoEmpresa(), 2);
    EXPECT_EQ(screen->DBLookupComboBox1->currentText(), QStringLiteral("<Todas>"));
    QStringList lines;
    for (int i = 0; i < screen->DBLookupComboBox1->count(); ++i)
        lines << screen->DBLookupComboBox1->itemText(i);
    // Exactly the new company's line and the entry for no filter; DESOSSA 01 of the former company
    // must be gone.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("<Todas>"), QStringLiteral("DESOSSA 02")}));
    EXPECT_EQ(rowsOf(*screen->Q_Entrada), before);
    // The production-by-location setting is not read again.
    EXPECT_TRUE(screen->UsandoLocalProducao);
}

TEST_F(QueryScreen, ClosingTheLocationBoxSearchesWithThatLocation)
{
    // An additional weighing at location 2 gives the filter something to keep while the fixture's
    // other weighings drop out.
    plant.weighing({.id = 5, .order = 500, .location = 2, .peso = 97});
    show();
    searchNovember();
    ASSERT_TRUE(screen->dbLookLocalP->isEnabled());
    const int allRows = screen->Q_Entrada->recordCount();

    pick(screen->dbLookLocalP, QStringLiteral("2 - SALA 2"));
    EXPECT_EQ(screen->idLocalProducao(), 2);
    auto expected = plant.openList(sql::Q_EntradaAgrupado(), sql::List::Entrada, Filters{.empresa = 1, .local = 2});
    EXPECT_EQ(rowsOf(*screen->Q_Entrada), rowsOf(*expected));
    // Fewer rows than before shows that the location really narrowed the list; equality with the
    // expected rows alone would not show that anything had changed.
    EXPECT_LT(screen->Q_Entrada->recordCount(), allRows);

    // Closing it again without a new choice still refreshes the tab.
    int opened = 0;
    // Connected after the earlier searches, so it counts only the opening caused by closing the
    // box without a choice.
    QObject::connect(screen->Q_Entrada, &Query::afterOpen, [&] { ++opened; });
    screen->dbLookLocalP->showPopup();
    QTest::keyClick(screen->dbLookLocalP->view(), Qt::Key_Escape);
    QTest::qWait(20);
    EXPECT_EQ(opened, 1);
}

TEST_F(QueryScreen, ADatabaseErrorReachesTheErrorHandlingAndLeavesTheListClosed)
{
    show();
    searchNovember();
    clickTab(Screen::TabReprocesso);
    ASSERT_TRUE(screen->Q_Reprocesso->isActive());
    // Removing the view makes the tab's statement fail when it is run again, although the same
    // list opened a moment ago.
    plant.exec(QStringLiteral("DROP VIEW TAVRO.EMPRESAS_PERMITIDAS"));
    ModalWatcher watcher;
    search();
    ASSERT_EQ(watcher.messages().size(), 1);
    EXPECT_TRUE(watcher.messages().first().startsWith(QStringLiteral("ORA-"))) << watcher.messages().first().toStdString();
    EXPECT_FALSE(screen->Q_Reprocesso->isActive());
    EXPECT_TRUE(screen->b_imprime->isEnabled()); // the action stopped before deciding
}

// The next time the screen opens it shows the filters of the user's last
// search, from the user's settings; the period only while it is the
// current month's, else today as always.
TEST_F(QueryScreen, TheLastSearchsFiltersComeBackWhenTheScreenOpensAgain)
{
    // The dates are built from the real day, because whether the period comes back depends on the
    // month in which the test runs.
    const QDate today = QDate::currentDate();
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonth = monthStart.addMonths(-1);
    struct Case {
        QDate from;
        QDate to;
        bool periodBack;
    };
    // The first case runs from the first of this month to today and comes back. The second, the
    // first ten days of last month, is replaced by today while its other filters still return.
    const Case cases[] = {{monthStart, today, true}, {lastMonth, lastMonth.addDays(9), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        show();
        pick(screen->DBLookupComboBox1, QStringLiteral("DESOSSA 01"));
        pick(screen->dbLookLocalP, QStringLiteral("2 - SALA 2"));
        typeNumber(screen->NumEdit2, QStringLiteral("20"));
        QTest::keyClick(screen->NumEdit2, Qt::Key_Tab);
        QTest::mouseClick(screen->cxRadioGroup1->button(0), Qt::LeftButton);
        // Searching is what stores the filters, so the choices above are all made before it.
        searchNovember(c.from.toString(QStringLiteral("ddMMyyyy")), c.to.toString(QStringLiteral("ddMMyyyy")));
        // Ends the first screen, so that what the next one shows can only come from the stored
        // settings.
        screen.reset();

        show();
        EXPECT_EQ(screen->DBLookupComboBox1->currentText(), QStringLiteral("DESOSSA 01"));
        EXPECT_EQ(screen->idLocalProducao(), 2);
        EXPECT_EQ(screen->codigoFamilia(), 20);
        // The label must be filled together with the restored number, without anyone leaving the
        // family edit.
        EXPECT_EQ(screen->Label8->text(), QStringLiteral("DIANTEIRO"));
        EXPECT_EQ(screen->formato(), QStringLiteral("A"));
        EXPECT_EQ(screen->dtInicial->date(), c.periodBack ? c.from : today);
        EXPECT_EQ(screen->dtFinal->date(), c.periodBack ? c.to : today);
        // The first search already used them.
        auto expected = plant.openList(sql::Q_EntradaAgrupado(), sql::List::Entrada,
                                       Filters{.empresa = 1, .inicial = screen->dtInicial->date(),
                                               .final_ = screen->dtFinal->date(), .local = 2, .linha = 1,
                                               .familia = 20, .formato = QStringLiteral("A")});
        EXPECT_EQ(rowsOf(*screen->Q_Entrada), rowsOf(*expected));
        // The settings are not removed between the cases: the second starts with the first one's
        // filters and sets its own over them.
        screen.reset();
    }
}

// The date's calendar names months and days in Portuguese whatever the
// computer's locale (these tests run under C).
TEST_F(QueryScreen, TheCalendarOfADateSpeaksPortuguese)
{
    show();
    typeDate(screen->dtInicial, QStringLiteral("15112026"));
    // F4 in the edit opens the calendar, which is fetched only afterwards and may be null if it
    // did not open.
    QTest::keyClick(screen->dtInicial->lineEdit(), Qt::Key_F4);
    QCalendarWidget* calendar = screen->dtInicial->calendar();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(calendar));
    // This name, like that of the day view below, is an internal one of Qt's calendar widget. If
    // Qt changed it, findChild would return null and the assertion would stop the test.
    auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
    ASSERT_NE(month, nullptr);
    EXPECT_EQ(month->text().toLower(), QStringLiteral("novembro"));
    // The marked day is the field's, in the Brazilian week (Sunday first).
    auto* days = calendar->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
    ASSERT_NE(days, nullptr);
    EXPECT_EQ(days->currentIndex().data().toString(), QStringLiteral("15"));
    // Row 0 of the day view holds the names of the weekdays. 15 November 2026 is a Sunday, so the
    // heading of its column must be the Brazilian short name for Sunday.
    EXPECT_EQ(days->model()->index(0, days->currentIndex().column()).data().toString(),
              QLocale(QLocale::Portuguese, QLocale::Brazil).dayName(Qt::Sunday, QLocale::ShortFormat));
    saveShot(calendar, QStringLiteral("query_screen_calendar"));
    QTest::keyClick(calendar, Qt::Key_Escape);
}

TEST_F(QueryScreen, TheFamilyLabelFollowsTheFamilyEdit)
{
    show();
    struct Case {
        const char* typed;
        const char* label;
    };
    // An unknown family empties the label, whereas 0 means no filter and reads <Todas>. The 20
    // stands last because the code checked after the loop is the one left by the final case.
    const Case cases[] = {{"10", "TRASEIRO"}, {"77", ""}, {"0", "<Todas>"}, {"20", "DIANTEIRO"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeNumber(screen->NumEdit2, QString::fromLatin1(c.typed));
        QTest::keyClick(screen->NumEdit2, Qt::Key_Tab);
        EXPECT_EQ(screen->Label8->text(), QString::fromUtf8(c.label));
    }
    EXPECT_EQ(screen->codigoFamilia(), 20);
}

TEST_F(QueryScreen, APickedFamilyFillsTheEditAndTheLabel)
{
    TF_PesquisaGlobal5Report dialog;
    // The screen reaches the dialog through this global pointer. It must be set before the button
    // is clicked and cleared before the local dialog goes out of scope.
    F_PesquisaGlobal5Report = &dialog;
    show();
    // Registered before the click, because the click does not return until the modal dialog
    // closes; the double click on a row is what picks it and closes the dialog.
    whenShown(&dialog, [&] {
        const int row = dialog.cxGrid1->rowOfRecord(1); // second family listed
        QTest::mouseDClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {}, dialog.cxGrid1->cellRect(row, 1).center());
    });
    QTest::mouseClick(screen->b_familia, Qt::LeftButton);
    F_PesquisaGlobal5Report = nullptr;
    EXPECT_GT(screen->codigoFamilia(), 0);
    EXPECT_FALSE(screen->Label8->text().isEmpty());
    EXPECT_NE(screen->Label8->text(), QStringLiteral("<Todas>"));
}

// Follows the order number through its three outcomes on leaving the edit: a new order is loaded,
// the same number is ignored, and an unknown one closes the list.
TEST_F(QueryScreen, LeavingTheOrderNumberLoadsTheOrdersItems)
{
    show();
    searchNovember();
    clickTab(Screen::TabOrdens);
    int opened = 0;
    QObject::connect(screen->Q_ItensProduzidos, &Query::afterOpen, [&] { ++opened; });

    typeNumber(screen->NumEdit1, QStringLiteral("110"));
    QTest::keyClick(screen->NumEdit1, Qt::Key_Tab);
    EXPECT_EQ(screen->Label3->text(), QStringLiteral("OP TRASEIRO 10/11"));
    // Holds the number last loaded, against which the next leaving of the edit is compared.
    EXPECT_EQ(screen->v_numEdit_vl_antigo, 110);
    EXPECT_EQ(opened, 1);
    auto expected = plant.openItems(110);
    EXPECT_EQ(rowsOf(*screen->Q_ItensProduzidos), rowsOf(*expected));
    EXPECT_EQ(screen->Q_ItensProduzidos->recordCount(), 2);
    // The expedition band reads as a sum: what was produced, less what was
    // expedited, is its balance.
    tavro::ui::DataGrid* items = screen->grdItensProduzidos;
    // The caption Produzida occurs in two bands, so a column is found by band and caption
    // together. A result of -1 means that no such column exists.
    auto columnOf = [&](int band, const QString& caption) {
        for (int c = 0; c < items->columnCount(); ++c) {
            if (items->column(c).band == band && items->column(c).caption == caption)
                return c;
        }
        return -1;
    };
    const int produced = columnOf(1, QStringLiteral("Produzida"));
    const int shipped = columnOf(2, QStringLiteral("Produzida"));
    const int expedited = columnOf(2, QStringLiteral("Expedido"));
    const int balance = columnOf(2, QStringLiteral("Saldo"));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(items->cellText(r, shipped), items->cellText(r, produced)) << r;
        EXPECT_DOUBLE_EQ(items->cellValue(r, shipped).toDouble() - items->cellValue(r, expedited).toDouble(),
                         items->cellValue(r, balance).toDouble())
            << r;
    }
    saveShot(screen.get(), QStringLiteral("query_screen_ordens"));
    EXPECT_FALSE(screen->b_imprime->isEnabled());

    // The same number again changes nothing, even with other filters.
    typeNumber(screen->NumEdit2, QStringLiteral("20"));
    QTest::keyClick(screen->NumEdit2, Qt::Key_Tab);
    typeNumber(screen->NumEdit1, QStringLiteral("110"));
    QTest::keyClick(screen->NumEdit1, Qt::Key_Tab);
    // Changing the family filter does not make the same order number load again; the count stays
    // at one.
    EXPECT_EQ(opened, 1);

    // No such order: "<Nenhuma>" and the list closed.
    typeNumber(screen->NumEdit1, QStringLiteral("999"));
    QTest::keyClick(screen->NumEdit1, Qt::Key_Tab);
    EXPECT_EQ(screen->Label3->text(), QStringLiteral("<Nenhuma>"));
    EXPECT_FALSE(screen->Q_ItensProduzidos->isActive());
    // A number without an order is not remembered: the value stays at 110 although the list is
    // closed.
    EXPECT_EQ(screen->v_numEdit_vl_antigo, 110);
}

// Prints from each of the four list tabs, with the company changed in between, and checks that the
// preview is filled, shows the searched rows and is destroyed after it is closed.
TEST_F(QueryScreen, PrintingShowsTheTabsReportInThePreviewAndReleasesIt)
{
    show();
    searchNovember();
    struct Case {
        int tab;
        bool reopened; // entry and production are read again before printing
    };
    const Case cases[] = {{Screen::TabEntrada, true},
                          {Screen::TabProducao, true},
                          {Screen::TabReprocesso, false},
                          {Screen::TabReimpressao, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        if (c.tab != Screen::TabEntrada)
            clickTab(c.tab);
        Query* query = screen->resultQuery(c.tab);
        const QStringList before = rowsOf(*query);
        ASSERT_TRUE(screen->b_imprime->isEnabled());
        // The panel changes after the search; the printed rows do not.
        pick(screen->DBLookupComboBox2, QString::fromUtf8(" 02 - SÃO JOÃO"));
        int opened = 0;
        // The lambda refers to a counter local to this pass of the loop, so the connection is cut
        // below before that counter ends.
        const auto counter = QObject::connect(query, &Query::afterOpen, [&] { ++opened; });

        QPointer<QWidget> previewSeen;
        bool filled = false;
        // Printing blocks while the preview is open, so the watcher has to close it from inside.
        // Whether it was filled is read there too, since the preview no longer exists afterwards.
        // Any other window is closed so that the test cannot hang.
        ModalWatcher watcher([&](QWidget* w) {
            if (auto* preview = qobject_cast<TF_Preview*>(w)) {
                previewSeen = preview;
                filled = preview->Executed;
                QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
            } else {
                ModalWatcher::close(w);
            }
        });
        QTest::mouseClick(screen->b_imprime, Qt::LeftButton);
        QObject::disconnect(counter);
        QCoreApplication::processEvents();

        // One modal window in all: the preview came up and no message with it.
        EXPECT_EQ(watcher.count(), 1);
        EXPECT_TRUE(filled);
        EXPECT_TRUE(previewSeen.isNull()); // released
        EXPECT_EQ(opened, c.reopened ? 1 : 0);
        // Entry and production are opened again for printing, yet with the filters of the last
        // search: company 1's rows come back although the box now shows company 2.
        EXPECT_EQ(rowsOf(*query), before);
        // Puts company 1 back, because the next tab click searches with whatever the panel holds.
        pick(screen->DBLookupComboBox2, QString::fromUtf8(" 01 - BOA VISTA"));
    }

    // An order number set but not yet left is loaded once the preview closes.
    screen->NumEdit1->setValue(110);
    ModalWatcher watcher([](QWidget* w) {
        if (auto* preview = qobject_cast<TF_Preview*>(w))
            QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
        else
            ModalWatcher::close(w);
    });
    QTest::mouseClick(screen->b_imprime, Qt::LeftButton);
    EXPECT_EQ(screen->Label3->text(), QStringLiteral("OP TRASEIRO 10/11"));
    EXPECT_TRUE(screen->Q_ItensProduzidos->isActive());
}

// The report's heading must describe the rows under it. Line and family are changed after the
// search, and the printed text must still name those the search used.
TEST_F(QueryScreen, APrintedListIsHeadedByTheFiltersThatMadeItsRows)
{
    show();
    clickTab(Screen::TabProducao);
    pick(screen->DBLookupComboBox1, QStringLiteral("DESOSSA 01"));
    typeNumber(screen->NumEdit2, QStringLiteral("10"));
    QTest::keyClick(screen->NumEdit2, Qt::Key_Tab);
    searchNovember();
    ASSERT_TRUE(screen->b_imprime->isEnabled());

    // The panel changes after the search, without searching again.
    pick(screen->DBLookupComboBox1, QStringLiteral("<Todas>"));
    typeNumber(screen->NumEdit2, QStringLiteral("20"));
    QTest::keyClick(screen->NumEdit2, Qt::Key_Tab);
    // Makes sure that the panel now differs from the search; otherwise a heading taken from the
    // panel would pass as well.
    ASSERT_EQ(screen->Label8->text(), QStringLiteral("DIANTEIRO"));

    QStringList printed;
    ModalWatcher watcher([&](QWidget* w) {
        if (auto* preview = qobject_cast<TF_Preview*>(w)) {
            // The pages belong to the preview, so their texts are copied out before the button
            // that closes it is clicked.
            const tavro::report::PageModel& pages = preview->ppViewer1->pageModel();
            for (int p = 0; p < pages.pageCount(); ++p) {
                for (const tavro::report::DrawCommand& c : pages.page(p).commands) {
                    if (c.kind == tavro::report::DrawCommand::Kind::Text)
                        printed << c.text;
                }
            }
            QTest::mouseClick(preview->B_Sair, Qt::LeftButton);
        } else {
            ModalWatcher::close(w);
        }
    });
    QTest::mouseClick(screen->b_imprime, Qt::LeftButton);
    ASSERT_EQ(watcher.count(), 1);
    // contains() on the list compares whole strings, so label and value must have been drawn as
    // one text.
    EXPECT_TRUE(printed.contains(QStringLiteral("Linha de Produção: DESOSSA 01")));
    EXPECT_TRUE(printed.contains(QString::fromUtf8("Família: TRASEIRO")));
    EXPECT_FALSE(printed.contains(QString::fromUtf8("Família: DIANTEIRO")));
}

// F3 in the order number opens the search dialog; a double click there must both fill the number
// and load the order, with no Tab afterwards.
TEST_F(QueryScreen, F3PicksAnOrderOfThePeriodAndLoadsIt)
{
    TF_PesquisaGlobal5 dialog;
    // As with the family dialog, the screen finds it through the global pointer, which is set for
    // this test and cleared again below.
    F_PesquisaGlobal5 = &dialog;
    show();
    searchNovember();
    clickTab(Screen::TabOrdens);
    QStringList listed;
    whenShown(&dialog, [&] {
        // cellText asks for a record and cellRect for a row, so recordAt turns one into the other.
        // With one entry collected per row, an entry's position in the list is also its row in the
        // grid.
        for (int r = 0; r < dialog.DBGrid1->rowCount(); ++r)
            listed << dialog.DBGrid1->cellText(dialog.DBGrid1->recordAt(r), 0);
        const int row = listed.indexOf(QStringLiteral("110"));
        ASSERT_GE(row, 0);
        QTest::mouseDClick(dialog.DBGrid1->viewport(), Qt::LeftButton, {}, dialog.DBGrid1->cellRect(row, 1).center());
    });
    QTest::mouseClick(screen->NumEdit1, Qt::LeftButton);
    // F3 needs the focus given by the click above. The call returns only after the double click
    // has closed the dialog.
    QTest::keyClick(screen->NumEdit1, Qt::Key_F3);
    F_PesquisaGlobal5 = nullptr;
    EXPECT_TRUE(listed.contains(QStringLiteral("110")));
    EXPECT_EQ(screen->NumEdit1->value(), 110);
    EXPECT_EQ(screen->Label3->text(), QStringLiteral("OP TRASEIRO 10/11"));
    EXPECT_TRUE(screen->Q_ItensProduzidos->isActive());
}

} // namespace
