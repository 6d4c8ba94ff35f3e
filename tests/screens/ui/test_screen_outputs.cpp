// What leaves the query screen besides its reports, driven through the real
// controls on a small plant: each tab's grid exported with Ctrl+E or its
// context menu into a workbook read back from the file, and each tab's chart
// opened with "&Gráfico", its values checked against the list's rows.

#include "ScreenSqlFixture.h"
#include "tests/common/BrazilianFormats.h"
#include "tests/export/XlsxBook.h"
#include "tests/common/WidgetTestSupport.h"

#include "platform/ui/NumEdit.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/GridExport.h"
#include "platform/ui/SaveDialog.h"
#include "platform/lang/QtTranslations.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/ToolBar.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"
#include "screens/U_GraficoDesossa.h"

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QLineSeries>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QHeaderView>
#include <QTreeView>
#include <QValueAxis>

using namespace screens_test;
using export_test::XlsxBook;
using Screen = TF_ConsultaEntradaProducaoDesossa;
using tavro::ui::DataGrid;

namespace {

using Sums = QMap<QString, double>;

// Answers a save dialog as a user does: types the name and presses its
// accepting button. Any other window that comes up meanwhile is left alone.
class SaveAs : public ModalWatcher {
public:
    // The watcher has to exist before the key press or click that opens the dialog, because that
    // call does not return until the dialog is answered. The path is captured by value, so the
    // caller's string may go away.
    explicit SaveAs(const QString& path)
        : ModalWatcher([path](QWidget* w) {
            // A message box here means the save complained. It is reported as a failure and
            // closed, so the test goes on instead of hanging in the box's own event loop.
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                ADD_FAILURE() << "message: " << box->text().toStdString();
                ModalWatcher::close(box);
                return;
            }
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            // These children belong to the widget dialog that Qt draws itself. A native file
            // dialog has none of them, and the check below turns that into a failure and a
            // rejected dialog.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            if (!name || !buttons) {
                ADD_FAILURE() << "not the save dialog expected";
                dialog->reject();
                return;
            }
            // In the folder, the name typed and the accepting button pressed.
            dialog->setDirectory(QFileInfo(path).absolutePath());
            // The dialog may already suggest a name. Selecting it first makes the typed name
            // replace it rather than be added to it.
            name->selectAll();
            QTest::keyClicks(name, QFileInfo(path).fileName());
            if (name->completer() && name->completer()->popup()->isVisible())
                name->completer()->popup()->hide(); // a first click only closes the completion list
            // The button is found by its role and not by its caption, so the language of the
            // dialog does not matter.
            for (QAbstractButton* button : buttons->buttons()) {
                if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                    QTest::mouseClick(button, Qt::LeftButton);
            }
            // A dialog that is still up after the click refused the name. Rejecting it lets the
            // blocked export return, so the failure is reported and the test can end.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the save dialog did not take " << path.toStdString();
                dialog->reject();
            }
        })
    {
    }
};

// Fills a small plant with rows from 10 to 12 November 2026, opens the screen and searches the
// whole month, so each test starts with its lists loaded. The helpers work the screen only through
// mouse, keyboard and focus, and read the grids and queries back for comparison.
class ScreenOutputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        plant.exec(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(1); END;"));
        // Table 110 and its name are what the orders tests look for, as "110 - OP TRASEIRO 10/11",
        // in the export heading and in the chart's title block.
        plant.table(110, 1, 1, 1, nov(10), "OP TRASEIRO 10/11");
        plant.order(500, 1, 100, nov(10));
        plant.order(501, 1, 100, nov(11));
        // Order 500 gets three weighings with two different products and order 501 gets one on the
        // 11th, so the sums have to add several rows and keep groups apart.
        plant.weighing({.id = 1, .order = 500, .peso = 100});
        plant.weighing({.id = 2, .order = 500, .peso = 102.5});
        plant.weighing({.id = 3, .order = 500, .product = 2, .peso = 98});
        plant.weighing({.id = 4, .order = 501, .when = at(11, 6), .peso = 104});
        // Production of three families over three days.
        struct P {
            // The day is a day of November 2026, handed to at() below together with the hour 8.
            int id, product, day;
            double peso;
        };
        // Products 3 and 5 come back on a second day, so a sum by product differs from a sum by
        // day: product 3 weighs 20 + 18 = 38, while the 10th weighs 20 + 22.5 + 15 = 57.5 in these
        // lots. The remainder p.id % 2 marks lots 1, 3, 5 and 7 as reprinted, which leaves 2, 4
        // and 6 unmarked.
        for (const P& p : {P{1, 3, 10, 20}, P{2, 4, 10, 22.5}, P{3, 5, 10, 15}, P{4, 3, 11, 18}, P{5, 6, 11, 12.25},
                           P{6, 5, 12, 30}, P{7, 7, 12, 9}}) {
            plant.lot({.id = p.id, .product = p.product, .when = at(p.day, 8), .peso = p.peso, .reprinted = p.id % 2});
        }
        // Reprocessed lots are set apart by production 0 and reprocessing 1. They lie on two days
        // and have two products, so the chart by day has parts to stack.
        plant.lot({.id = 20, .param = 3, .table = std::nullopt, .previous = 900, .when = at(10, 9), .peso = 18,
                   .production = 0, .reprocessing = 1});
        plant.lot({.id = 21, .product = 5, .param = 3, .table = std::nullopt, .previous = 901, .when = at(11, 9),
                   .peso = 11, .production = 0, .reprocessing = 1});
        // Two items in different units give the orders grid exactly two rows. The 500 programmed
        // for the second one is read back from the workbook later, so the figure and the order of
        // the items matter to that test.
        plant.item({.id = 1101, .table = 110, .product = 3, .programmed = 10, .unit = "U", .situation = "A"});
        plant.item({.id = 1102, .table = 110, .product = 4, .programmed = 500, .unit = "P", .situation = "C"});
        // One lot for each item. Only the first is marked as expedited here, so the orders chart
        // has to cope with quantities that differ between the items.
        plant.lot({.id = 30, .item = 1101, .expedited = 1});
        plant.lot({.id = 31, .product = 4, .item = 1102, .peso = 30});

        screen = std::make_unique<Screen>();
        // The clicks, key presses and focus changes that follow need a window that is shown and
        // active.
        showActive(screen.get());
        // The period from 01/11/2026 to 30/11/2026 encloses all the seeded days. It must be typed
        // before the search button is pressed, since the search is what loads the lists.
        typeDate(screen->dtInicial, QStringLiteral("01112026"));
        typeDate(screen->dtFinal, QStringLiteral("30112026"));
        QTest::mouseClick(screen->B_Localiza, Qt::LeftButton);
    }
    // The screen goes first, while the plant whose data its queries read is still there.
    void TearDown() override { screen.reset(); }

    static void typeDate(tavro::ui::DateEdit* edit, const QString& digits)
    {
        // The click gives focus but leaves the cursor where it landed. Home moves it to the start,
        // so the digits fill day, month and year in order: "01112026" is 01/11/2026.
        QTest::mouseClick(edit->lineEdit(), Qt::LeftButton);
        QTest::keyClick(edit->lineEdit(), Qt::Key_Home);
        QTest::keyClicks(edit->lineEdit(), digits);
    }
    void clickTab(int tab)
    {
        // The tab is clicked in the middle of its rectangle, so the screen reacts to the change as
        // it does to a user's click. The tab numbers must therefore match the positions in the
        // bar.
        QTabBar* bar = screen->pgCtrl->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(tab).center());
    }
    // Item 0 is the format that formato() reports as "A", and the tests use item 1 for the other
    // one.
    void chooseFormat(int item) { QTest::mouseClick(screen->cxRadioGroup1->button(item), Qt::LeftButton); }
    void loadOrder(int order)
    {
        // Ctrl+A selects what the field holds, so the new number replaces an earlier one instead
        // of being appended to it.
        QTest::mouseClick(screen->NumEdit1, Qt::LeftButton);
        QTest::keyClick(screen->NumEdit1, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(screen->NumEdit1, QString::number(order));
        screen->NumEdit2->setFocus(); // leaving the field loads the order
        // A short turn of the event loop lets work queued by the focus change run before the
        // caller looks at the grid.
        QTest::qWait(5);
    }
    // gridOf and listOf must name the same tab's grid and query, because the tests compare what
    // one shows with what the other holds. The orders tab keeps its pair in members of its own,
    // and the other tabs are looked up by number.
    DataGrid* gridOf(int tab) { return tab == Screen::TabOrdens ? screen->grdItensProduzidos : screen->resultGrid(tab); }
    Query* listOf(int tab) { return tab == Screen::TabOrdens ? screen->Q_ItensProduzidos : screen->resultQuery(tab); }

    // Ctrl+E on the grid, then the save dialog.
    QString exportWithKeys(int tab, const QString& name)
    {
        // The file lies in the fixture's temporary folder, which is removed together with the
        // fixture.
        const QString path = dir.filePath(name);
        DataGrid* grid = gridOf(tab);
        // Clicking a cell of the first row puts the focus in the grid before the shortcut is sent.
        // The grid needs at least one row for this.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
        SaveAs answer(path);
        // The callers open the file as soon as this function returns, so the export has to be
        // finished within the key press. The dialog is answered by the watcher above while this
        // call is still running.
        QTest::keyClick(grid->view(), Qt::Key_E, Qt::ControlModifier);
        return path;
    }

    // The sums of PESO over the list's rows by the key a row gives.
    static Sums sumsBy(Query& list, const std::function<QString(int)>& key, const QString& field = QStringLiteral("PESO"))
    {
        Sums sums;
        // The column is looked up once, before the loop. A key seen for the first time starts at
        // 0, and an empty list gives an empty map. With the product as key, lots of 20 and 18 of
        // product 3 add up to 38.
        const int value = list.fieldByName(field).index();
        for (int r = 0; r < list.recordCount(); ++r)
            sums[key(r)] += list.valueAt(r, value).toDouble();
        return sums;
    }
    static QString text(Query& list, int row, const char* field)
    {
        return list.valueAt(row, list.fieldByName(QString::fromLatin1(field)).index()).toString();
    }

    // Opens the chart of the active tab with its button; `check` runs while it is up.
    void withChart(const std::function<void(TF_GraficoDesossa*)>& check)
    {
        // A click on a hidden or disabled button would open nothing, so both states are asserted
        // first. These assertions leave only this helper, and the calling test goes on after it.
        ASSERT_TRUE(screen->b_grafico->isVisible());
        ASSERT_TRUE(screen->b_grafico->isEnabled());
        int seen = 0;
        // The click below blocks while the chart window is up, so the check runs from inside that
        // window's event loop. Windows of other kinds, such as a save dialog opened by the check
        // itself, are passed over and left to their own watcher.
        ModalWatcher watcher([&](QWidget* w) {
            auto* chart = qobject_cast<TF_GraficoDesossa*>(w);
            if (!chart)
                return;
            ++seen;
            check(chart);
            // An ASSERT that fails inside the check leaves only the check. The window is therefore
            // closed here in that case too, and the click that opened it can return.
            QTest::mouseClick(chart->b_fechar, Qt::LeftButton);
        });
        QTest::mouseClick(screen->b_grafico, Qt::LeftButton);
        // A check that never ran would otherwise pass unnoticed, and so would a window handled
        // twice.
        EXPECT_EQ(seen, 1);
    }

    // Bar values by category (and series), as the chart draws them.
    static QMap<QString, double> barValues(QChart* chart, Qt::Orientation categories)
    {
        // The orientation is that of the category axis: Vertical for lying bars with one category
        // per group, Horizontal for columns by day. A missing axis or bar series gives an empty
        // map, which expectSums then reports against any list with rows.
        QMap<QString, double> values;
        auto* axis = qobject_cast<QBarCategoryAxis*>(chart->axes(categories).value(0));
        auto* series = qobject_cast<QAbstractBarSeries*>(chart->series().value(0));
        if (!axis || !series)
            return values;
        for (QBarSet* set : series->barSets()) {
            for (int i = 0; i < set->count(); ++i) {
                // A set holds a value for each category, so a family with no weight on a day has a
                // 0 there. Such zeros are skipped because the list has no row to match them. With
                // several sets the key is label and category, as in "TRASEIRO|10/11", and with a
                // single set it is the category alone.
                if (set->at(i) != 0)
                    values[series->count() > 1 ? set->label() + QLatin1Char('|') + axis->at(i) : axis->at(i)] += set->at(i);
            }
        }
        return values;
    }

    static void expectSums(const QMap<QString, double>& actual, const Sums& expected)
    {
        // The keys are compared as well as the values, because value() returns 0 for a missing key
        // and the loop below looks only at expected keys, so an extra bar would not be seen. Both
        // maps are sorted, so the order in which bars or rows came does not matter.
        EXPECT_EQ(actual.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            EXPECT_NEAR(actual.value(it.key()), it.value(), 1e-9) << it.key().toStdString();
    }

    void saveCharts(TF_GraficoDesossa* chart, const QString& name)
    {
        // Pictures to look at, when asked for.
        if (!qEnvironmentVariableIsSet("TAVRO_SHOTS"))
            return;
        chart->saveTo(shotPath(name));
        // shotPath gives a name ending in .png, and the PDF gets the same name with its ending
        // exchanged.
        chart->saveTo(shotPath(name).replace(QStringLiteral(".png"), QStringLiteral(".pdf")));
        saveShot(chart, name + QStringLiteral("_window"));
    }
    static void saveShot(QWidget* w, const QString& name) { w->grab().save(shotPath(name)); }

    // Members are destroyed in reverse order, so the screen would go before the folder, the plant
    // and the formats even without TearDown. Keep the screen last.
    const tavro::testsupport::BrazilianFormats formats;
    PlantFixture plant;
    QTemporaryDir dir;
    std::unique_ptr<Screen> screen;
};

// Exports one tab after another and walks the sheet and the grid side by side, from the title down
// to the footer. The orders tab is not part of the loop and has a test of its own.
TEST_F(ScreenOutputs, EachTabExportsWhatItsGridShowsWithDateGroupsAndFooter)
{
    chooseFormat(0); // "Analítico": the rows grouped by day
    // The loop relies on the tab constants being consecutive from TabEntrada to TabReimpressao.
    for (int tab = Screen::TabEntrada; tab <= Screen::TabReimpressao; ++tab) {
        SCOPED_TRACE(tab);
        // The entry tab is the one the screen opens with, so it needs no click.
        if (tab != Screen::TabEntrada)
            clickTab(tab);
        DataGrid* grid = gridOf(tab);
        ASSERT_GT(grid->rowCount(), 0);
        // Each tab gets a file name of its own, so the save dialog never has to ask about
        // replacing a file, which SaveAs would report as a failure.
        XlsxBook book(exportWithKeys(tab, QStringLiteral("aba%1.xlsx").arg(tab)));
        EXPECT_EQ(book.sheetName, screen->pgCtrl->tabText(tab));
        EXPECT_EQ(book.text(0, 0), screen->exportTitle(tab).title);
        EXPECT_TRUE(book.text(1, 0).startsWith(QStringLiteral("Empresa"))) << book.text(1, 0).toStdString();
        ASSERT_GE(book.rowOf(QStringLiteral("Formato: Analítico")), 1);

        // Captions: the day first (the grid groups by it), then the shown columns in order.
        QStringList captions{QStringLiteral("Data")};
        // From here on captions and columns run in parallel: sheet column c shows grid column
        // columns[c]. The grouped DATA column is put in by hand, as the grid must not report it as
        // shown; otherwise it would appear twice.
        QList<int> columns{grid->columnIndex(QStringLiteral("DATA"))};
        for (int c = 0; c < grid->columnCount(); ++c) {
            if (grid->isColumnShown(c)) {
                captions << grid->column(c).caption;
                columns << c;
            }
        }
        const int header = book.rowOf(captions.first());
        // Row 0 holds the title, so the captions have to lie further down.
        ASSERT_GT(header, 0);
        for (int c = 0; c < captions.size(); ++c)
            EXPECT_EQ(book.text(header, c), captions.at(c));
        if (tab == Screen::TabEntrada) {
            EXPECT_EQ(book.text(header - 1, 6), QStringLiteral("Tara Pesagem")); // over "Gancheira"
        }

        // Row by row as the grid shows them: date headings, then numbers as numbers.
        for (int row = 0; row < grid->rowCount(); ++row) {
            // Heading rows and record rows both take one sheet row, in the grid's order. With
            // captions in sheet row 6, grid row 0 is in sheet row 7 and grid row 3 in sheet row
            // 10.
            const int sheetRow = header + 1 + row;
            if (grid->isGroupRow(row)) {
                EXPECT_EQ(book.text(sheetRow, 0), QStringLiteral("Data: ") + grid->groupValueText(grid->groupAt(row)));
                // The line above only proves that sheet and grid agree. The pattern also fixes the
                // form of the date, which both could have wrong in the same way.
                EXPECT_TRUE(book.text(sheetRow, 0).contains(QRegularExpression(QStringLiteral("^Data: \\d\\d/11/2026$"))));
                EXPECT_TRUE(book.isBold(sheetRow, 0));
                // The day's sums, which a spreadsheet recalculates to the grid's.
                for (int c = 1; c < columns.size(); ++c) {
                    // Sheet column 0 holds the heading text, so the sums are looked for from
                    // column 1. A column without a sum gives no value and is skipped.
                    const std::optional<double> sum = grid->groupSummaryValue(grid->groupAt(row), columns.at(c));
                    if (!sum)
                        continue;
                    // Function 9 is a sum, and SUBTOTAL leaves out other SUBTOTAL cells within its
                    // range. A footer over the whole column therefore does not count the day sums
                    // again: days of 40 and 60 give 100, not 200.
                    EXPECT_TRUE(book.cell(sheetRow, c).formula.startsWith(QStringLiteral("SUBTOTAL(9,")));
                    EXPECT_NEAR(book.number(sheetRow, c), *sum, 1e-6);
                    // The stored number and the result of the formula are checked separately,
                    // since a workbook keeps both and they could disagree.
                    EXPECT_NEAR(book.recalculated(sheetRow, c), *sum, 1e-6);
                }
                continue;
            }
            // Every row carries its day as a date.
            EXPECT_TRUE(book.isNumber(sheetRow, 0));
            EXPECT_EQ(book.numberFormat(sheetRow, 0), QStringLiteral("dd/mm/yyyy"));
            for (int c = 0; c < columns.size(); ++c) {
                const Variant v = grid->cellValue(grid->recordAt(row), columns.at(c));
                // Numbers must arrive as number cells and not as text that looks like them, or a
                // spreadsheet could not sum them. Values that are neither numeric nor text are not
                // compared here.
                if (v.isNumeric()) {
                    EXPECT_TRUE(book.isNumber(sheetRow, c)) << sheetRow << "," << c;
                    EXPECT_NEAR(book.number(sheetRow, c), v.toDouble(), 1e-9);
                } else if (v.isString()) {
                    EXPECT_EQ(book.text(sheetRow, c), v.toString());
                }
            }
        }
        // The footer row equals the grid's footer.
        const int footer = header + 1 + grid->rowCount();
        // The footer must come right after the last grid row and be the last row of the sheet.
        EXPECT_EQ(book.rows.lastKey(), footer);
        int footers = 0;
        for (int c = 0; c < columns.size(); ++c) {
            // Only columns for which the grid itself shows a footer are compared.
            if (grid->footerText(columns.at(c)).isEmpty())
                continue;
            ++footers;
            EXPECT_TRUE(book.isBold(footer, c));
            EXPECT_NEAR(book.number(footer, c), grid->footerValue(columns.at(c)), 1e-9) << captions.at(c).toStdString();
            EXPECT_TRUE(book.cell(footer, c).formula.startsWith(QStringLiteral("SUBTOTAL(9,")));
            EXPECT_NEAR(book.recalculated(footer, c), grid->footerValue(columns.at(c)), 1e-6);
        }
        // The count keeps the loop honest: if the grid showed no footers at all, each column would
        // be skipped and nothing above would fail.
        EXPECT_EQ(footers, tab == Screen::TabEntrada ? 2 : 3);
    }
}

// Exports order 110 twice, first as a workbook from the context menu and then as CSV with the
// shortcut. The two items seeded by the fixture are the rows expected.
TEST_F(ScreenOutputs, OrdersGridExportsThroughItsContextMenuAndCsvIsTheList)
{
    clickTab(Screen::TabOrdens);
    loadOrder(110);
    DataGrid* grid = gridOf(Screen::TabOrdens);
    ASSERT_EQ(grid->rowCount(), 2);

    const QString path = dir.filePath(QStringLiteral("ordem.xlsx"));
    {
        // The inner block ends this watcher before the CSV export creates its own, so the two
        // never answer the same dialog.
        SaveAs answer(path);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
        // A right click opens the menu; its item starts the export.
        QTimer::singleShot(50, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_TRUE(popup);
            ASSERT_EQ(popup->actions().value(0)->text(), QStringLiteral("Exportar…"));
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(popup->actions().first()).center());
        });
        // The timer above is started before this event is sent, because the menu may run an event
        // loop of its own and hold up the sending call. The event carries the cell's place both in
        // the viewport and on the screen.
        QContextMenuEvent event(QContextMenuEvent::Mouse, grid->cellRect(0, 1).center(),
                                grid->viewport()->mapToGlobal(grid->cellRect(0, 1).center()));
        QApplication::sendEvent(grid->viewport(), &event);
        // Waits at most 500 times 10 ms, about five seconds, for the file to appear. The watcher
        // stays alive meanwhile, so a dialog that comes up late is still answered.
        for (int i = 0; i < 500 && !QFile::exists(path); ++i)
            QTest::qWait(10);
        ASSERT_TRUE(QFile::exists(path));
    }
    XlsxBook book(path);
    EXPECT_EQ(book.text(0, 0), QStringLiteral("Ordens de Produção"));
    EXPECT_EQ(book.text(1, 0), QStringLiteral("Ordem de Produção: 110 - OP TRASEIRO 10/11"));
    const int header = book.rowOf(QStringLiteral("Produto"));
    // Each item says whether its quantities are boxes or kilograms.
    EXPECT_EQ(book.text(header, 3), QStringLiteral("Unidade"));
    // The unit is compared with the query's own text, so the test does not repeat how the seeded
    // unit letters turn into what the list shows.
    Query& items = *listOf(Screen::TabOrdens);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(book.text(header + 1 + r, 3), text(items, r, "UNIDADE_MEDIDA")) << r;
    EXPECT_EQ(book.text(header - 1, 4), QStringLiteral("Produção"));
    EXPECT_EQ(book.text(header, 4), QStringLiteral("Programada"));
    // The second row under the captions is the second item, the one with 500 programmed.
    EXPECT_DOUBLE_EQ(book.number(header + 2, 4), 500);
    EXPECT_EQ(book.numberFormat(header + 2, 4), QStringLiteral("#,##0.000"));
    EXPECT_EQ(book.rows.lastKey(), header + 2); // no footer on this grid

    // CSV: the list as the batch tool writes it, header first.
    const QString csv = dir.filePath(QStringLiteral("itens.csv"));
    {
        // Same grid and same shortcut as a workbook export. Only the ending of the typed name asks
        // for CSV.
        SaveAs answer(csv);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
        QTest::keyClick(grid->view(), Qt::Key_E, Qt::ControlModifier);
    }
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray heading = file.readLine();
    EXPECT_TRUE(heading.startsWith("CODIGO_PRODUTO,DESCRICAO_PRODUTO,"));
    // The heading is split so that the name has to be a whole field and not a part of a longer
    // one. The line keeps its line break, so a name in the last place would not match.
    EXPECT_TRUE(heading.split(',').contains("UNIDADE_MEDIDA")) << heading.toStdString();
}

// For each case the weights are summed afresh from the list's rows and compared with what the
// chart's axes and series hold. The second half narrows the production chart to one family and
// saves it.
TEST_F(ScreenOutputs, ChartOfEachTabShowsTheListsWeightsAndSavesAndPrints)
{
    // With analitico set, the chart has a column for each day; without it, a bar for each family
    // or product.
    struct Case {
        int tab;
        bool analitico;
    };
    const Case cases[] = {
        {Screen::TabEntrada, false}, {Screen::TabProducao, false}, {Screen::TabReprocesso, false},
        {Screen::TabReimpressao, false}, {Screen::TabProducao, true}, {Screen::TabEntrada, true},
        {Screen::TabReprocesso, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("tab %1 %2").arg(c.tab).arg(c.analitico ? "A" : "S").toStdString());
        if (screen->pgCtrl->currentIndex() != c.tab)
            clickTab(c.tab);
        // The format is read after the tab change and clicked only when it differs from the one
        // the case needs.
        if ((screen->formato() == QLatin1String("A")) != c.analitico)
            chooseFormat(c.analitico ? 0 : 1);
        Query& list = *listOf(c.tab);
        // The entry and production lists are charted by family. The others are charted by product
        // and keyed as code, dash and description, which is how their bars are labelled.
        const bool families = c.tab == Screen::TabEntrada || c.tab == Screen::TabProducao;
        auto group = [&](int r) {
            return families ? text(list, r, "DESCRICAO_FAMILIA")
                            : text(list, r, "CODIGO_PRODUTO") + QStringLiteral(" - ") + text(list, r, "DESCRICAO_PRODUTO");
        };
        // Days are stacked by family, or by product where the list has no families.
        const bool several = sumsBy(list, group).size() > 1;
        withChart([&](TF_GraficoDesossa* chart) {
            EXPECT_EQ(chart->cbFamilia->isVisible(), families);
            // The title block: the tab, what is charted, and the filters that made the list.
            const QString block = chart->chart()->title();
            // The title is HTML, so a line holding a character such as "&" appears there in its
            // escaped form and must be looked for that way.
            for (const QString& line : screen->exportTitle(c.tab).lines)
                EXPECT_TRUE(block.contains(line.toHtmlEscaped())) << line.toStdString();
            EXPECT_TRUE(block.contains(chart->titulo().toHtmlEscaped()));
            if (!c.analitico) {
                expectSums(barValues(chart->chart(), Qt::Vertical), sumsBy(list, group));
            } else {
                // The key must have the same shape as the one barValues builds: "TRASEIRO|10/11"
                // when there are several groups, and just "10/11" when there is one.
                auto dayAndGroup = [&](int r) {
                    const QString day = list.valueAt(r, list.fieldByName(QStringLiteral("DATA")).index())
                                            .toDateTime().date().toString(QStringLiteral("dd/MM"));
                    return several ? group(r) + QLatin1Char('|') + day : day;
                };
                expectSums(barValues(chart->chart(), Qt::Horizontal), sumsBy(list, dayAndGroup));
                // The total line over the stacked parts, day by day.
                auto* line = qobject_cast<QLineSeries*>(chart->chart()->series().value(1));
                // The line is expected only where several parts are stacked. With a single group
                // the column already shows the day's total.
                ASSERT_EQ(line != nullptr, several);
                if (line) {
                    const Sums perDay = sumsBy(list, [&](int r) {
                        return list.valueAt(r, list.fieldByName(QStringLiteral("DATA")).index()).toDateTime().date().toString(QStringLiteral("dd/MM"));
                    });
                    // The x value of a point is the position of its day on the category axis, so
                    // it has to be turned back into the day's label to find the expected sum.
                    auto* axis = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Horizontal).value(0));
                    for (const QPointF& p : line->points())
                        EXPECT_NEAR(p.y(), perDay.value(axis->at(int(p.x()))), 1e-9);
                }
            }
            saveCharts(chart, QStringLiteral("chart_tab%1_%2").arg(c.tab).arg(c.analitico ? "A" : "S"));
        });
    }

    // Within one family, by product; then saved through its dialog as PNG and PDF.
    clickTab(Screen::TabProducao);
    // The last case above left the screen in the format by day, so the format with totals is
    // chosen again.
    chooseFormat(1);
    Query& list = *listOf(Screen::TabProducao);
    withChart([&](TF_GraficoDesossa* chart) {
        QComboBox* families = chart->cbFamilia;
        const int traseiro = families->findText(QStringLiteral("TRASEIRO"));
        // Being above 0 rules out both a missing family, which gives -1, and the first entry of
        // the list.
        ASSERT_GT(traseiro, 0);
        families->setFocus();
        // The Down key only moves towards the end, so the loop finishes only while the wanted
        // family lies below the current entry.
        while (families->currentIndex() != traseiro)
            QTest::keyClick(families, Qt::Key_Down);
        Sums expected;
        const int peso = list.fieldByName(QStringLiteral("PESO")).index();
        for (int r = 0; r < list.recordCount(); ++r) {
            if (text(list, r, "DESCRICAO_FAMILIA") == QLatin1String("TRASEIRO"))
                expected[text(list, r, "CODIGO_PRODUTO") + QStringLiteral(" - ") + text(list, r, "DESCRICAO_PRODUTO")] += list.valueAt(r, peso).toDouble();
        }
        // With fewer than two products in the family, the chart would not show that it tells them
        // apart.
        ASSERT_GE(expected.size(), 2);
        expectSums(barValues(chart->chart(), Qt::Vertical), expected);
        EXPECT_TRUE(chart->titulo().endsWith(QStringLiteral("Peso por produto - TRASEIRO")));
        saveCharts(chart, QStringLiteral("chart_tab1_S_traseiro"));

        for (const char* name : {"imagem.png", "documento.pdf"}) {
            const QString path = dir.filePath(QString::fromLatin1(name));
            SaveAs answer(path);
            QTest::mouseClick(chart->b_salvar, Qt::LeftButton);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
            // The first bytes tell the real format whatever the file is called: a PDF begins with
            // "%PDF" and a PNG with the byte 0x89 followed by "PNG". The hex escape ends at the P,
            // which is not a hex digit.
            EXPECT_TRUE(file.read(8).startsWith(QByteArray(name).endsWith(".pdf") ? "%PDF" : "\x89PNG")) << name;
        }
        const QImage picture = chart->picture();
        EXPECT_EQ(picture.size(), chart->pictureSize());
    });
}

// The parts beyond the largest are summed into one, which says how many it
// holds; while that sum would outweigh a third of the chart (or of a day's
// column), more parts are drawn, up to what still reads. Nothing is lost.
TEST(ChartParts, TheRestSaysWhatItHoldsAndNeverOutweighsAThirdWhileMoreCanBeDrawn)
{
    struct Case {
        const char* what;
        bool analitico;
        std::vector<double> weights; // one product each, all on one day
        int drawn;                   // bars or parts, the rest included
        QString rest;                // empty: no rest
    };
    // Of 30 equal products 20 are drawn and 10 summed, because 100 of 300 is exactly a third; with
    // 19 drawn the rest would be 110. Of 60, 39 are drawn and 21 summed: 210 of 600 is over a
    // third, but 40 bars are the limit. In a day's column 8 of 12 are drawn, and the rest is 40 of
    // 120.
    const Case cases[] = {
        {"few products: no rest", false, std::vector<double>(12, 10.0), 12, {}},
        {"a small rest", false, [] { std::vector<double> w(25, 1.0); w[0] = 1000; return w; }(), 20,
         QStringLiteral("Outros (6 produtos)")},
        {"a heavy rest: more bars", false, std::vector<double>(30, 10.0), 21, QStringLiteral("Outros (10 produtos)")},
        {"as many as still read", false, std::vector<double>(60, 10.0), 40, QStringLiteral("Outros (21 produtos)")},
        {"a day's column: more parts", true, std::vector<double>(12, 10.0), 9, QStringLiteral("Outros (4 produtos)")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared inside the loop, so each case creates the table for itself and finds only its
        // own rows in it.
        TestDatabase db;
        // There is no family column, which fits the list kind passed to montar below, where the
        // parts are products.
        db.exec({"CREATE TABLE TAVRO_PCP.LISTA (DATA DATE, CODIGO_PRODUTO NUMBER(8), DESCRICAO_PRODUTO VARCHAR2(60), "
                 "PESO NUMBER(12,3))"});
        double total = 0;
        for (size_t i = 0; i < c.weights.size(); ++i) {
            db.connection().execute(QStringLiteral("INSERT INTO TAVRO_PCP.LISTA VALUES (TO_DATE('10/11/2026', "
                                                   "'DD/MM/YYYY'), :c, :d, :p)"),
                                    {{QStringLiteral("c"), Variant(int(1000 + i))},
                                     {QStringLiteral("d"), Variant(QStringLiteral("PRODUTO %1").arg(i))},
                                     {QStringLiteral("p"), Variant(c.weights[i])}});
            total += c.weights[i];
        }
        Query list(QStringLiteral("Data_Base"));
        list.sql().add(QStringLiteral("SELECT * FROM TAVRO_PCP.LISTA ORDER BY CODIGO_PRODUTO"));
        list.open();
        const GraficoDesossa::Dados d = GraficoDesossa::montar(list, GraficoDesossa::Lista::Reprocesso, c.analitico);
        QStringList names;
        double drawn = 0;
        // By day, each part is a series with one value per day, and since all rows share one day
        // its value 0 is the whole part. Otherwise there is a single series, and the names are its
        // categories.
        if (c.analitico) {
            for (const GraficoDesossa::Serie& s : d.series) {
                names << s.nome;
                drawn += s.valores.value(0);
            }
        } else {
            names = d.categorias;
            for (double v : d.series.value(0).valores)
                drawn += v;
        }
        EXPECT_EQ(names.size(), c.drawn);
        // The rest must be the last part. Where none is expected both sides are empty, and the
        // number of names checked above shows that each product was drawn.
        EXPECT_EQ(c.rest.isEmpty() ? QString() : names.last(), c.rest);
        EXPECT_NEAR(drawn, total, 1e-9);
    }
}

// Both save dialogs ("Exportar…" and the chart's "Salvar…") start where the
// report's PDF goes (home, where there is no Documents folder), then in the
// folder last saved to; their list says "Pasta" and whole dates.
TEST_F(ScreenOutputs, SaveDialogsStartWhereThePdfGoesAndRememberTheLastFolder)
{
    // A new, empty home has no Documents folder, so the first dialog is expected to start in the
    // home folder itself. The old value is kept and put back at the end.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    tavro::ui::rememberSaveFolder(QString()); // as a new run
    tavro::lang::installQtTranslations(tavro::lang::windowLocale()); // as the module's start-up does
    // This folder serves twice: as the row whose type and date are read in the first dialog, and
    // as the place where the first file is saved.
    const QString folder = QDir(home.path()).filePath(QStringLiteral("planilhas"));
    ASSERT_TRUE(QDir().mkpath(folder));

    QStringList seenFolders;
    // Each call adds one folder to seenFolders, so the list compared at the end also shows that
    // each dialog was handled once and in which order.
    auto inspect = [&](QFileDialog* dialog) {
        seenFolders << dialog->directory().absolutePath();
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_TRUE(view);
        QAbstractItemModel* model = view->model();
        // The row is looked up again on each use, because the model is filled in the background
        // and rows can move. Until the folder is listed the result is -1.
        auto row = [&] {
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                if (model->index(r, 0, view->rootIndex()).data().toString() == u"planilhas")
                    return r;
            }
            return -1;
        };
        // Only the first dialog opens in home, where the folder is a row. The second one opens
        // inside that folder, so there would be nothing to find.
        if (dialog->directory().absolutePath() == home.path()) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return row() >= 0; }));
            // In Qt's file system model column 2 is the type and column 3 the date of the last
            // change.
            const QModelIndex type = model->index(row(), 2, view->rootIndex());
            const QModelIndex date = model->index(row(), 3, view->rootIndex());
            EXPECT_EQ(type.data().toString(), QStringLiteral("Pasta"));
            const QString when = date.data().toString();
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d$")).match(when).hasMatch())
                << when.toStdString();
            // A narrower column would cut the date off, even though the model's text is complete.
            EXPECT_GE(view->columnWidth(3), view->fontMetrics().horizontalAdvance(when));
            // Whole in view, without scrolling.
            EXPECT_LE(view->header()->sectionViewportPosition(3) + view->columnWidth(3), view->viewport()->width());
            saveShot(dialog, QStringLiteral("save_dialog"));
        }
    };
    {
        ModalWatcher answer([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            if (!dialog)
                return;
            inspect(dialog);
            // Saved into the folder, as a user picks it.
            dialog->setDirectory(folder);
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->selectAll();
            // The name is typed without an ending, yet the file looked for below is entrada.xlsx,
            // so the dialog has to add it.
            QTest::keyClicks(name, QStringLiteral("entrada"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        DataGrid* grid = gridOf(Screen::TabEntrada);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(0, 1).center());
        QTest::keyClick(grid->view(), Qt::Key_E, Qt::ControlModifier);
    }
    EXPECT_TRUE(QFile::exists(QDir(folder).filePath(QStringLiteral("entrada.xlsx"))));
    withChart([&](TF_GraficoDesossa* chart) {
        // This watcher works inside the one withChart has set up, which ignores file dialogs. The
        // dialog is only looked at and then rejected, since where it starts is all that matters
        // here.
        ModalWatcher cancel([&](QWidget* w) {
            if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                inspect(dialog);
                dialog->reject();
            }
        });
        QTest::mouseClick(chart->b_salvar, Qt::LeftButton);
    });
    // Home comes first and then the folder of the first save, although the second dialog belongs
    // to the chart and not to the grid. The two share one memory.
    EXPECT_EQ(seenFolders, (QStringList{home.path(), folder}));
    // The environment and the remembered folder belong to the whole process, so both are put back
    // for the tests that run after this one.
    qputenv("HOME", oldHome);
    tavro::ui::rememberSaveFolder(QString());
}

// The orders tab has quantities in two units instead of weights, so its chart is checked by unit
// and by quantity. The end of the test follows the chart button through lists with and without
// rows.
TEST_F(ScreenOutputs, ChartOfTheOrdersTabAndTheButtonFollowsTheActiveList)
{
    clickTab(Screen::TabOrdens);
    EXPECT_TRUE(screen->b_grafico->isVisible());
    EXPECT_FALSE(screen->b_grafico->isEnabled()); // no order loaded
    loadOrder(110);
    Query& items = *screen->Q_ItensProduzidos;
    withChart([&](TF_GraficoDesossa* chart) {
        EXPECT_FALSE(chart->cbFamilia->isVisible());
        // Boxes and kilograms never share an axis: the boxes below, the
        // kilograms on an axis of their own above, each with its bars.
        const QList<QAbstractSeries*> all = chart->chart()->series();
        ASSERT_EQ(all.size(), 2);
        // The fields and the names run in parallel: position s is the same quantity in the query
        // and in the bar set's label.
        const char* fields[] = {"QUANTIDADE_PRODUZIR", "QUANTIDADE_PRODUZIDA", "QUANTIDADE_EXPEDIDA"};
        const QStringList names = {"Programada", "Produzida", "Expedida"};
        auto* axis = qobject_cast<QBarCategoryAxis*>(chart->chart()->axes(Qt::Vertical).value(0));
        ASSERT_TRUE(axis);
        struct Unit {
            const char* code;
            const char* suffix;
            const char* axisTitle;
            Qt::Alignment side;
        };
        const Unit units[] = {{"CX", " (caixas)", "Quantidade (caixas)", Qt::AlignBottom},
                              {"KG", " (kg)", "Quantidade (kg)", Qt::AlignTop}};
        for (int u = 0; u < 2; ++u) {
            SCOPED_TRACE(units[u].code);
            auto* series = qobject_cast<QAbstractBarSeries*>(all.at(u));
            ASSERT_TRUE(series);
            // A bar series is attached to its category axis and to its value axis. The value axis
            // is picked out by its type, since the order of the two should not matter.
            QValueAxis* values = nullptr;
            for (QAbstractAxis* a : series->attachedAxes()) {
                if (auto* v = qobject_cast<QValueAxis*>(a))
                    values = v;
            }
            ASSERT_TRUE(values);
            EXPECT_EQ(values->titleText(), QString::fromUtf8(units[u].axisTitle));
            EXPECT_EQ(values->alignment(), units[u].side);
            const QList<QBarSet*> sets = series->barSets();
            ASSERT_EQ(sets.size(), 3);
            for (int s = 0; s < 3; ++s) {
                const QString name = names.at(s) + QString::fromUtf8(units[u].suffix);
                // Sets are found by label, such as "Programada (caixas)", so their order within
                // the series is free.
                const auto set = std::find_if(sets.begin(), sets.end(), [&](QBarSet* b) { return b->label() == name; });
                ASSERT_NE(set, sets.end()) << name.toStdString();
                // Rows in the other unit are collected under an empty key, which is dropped
                // afterwards. What remains are the products counted in this unit.
                Sums expected = sumsBy(items, [&](int r) {
                    return text(items, r, "UNIDADE_MEDIDA") == QLatin1String(units[u].code) ? text(items, r, "CODIGO_PRODUTO")
                                                                                             : QString();
                }, QString::fromLatin1(fields[s]));
                expected.remove(QString());
                expected.removeIf([](const auto& entry) { return entry.value() == 0; }); // no bar to see
                QMap<QString, double> actual;
                // The expected sums are keyed by product code alone, so the axis label is cut at
                // its first space. Zero bars are skipped, as zero sums were removed from the
                // expected side.
                for (int i = 0; i < (*set)->count(); ++i) {
                    if ((*set)->at(i) != 0)
                        actual[axis->at(i).section(QLatin1Char(' '), 0, 0)] += (*set)->at(i);
                }
                expectSums(actual, expected);
            }
        }
        // The title block says what the picture shows without its window.
        EXPECT_TRUE(chart->chart()->title().contains(QStringLiteral("Ordem de Produção: 110 - OP TRASEIRO 10/11")))
            << chart->chart()->title().toStdString();
        saveCharts(chart, QStringLiteral("chart_tab4"));
    });

    // An empty period leaves nothing to chart.
    clickTab(Screen::TabProducao);
    // The November rows are still loaded in the production list, so the button is enabled again
    // before the period changes.
    EXPECT_TRUE(screen->b_grafico->isEnabled());
    // The first two days of October 2026 lie before all the seeded rows, so the search finds
    // nothing and the button has to follow.
    typeDate(screen->dtInicial, QStringLiteral("01102026"));
    typeDate(screen->dtFinal, QStringLiteral("02102026"));
    QTest::mouseClick(screen->B_Localiza, Qt::LeftButton);
    EXPECT_FALSE(screen->b_grafico->isEnabled());
}

} // namespace
