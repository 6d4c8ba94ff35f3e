// The multi-select search dialog: parameters and their reset, the
// active/inactive filter and its colours, single-choice and multi-select
// modes, ticks kept in memory only, column sizing and swallowed failures.

#include "DialogsTestSupport.h"

#include "dialogs/C_PesquisaGlobal5Report.h"
#include "platform/db/Query.h"
#include "platform/types/FormatSettings.h"
#include "platform/ui/EventGuard.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

namespace {

using Report = TF_PesquisaGlobal5Report;

// Spells out the state that parametrosPesquisa must have at creation and after each Open, whether
// it was confirmed, cancelled or failed. Since even Sql is emptied, a caller has to fill in the
// parameters again before every call.
bool isDefault(const TParametrosPesquisa& p)
{
    return p.Sql.isEmpty() && p.ResultField.toInt() == 1 && p.DefaultField.toInt() == 2
           && p.DefaultOperator.toInt() == 3 && p.nomeCampoAtivo.isEmpty() && p.Style == pgWordSearch
           && !p.utilizaMultiplasSelecao;
}

QStringList comboItems(QComboBox* box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Brazilian separators for one test, whatever the machine's locale.
class BrazilianSeparators {
public:
    // Copies the whole settings object before changing it, so the destructor can put back every
    // field and not just the two separators.
    BrazilianSeparators() : m_saved(tavro::db::FormatSettings::global())
    {
        // These settings are global to the process, so a change left behind would alter the number
        // texts seen by later tests.
        tavro::db::FormatSettings::global().decimalSeparator = QLatin1Char(',');
        tavro::db::FormatSettings::global().thousandSeparator = QLatin1Char('.');
    }
    // Runs on every way out of the test, including the early return of a failed ASSERT.
    ~BrazilianSeparators() { tavro::db::FormatSettings::global() = m_saved; }

private:
    tavro::db::FormatSettings m_saved;
};

// Closes the information box that comes up while `act` runs and returns its text.
QString messageDuring(const std::function<void()>& act)
{
    QString text;
    // Must be queued before act runs. The message box blocks act in its own event loop, and that
    // loop is what fires the timer; started afterwards, it would never be reached while the box
    // waits for an answer.
    QTimer::singleShot(0, [&] {
        // The cast lets only a message box through. If another window is the active modal one,
        // such as the search dialog, nothing is clicked.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            // Pressing Ok ends the box's event loop, so act can go on and return with the text
            // already stored.
            box->button(QMessageBox::Ok)->click();
        }
    });
    act();
    return text;
}

// The family list of the deboning screen on the plant's small fixture:
// 10 TRASEIRO, 20 DIANTEIRO, 40 MIÚDOS active, 30 COSTELA DESOSSADA inactive.
TEST(PesquisaGlobal5ReportFamily, ActiveFamiliesFirstInactiveOnesInRed)
{
    // Declared ahead of the dialog so that the database outlives it.
    PlantDatabase plant;
    BrazilianSeparators separators;
    Report dialog;
    EXPECT_TRUE(isDefault(dialog.parametrosPesquisa)) << "reset at creation";

    // Only the statement is set. The remaining parameters keep their defaults, so the result is
    // field 1 (Código) and the search starts on field 2 (Descrição) with "Contendo".
    dialog.parametrosPesquisa.Sql = ConsultaEntradaProducaoDesossaSql::b_familiaClick();
    whenShown(&dialog, [&] {
        EXPECT_TRUE(dialog.pnlAtivo->isVisible());
        EXPECT_FALSE(dialog.pnlMultiplasSelecao->isVisible());
        // This is a single choice, so the tick column exists in the grid but stays hidden. That is
        // why the first field of the statement is at grid column 1 and not 0.
        EXPECT_FALSE(dialog.cxGrid1->isColumnShown(Report::grdColunSelecionado));
        EXPECT_FALSE(dialog.cxGrid1->isColumnShown(Report::grdAtivo));
        EXPECT_TRUE(dialog.chkAtivos->isChecked());
        EXPECT_FALSE(dialog.chkInativos->isChecked());
        EXPECT_EQ(comboItems(dialog.ComboBox1),
                  (QStringList{QString::fromUtf8("Código"), QString::fromUtf8("Descrição"), "Rendimento %"}))
            << "the flag column is not searchable";
        EXPECT_EQ(dialog.ComboBox1->currentText(), QString::fromUtf8("Descrição"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        EXPECT_TRUE(dialog.cxGrid1->columnAutoWidth()) << "three columns share the width";
        EXPECT_EQ(dialog.cxGrid1->column(1).caption, QString::fromUtf8("Código"));
        EXPECT_FALSE(dialog.cxGrid1->isColumnShown(4)) << "the column showing the flag";
        // Family 30 is missing because only chkAtivos is ticked when the dialog opens.
        EXPECT_EQ(columnTexts(dialog.cxGrid1, 1), (QStringList{"10", "20", "40"}));
        saveShot(&dialog, "pesquisa_global5report_ativos");

        // Both: every family, the inactive one in red.
        QTest::mouseClick(dialog.chkInativos, Qt::LeftButton);
        // Clicking the check box is enough to run the search again; no search button is pressed.
        EXPECT_EQ(columnTexts(dialog.cxGrid1, 1), (QStringList{"10", "20", "30", "40"}));
        for (int record = 0; record < 4; ++record) {
            // Recognises the inactive family by its code in the grid, so the colour check does not
            // depend on the row where it is listed.
            const bool inactive = dialog.cxGrid1->cellText(record, 1) == "30";
            EXPECT_EQ(dialog.cxGrid1->cellColors(record, 2, false).text, inactive ? QColor(Qt::red) : QColor(Qt::black))
                << record;
        }
        // For a selected cell the highlight colours take the place of the black or red text.
        EXPECT_EQ(dialog.cxGrid1->cellColors(0, 2, true).text, QColor(Qt::white));
        EXPECT_EQ(dialog.cxGrid1->cellColors(0, 2, true).background, QColor(10, 36, 106));
        QTest::keyClick(dialog.cxGrid1->view(), Qt::Key_Down);
        saveShot(&dialog, "pesquisa_global5report_todos");

        // Neither: refused with a message, the list unchanged.
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton); // only inactive: one row, taken at once?
    });
    // The last click in the callback unticks chkAtivos and leaves only chkInativos. Family 30 is
    // then the single match, so the dialog closes by itself and returns its code.
    const std::optional<QStringList> chosen = dialog.Open();
    ASSERT_TRUE(chosen.has_value()) << "a search that finds one row accepts it";
    EXPECT_EQ(*chosen, QStringList{"30"});
    EXPECT_TRUE(isDefault(dialog.parametrosPesquisa)) << "reset after OK";
    EXPECT_FALSE(dialog.Query->isActive());
}

TEST(PesquisaGlobal5ReportFamily, NeitherSituationTickedIsRefusedWithAMessage)
{
    PlantDatabase plant;
    Report dialog;
    dialog.parametrosPesquisa.Sql = ConsultaEntradaProducaoDesossaSql::b_familiaClick();
    // Field 3 is Rendimento %, a number, so the result also shows how numbers are turned into
    // text.
    dialog.parametrosPesquisa.ResultField = tavro::db::Variant::fromInt32(3);
    BrazilianSeparators separators;
    whenShown(&dialog, [&] {
        // Only chkAtivos is ticked at opening, so this one click leaves neither box ticked. The
        // click does not return until the message is answered, hence the helper around it.
        QString text = messageDuring([&] { QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton); });
        EXPECT_EQ(text, QString::fromUtf8("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"));
        EXPECT_EQ(columnTexts(dialog.cxGrid1, 1), (QStringList{"10", "20", "40"})) << "list unchanged";
        EXPECT_TRUE(dialog.isVisible());
        // Typed words never leave their literal.
        dialog.Word_Search->setText(QStringLiteral("x' OR '1'='1"));
        // Ticking the box again searches with the word now in the box. The quotes in it are
        // compared as plain text, so no family matches and the list is empty.
        QTest::mouseClick(dialog.chkAtivos, Qt::LeftButton);
        EXPECT_EQ(dialog.cxGrid1->rowCount(), 0);
        // Found in TRASEIRO only, although typed in small letters; DIANTEIRO shares just its
        // ending.
        dialog.Word_Search->setText(QStringLiteral("traseiro"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // one row: accepted
    });
    const std::optional<QStringList> chosen = dialog.Open();
    ASSERT_TRUE(chosen.has_value());
    // The decimal comma comes from the separators set above; the text would follow the machine's
    // settings without them.
    EXPECT_EQ(*chosen, QStringList{"72,5"}) << "numbers in the locale's format";
}

TEST(PesquisaGlobal5ReportFamily, CancelEscapeAndCloseBoxGiveNothingAndResetTheParameters)
{
    PlantDatabase plant;
    Report dialog;
    // Each entry leaves the dialog by another way: the cancel button, Escape from the word box,
    // Escape from the grid, and closing the window.
    const std::function<void()> closers[] = {
        [&] { QTest::mouseClick(dialog.B_Cancela, Qt::LeftButton); },
        [&] { QTest::keyClick(dialog.Word_Search, Qt::Key_Escape); },
        [&] { QTest::keyClick(dialog.cxGrid1->view(), Qt::Key_Escape); },
        [&] { dialog.close(); },
    };
    for (const auto& close : closers) {
        // Open has reset the parameters in the pass before, so they are filled in again for each
        // way of closing.
        dialog.parametrosPesquisa.Sql = ConsultaEntradaProducaoDesossaSql::b_familiaClick();
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = false;
        // Operator 1 differs from the default 3, so the check after Open fails unless the operator
        // really was reset.
        dialog.parametrosPesquisa.DefaultOperator = tavro::db::Variant::fromInt32(1);
        bool closed = false;
        whenShown(&dialog, [&] {
            close();
            closed = !dialog.isVisible();
        });
        // An absent value means cancelled. It differs from a present but empty list, which a
        // confirmed multi-select can return.
        EXPECT_FALSE(dialog.Open().has_value());
        EXPECT_TRUE(closed);
        EXPECT_TRUE(isDefault(dialog.parametrosPesquisa));
    }
}

// The members are public because the table of cases further down reaches them through a reference
// to this class. C++ does not let a derived test class use protected members through a reference
// to its base.
class PesquisaGlobal5ReportTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Each name contains an A, so a search for "A" keeps all four rows and does not trigger
        // the automatic acceptance of a single match.
        db.exec({"CREATE TABLE T_ITEM (ID NUMBER(6), NOME VARCHAR2(40), GRUPO VARCHAR2(10), PESO NUMBER(8,2))",
                 "INSERT INTO T_ITEM VALUES (1, 'ALFA', 'A', 1.5)",
                 "INSERT INTO T_ITEM VALUES (2, 'BETA', 'A', 2)",
                 "INSERT INTO T_ITEM VALUES (3, 'GAMA', 'B', NULL)",
                 "INSERT INTO T_ITEM VALUES (4, 'DELTA', 'B', 4)"});
    }

    // In multi-select mode the statement has to start with a column for the ticks, here the
    // constant 0 named SEL. Call this before each Open, because Open clears both parameters again.
    void multi(const char* sql = "SELECT 0 SEL, ID, NOME FROM T_ITEM ORDER BY ID")
    {
        dialog.parametrosPesquisa.Sql = QString::fromUtf8(sql);
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = true;
    }

    // Clicks the middle of the tick cell as a user would. The record number is first turned into
    // the grid row that shows it, because cellRect works with rows.
    void tick(int record)
    {
        QTest::mouseClick(dialog.cxGrid1->viewport(), Qt::LeftButton, {},
                          dialog.cxGrid1->cellRect(dialog.cxGrid1->rowOfRecord(record), Report::grdColunSelecionado).center());
    }

    // Returns one flag per record in list order, so it can be compared with the expected pattern
    // as a whole.
    QList<bool> ticks()
    {
        QCoreApplication::processEvents(); // the rows that come into view
        QList<bool> t;
        for (int r = 0; r < dialog.cxGrid1->rowCount(); ++r)
            t << dialog.cxGrid1->isChecked(r, Report::grdColunSelecionado);
        return t;
    }

    // Declared before the dialog so that it is destroyed after the dialog and its query.
    TestDatabase db;
    Report dialog;
};

TEST_F(PesquisaGlobal5ReportTest, TicksStayInMemoryAndTheButtonsTickUntickAndInvert)
{
    multi();
    dialog.parametrosPesquisa.ResultField = tavro::db::Variant::fromInt32(2); // NOME, counted after SEL
    whenShown(&dialog, [&] {
        EXPECT_TRUE(dialog.pnlMultiplasSelecao->isVisible());
        EXPECT_FALSE(dialog.pnlAtivo->isVisible());
        EXPECT_TRUE(dialog.cxGrid1->isColumnShown(Report::grdColunSelecionado));
        EXPECT_TRUE(dialog.cxGrid1->column(Report::grdColunSelecionado).caption.isEmpty());
        // SEL carries the ticks only, so it is neither offered for searching nor counted: ID is
        // field 1 and NOME field 2.
        EXPECT_EQ(comboItems(dialog.ComboBox1), (QStringList{"ID", "NOME"}));
        EXPECT_EQ(dialog.ComboBox1->currentText(), "NOME");
        EXPECT_EQ(columnTexts(dialog.cxGrid1, 2), (QStringList{"ALFA", "BETA", "GAMA", "DELTA"}));
        EXPECT_EQ(dialog.b_SelecionarTodos->toolTip(), "Selecionar Todos");

        // Records 1 and 3 are ticked, so inverting must leave 0 and 2. The steps after that go to
        // all ticked and then none, which gives the clicks below a clean start.
        tick(1);
        tick(3);
        EXPECT_EQ(ticks(), (QList<bool>{false, true, false, true}));
        QTest::mouseClick(dialog.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(ticks(), (QList<bool>{true, false, true, false}));
        QTest::mouseClick(dialog.b_SelecionarTodos, Qt::LeftButton);
        EXPECT_EQ(ticks(), (QList<bool>{true, true, true, true}));
        QTest::mouseClick(dialog.b_DesmarcarTodos, Qt::LeftButton);
        EXPECT_EQ(ticks(), (QList<bool>{false, false, false, false}));
        // Ticks records 2 and 0. The inversion that follows turns this into records 1 and 3, which
        // are BETA and DELTA, the names expected from Open.
        tick(2);
        tick(0);
        // The last tick was on record 0, so that is the row the inversion has to come back to.
        EXPECT_EQ(dialog.cxGrid1->currentRecord(), 0);
        QTest::mouseClick(dialog.b_InverterSelecao, Qt::LeftButton);
        EXPECT_EQ(dialog.cxGrid1->currentRecord(), 0) << "back on the remembered row";
        saveShot(&dialog, "pesquisa_global5report_multi");

        // The database never saw a tick.
        tavro::db::Query stored(QStringLiteral("Data_Base"));
        stored.sql().add(QStringLiteral("SELECT COUNT(*) N FROM T_ITEM"));
        stored.open();
        EXPECT_EQ(stored.field(0).asInteger(), 4);

        // Confirms with the ticks as they stand. The current row, record 0, is not ticked and is
        // not added to the result.
        QTest::keyClick(dialog.cxGrid1->view(), Qt::Key_Return);
    });
    const std::optional<QStringList> chosen = dialog.Open();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, (QStringList{"BETA", "DELTA"}));
}

TEST_F(PesquisaGlobal5ReportTest, ANewSearchDropsTheTicks)
{
    multi();
    whenShown(&dialog, [&] {
        // All four are ticked first, so the search has ticks to lose.
        QTest::mouseClick(dialog.b_SelecionarTodos, Qt::LeftButton);
        dialog.Word_Search->setText(QStringLiteral("A"));
        QTest::mouseClick(dialog.B_Localiza, Qt::LeftButton); // every name holds an A: stays
        EXPECT_TRUE(dialog.isVisible());
        // The search fills the list again from the database, where SEL is the constant 0, so each
        // row comes back without a tick.
        EXPECT_EQ(ticks(), (QList<bool>{false, false, false, false}));
        QTest::mouseClick(dialog.B_OK, Qt::LeftButton);
    });
    const std::optional<QStringList> chosen = dialog.Open();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_TRUE(chosen->isEmpty()) << "several rows and none ticked: an empty list, not nothing";
}

TEST_F(PesquisaGlobal5ReportTest, ConfirmingTakesTheOnlyRowOrTheTickedOnesWithTheDoubleClickedRow)
{
    const struct {
        const char* name;
        const char* sql;
        std::function<void(PesquisaGlobal5ReportTest&)> act;
        QStringList result;
    } cases[] = {
        {"one row listed, not ticked", "SELECT 0 SEL, ID, NOME FROM T_ITEM WHERE ID = 3",
         [](PesquisaGlobal5ReportTest& t) { QTest::mouseClick(t.dialog.B_OK, Qt::LeftButton); }, {"3"}},
        {"double click adds its row", "SELECT 0 SEL, ID, NOME FROM T_ITEM ORDER BY ID",
         [](PesquisaGlobal5ReportTest& t) {
             t.tick(0);
             doubleClickRow(t.dialog.cxGrid1, 2, 2);
         },
         {"1", "3"}},
        {"double click on the only row", "SELECT 0 SEL, ID, NOME FROM T_ITEM WHERE ID = 4",
         [](PesquisaGlobal5ReportTest& t) { doubleClickRow(t.dialog.cxGrid1, 0, 2); }, {"4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to be repeated in each pass, since the Open of the pass before has cleared the
        // statement and the multi-select flag.
        multi(c.sql);
        whenShown(&dialog, [&] { c.act(*this); });
        const std::optional<QStringList> chosen = dialog.Open();
        ASSERT_TRUE(chosen.has_value());
        EXPECT_EQ(*chosen, c.result);
    }
}

// Confirming a single choice without any row gives a list holding one empty text. That differs
// both from a cancelled dialog, which gives no list, and from a multi-select with nothing ticked,
// which gives a list without entries.
TEST_F(PesquisaGlobal5ReportTest, SingleChoiceOnAnEmptyListGivesOneEmptyText)
{
    dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME FROM T_ITEM WHERE ID > 10");
    whenShown(&dialog, [&] { QTest::keyClick(dialog.cxGrid1->view(), Qt::Key_Return); });
    const std::optional<QStringList> chosen = dialog.Open();
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(*chosen, QStringList{QString()});
}

// Up to three searchable columns share the grid's width; from four on they take the width of their
// content. The tick column does not count, so SEL, ID and NOME make two, and adding GRUPO makes
// three.
TEST_F(PesquisaGlobal5ReportTest, ColumnsAreSizedToContentFromFourSearchableColumns)
{
    // The cases lie on both sides of the limit in each mode.
    const struct {
        const char* sql;
        bool multiSelect;
        bool autoWidth;
    } cases[] = {
        {"SELECT ID, NOME, GRUPO FROM T_ITEM", false, true},
        {"SELECT ID, NOME, GRUPO, PESO FROM T_ITEM", false, false},
        {"SELECT 0 SEL, ID, NOME FROM T_ITEM", true, true},
        {"SELECT 0 SEL, ID, NOME, GRUPO FROM T_ITEM", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sql);
        dialog.parametrosPesquisa.Sql = QString::fromUtf8(c.sql);
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = c.multiSelect;
        // Starts as the opposite of the expected value, so the check fails if the callback never
        // runs.
        bool autoWidth = !c.autoWidth;
        whenShown(&dialog, [&] {
            // Read while the dialog is open, because the setting belongs to the grid as filled for
            // this statement.
            autoWidth = dialog.cxGrid1->columnAutoWidth();
            saveShot(&dialog, QStringLiteral("pesquisa_global5report_%1_%2").arg(c.multiSelect).arg(c.autoWidth));
        });
        dialog.Open();
        EXPECT_EQ(autoWidth, c.autoWidth);
    }
}

// Unlike the single-pick dialog, which lets a refused statement reach its caller as an exception,
// this one returns no value and reports nothing. A caller cannot tell such a failure from a
// cancelled dialog.
TEST_F(PesquisaGlobal5ReportTest, FailuresOfOpenItselfAreSwallowed)
{
    QStringList reported;
    // Collects whatever reaches the handler, so that silence can be checked as well as a report.
    tavro::ui::setExceptionHandler([&](QObject*, const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    // The first statement names a column that does not exist. The other two are valid SQL but have
    // eleven columns besides the ticks, so they fail in the dialog and not in the database.
    const struct {
        const char* name;
        const char* sql;
        bool multiSelect;
    } cases[] = {
        {"refused statement", "SELECT NADA FROM T_ITEM", false},
        {"eleven columns, single choice", "SELECT ID A1, ID A2, ID A3, ID A4, ID A5, ID A6, ID A7, ID A8, ID A9, "
                                          "ID A10, ID A11 FROM T_ITEM", false},
        {"twelve columns, multi-select", "SELECT 0 SEL, ID A1, ID A2, ID A3, ID A4, ID A5, ID A6, ID A7, ID A8, "
                                         "ID A9, ID A10, ID A11 FROM T_ITEM", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialog.parametrosPesquisa.Sql = QString::fromUtf8(c.sql);
        dialog.parametrosPesquisa.utilizaMultiplasSelecao = c.multiSelect;
        EXPECT_FALSE(dialog.Open().has_value());
        EXPECT_FALSE(dialog.isVisible());
        // The parameters are cleared on failure as well, so a refused statement cannot carry over
        // into the next Open.
        EXPECT_TRUE(isDefault(dialog.parametrosPesquisa));
    }
    // None of the three failures above reached the handler. The search further down has to add
    // exactly one report, so the list must still be empty here.
    EXPECT_TRUE(reported.isEmpty());

    // "ATIVO" inside another name: the filter is offered, and its search is
    // refused by the database and reported while the dialog stays open.
    dialog.parametrosPesquisa.Sql = QStringLiteral("SELECT ID, NOME NOME_INATIVO FROM T_ITEM");
    bool stayed = false;
    whenShown(&dialog, [&] {
        // The panel appears because the column name contains ATIVO, although the column holds
        // names and not an active flag.
        EXPECT_TRUE(dialog.pnlAtivo->isVisible());
        stayed = dialog.isVisible();
    });
    // The dialog did open this time, so the missing value comes from leaving it without a choice
    // and not from a failed opening.
    EXPECT_FALSE(dialog.Open().has_value());
    EXPECT_TRUE(stayed);
    EXPECT_EQ(reported.size(), 1) << "the search run at showing";
    // Removes the handler while the list it refers to still exists.
    tavro::ui::setExceptionHandler({});
}

} // namespace
