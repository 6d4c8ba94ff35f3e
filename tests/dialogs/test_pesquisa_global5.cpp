// The single-pick search dialog: statement wrapping, word search and its
// automatic acceptance, title-click ordering, ROWID hiding and its keys.

#include "DialogsTestSupport.h"

#include "dialogs/C_PesquisaGlobal5.h"
#include "platform/db/Query.h"
#include "platform/types/Errors.h"
#include "platform/ui/EventGuard.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

using tavro::db::Variant;

namespace {

// The list is returned by value, so a test can take a snapshot while the dialog is open and
// compare it after a later search or title click has rewritten the query text, or after the dialog
// has closed.
QStringList statementLines(TF_PesquisaGlobal5& d)
{
    return d.Query->sql().lines();
}

// The trailing blank is part of the contract: the statement checks further down compare whole
// lines, such as one ending in "LIKE '%A%' " with the blank.
TEST(Predicado, QuotesTheTrimmedValueAndKeepsOneTrailingBlank)
{
    // Every single quote inside the value is doubled and one pair is put around the result. The
    // value x' OR '1'='1 has four quotes and becomes eight inside the outer pair, and a value of
    // two quotes gives six in a row. An empty value still yields a complete literal, so the
    // comparison stays valid SQL.
    const struct {
        const char* op;
        const char* value;
        const char* expected;
    } cases[] = {
        {"Contendo", " ab ", "LIKE '%ab%' "},
        {"Iniciado", "ab", "LIKE 'ab%' "},
        {"Finalizado", "ab", "LIKE '%ab' "},
        {"=", "x' OR '1'='1", "= 'x'' OR ''1''=''1' "},
        {"<>", "''", "<> '''''' "},
        {">=", "", ">= '' "},
        // Compared exactly: another case is a comparison operator.
        {"contendo", "a", "= 'a' "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TF_PesquisaGlobal5::Predicado(QString::fromUtf8(c.op), QString::fromUtf8(c.value)),
                  QString::fromUtf8(c.expected))
            << c.op << " " << c.value;
}

// Rows named so that a search can only match them literally.
class PesquisaGlobal5Test : public ::testing::Test {
protected:
    // Alfa and alfa beta differ in case so that the three case radios give different results. Row
    // 3 holds the text x' OR '1'='1 once the doubled quotes are read by the database, and row 7
    // has no name, so a filter on NOME cannot match it.
    void SetUp() override
    {
        db.exec({"CREATE TABLE T_PESQ (ID NUMBER(6), NOME VARCHAR2(40))",
                 "INSERT INTO T_PESQ VALUES (1, 'Alfa')",
                 "INSERT INTO T_PESQ VALUES (2, 'alfa beta')",
                 "INSERT INTO T_PESQ VALUES (3, 'x'' OR ''1''=''1')",
                 "INSERT INTO T_PESQ VALUES (4, 'a\"b')",
                 "INSERT INTO T_PESQ VALUES (5, 'c;d')",
                 "INSERT INTO T_PESQ VALUES (6, 'GAMA')",
                 "INSERT INTO T_PESQ VALUES (7, NULL)"});
    }

    // Field and operator numbers count from 1: the result comes from field 1 (ID) and the search
    // starts on field 2 (NOME). Operator 3 preselects "Contendo", which is index 2 in ComboBox2.
    // The call returns only once the dialog has closed, so whatever a test does to the open dialog
    // must be registered with whenShown beforehand.
    Variant open(int defaultOperator = 3, pgStyle style = pgWordSearch, const QString& order = QString())
    {
        return dialog.Open(QStringLiteral("SELECT ID \"Código\", NOME \"Nome\" FROM T_PESQ"), 1, 2, defaultOperator,
                           style, order);
    }

    // Keeps the order of the grid rows, so comparing with a list checks sorting as well as
    // filtering. It relies on ID being the first grid column.
    QList<int> listedIds()
    {
        QList<int> ids;
        for (const QString& t : columnTexts(dialog.DBGrid1, 0))
            ids << t.toInt();
        return ids;
    }

    // Declared before the dialog because members are destroyed in reverse order: the dialog and
    // its query go first, while the database still exists.
    TestDatabase db;
    TF_PesquisaGlobal5 dialog;
};

TEST_F(PesquisaGlobal5Test, StatementIsWrappedWithMarkersAndTheOrderColumn)
{
    // Filled inside the callback, since the query is closed again by the time Open returns.
    QStringList seen;
    // Capitals sort before small letters, so Alfa (1) and GAMA (6) lead. Then a"b (4) precedes
    // alfa beta (2), because the double quote has a lower code than the letter l, followed by c;d
    // (5), the x row (3) and the row without a name (7).
    QList<int> ids;
    whenShown(&dialog, [&] {
        seen = statementLines(dialog);
        ids = listedIds();
        EXPECT_EQ(dialog.ComboBox1->currentText(), "Nome");
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Contendo");
        // No word has been typed yet, so there is nothing for the search button to look for.
        EXPECT_FALSE(dialog.B_Localiza->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search);
        saveShot(&dialog, "pesquisa_global5");
    });
    // The order name is passed with blanks around it to show that it is trimmed before being
    // quoted: the statement must end in ORDER BY "Nome", without inner blanks. The null result
    // means the dialog was left without a choice.
    EXPECT_TRUE(open(3, pgWordSearch, QStringLiteral("  Nome ")).isNull());
    // With no search made, the WHERE marker is followed directly by the ORDER BY marker. Both
    // markers stay in the text even when their clause is absent.
    EXPECT_EQ(seen, (QStringList{"SELECT * FROM (", "SELECT ID \"Código\", NOME \"Nome\" FROM T_PESQ", ")",
                                 "/* Clausula WHERE */", "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
    // Binary text order, nulls last.
    EXPECT_EQ(ids, (QList<int>{1, 6, 4, 2, 5, 3, 7}));
    EXPECT_FALSE(dialog.Query->isActive()) << "closed after every use";
}

TEST_F(PesquisaGlobal5Test, TypedQuotesAndSeparatorsMatchOnlyLiterally)
{
    // If a typed quote ended the literal, "quote only" would list rows instead of none. The
    // operator indexes are 0 starts with, 1 ends with, 2 contains and 3 equals. "upper" finds both
    // Alfa and alfa beta, while "exact" finds only alfa beta and so accepts it. An empty word with
    // LIKE becomes '%%', which matches each name except the NULL in row 7.
    const struct {
        const char* name;
        int op;           // index in ComboBox2
        const char* word; // typed
        // A pointer to member names the radio button without needing a dialog object; it is
        // applied to the fixture's dialog inside the loop.
        QRadioButton* TF_PesquisaGlobal5::*choice;
        QList<int> ids;   // one id: accepted at once
    } cases[] = {
        {"quote, equal", 3, "x' OR '1'='1", &TF_PesquisaGlobal5::RadioIdentico, {3}},
        {"quote only", 3, "' OR '1'='1", &TF_PesquisaGlobal5::RadioIdentico, {}},
        {"double quote", 2, "\"", &TF_PesquisaGlobal5::RadioIdentico, {4}},
        {"semicolon", 2, ";", &TF_PesquisaGlobal5::RadioMaiuscula, {5}},
        {"comment", 2, "--", &TF_PesquisaGlobal5::RadioMaiuscula, {}},
        {"upper", 0, "alfa", &TF_PesquisaGlobal5::RadioMaiuscula, {1, 2}},
        {"lower", 1, "FA", &TF_PesquisaGlobal5::RadioMinuscula, {1}},
        {"exact", 0, "alfa", &TF_PesquisaGlobal5::RadioIdentico, {2}},
        {"empty with LIKE", 2, "", &TF_PesquisaGlobal5::RadioIdentico, {1, 2, 3, 4, 5, 6}},
        {"empty with =", 3, "", &TF_PesquisaGlobal5::RadioIdentico, {}},
    };
    // One dialog serves all the cases and remembers the previous word, so each pass sets the
    // radio, the operator and the word itself.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool stayed = false;
        QList<int> ids;
        whenShown(&dialog, [&] {
            (dialog.*c.choice)->setChecked(true);
            dialog.ComboBox2->setCurrentIndex(c.op);
            // The cases with an empty word type nothing, so without this the word of the case
            // before would be searched again.
            dialog.Word_Search->clear();
            QTest::keyClicks(dialog.Word_Search, QString::fromUtf8(c.word));
            QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
            // A search that finds exactly one row closes the dialog by itself. The grid is
            // therefore read only if the dialog is still visible after Return.
            stayed = dialog.isVisible();
            if (stayed)
                ids = listedIds();
        });
        // Ordering by Código lists the ids in ascending order, which is how the table of cases
        // writes them.
        const Variant result = open(3, pgWordSearch, QStringLiteral("Código"));
        if (c.ids.size() == 1) {
            EXPECT_FALSE(stayed);
            EXPECT_EQ(result.toString(), QString::number(c.ids[0]));
        } else {
            EXPECT_TRUE(stayed);
            EXPECT_EQ(ids, c.ids);
        }
    }
}

TEST_F(PesquisaGlobal5Test, TitleClickOrdersAndKeepsTheFilterAndSearchKeepsTheOrder)
{
    whenShown(&dialog, [&] {
        // The small "a" is searched as '%A%' against the upper-cased name, so rows 1, 2, 4 and 6
        // match. More than one match is needed here, or the dialog would close before the title
        // click.
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("a"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return); // several rows: stays
        EXPECT_EQ(QApplication::focusWidget(), dialog.Word_Search) << "the silent abort skips focusing the grid";
        EXPECT_EQ(dialog.DBGrid1->currentRecord(), 0);
        EXPECT_EQ(listedIds(), (QList<int>{1, 2, 4, 6}));
        clickTitle(dialog.DBGrid1, 1);
        EXPECT_EQ(listedIds(), (QList<int>{1, 6, 4, 2})) << "filter kept, ordered by Nome";
        // mid(3) skips the three lines of the wrapper: the opening SELECT, the caller's statement
        // and the closing bracket. What remains shows that the title click wrote its own ORDER BY
        // line and left the WHERE line alone.
        EXPECT_EQ(statementLines(dialog).mid(3), (QStringList{"/* Clausula WHERE */",
                                                              "WHERE Upper(\"Nome\") LIKE '%A%' ",
                                                              "/* Clausula ORDER BY */", "ORDER BY \"Nome\""}));
        // A second click on the same title must not reverse the order.
        clickTitle(dialog.DBGrid1, 1);
        EXPECT_EQ(listedIds(), (QList<int>{1, 6, 4, 2})) << "always ascending";
        // A search keeps the order.
        dialog.Word_Search->clear();
        // The letter l occurs only in Alfa and alfa beta, again two rows, so the dialog stays open
        // for the checks below.
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("l"));
        QTest::keyClick(dialog.DBGrid1->view(), Qt::Key_F3);
        EXPECT_EQ(listedIds(), (QList<int>{1, 2})) << "F3 in the grid searches";
        EXPECT_EQ(statementLines(dialog).last(), "ORDER BY \"Nome\"");
        saveShot(&dialog, "pesquisa_global5_ordered");
    });
    EXPECT_TRUE(open(3, pgWordSearch, QStringLiteral("Código")).isNull());
}

// The first rows size the columns when the list opens; a search that
// brings longer texts widens them.
TEST_F(PesquisaGlobal5Test, ASearchWidensAColumnWhoseTextsWouldBeCut)
{
    // Together with the seven rows of SetUp these put 67 short rows ahead of ids 900 and 901 when
    // ordered by Código, which keeps the long names out of the rows that set the first width.
    for (int i = 0; i < 60; ++i)
        db.connection().execute(QStringLiteral("INSERT INTO T_PESQ VALUES (%1, 'Curto')").arg(100 + i), {});
    db.exec({"INSERT INTO T_PESQ VALUES (900, 'Corte especial de traseiro sem osso, longo')",
             "INSERT INTO T_PESQ VALUES (901, 'Corte especial de dianteiro com osso, longo')"});
    whenShown(&dialog, [&] {
        // Taken before the search, as the baseline that the widened column has to exceed.
        const int before = dialog.DBGrid1->columnWidth(1);
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("especial"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        // A failed ASSERT leaves only this callback, not the test, so the width checks are skipped
        // but Open still returns and is checked.
        ASSERT_EQ(listedIds(), (QList<int>{900, 901}));
        EXPECT_EQ(cutTexts(dialog.DBGrid1), QStringList());
        EXPECT_GT(dialog.DBGrid1->columnWidth(1), before);
        saveShot(&dialog, "pesquisa_global5_widened");
    });
    EXPECT_TRUE(open(3, pgWordSearch, QStringLiteral("Código")).isNull());
}

// The list is ordered by Código, so record n holds id n + 1: one Down from the first row gives 2,
// and a double click on record 3 gives 4.
TEST_F(PesquisaGlobal5Test, KeysAndDoubleClickConfirmOrCancel)
{
    const struct {
        const char* name;
        std::function<void(TF_PesquisaGlobal5&)> act;
        QString result; // empty: null
    } cases[] = {
        {"Enter in the grid", [](TF_PesquisaGlobal5& d) {
             d.DBGrid1->view()->setFocus();
             QTest::keyClick(d.DBGrid1->view(), Qt::Key_Down);
             QTest::keyClick(d.DBGrid1->view(), Qt::Key_Return);
         }, "2"},
        {"Enter in the operator list", [](TF_PesquisaGlobal5& d) {
             // Return confirms from the operator list too, and takes the current row, which is
             // still the first.
             d.ComboBox2->setFocus();
             QTest::keyClick(d.ComboBox2, Qt::Key_Return);
         }, "1"},
        {"double click", [](TF_PesquisaGlobal5& d) { doubleClickRow(d.DBGrid1, 3, 1); }, "4"},
        {"B_OK", [](TF_PesquisaGlobal5& d) { QTest::mouseClick(d.B_OK, Qt::LeftButton); }, "1"},
        {"Escape in the word box", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.Word_Search, Qt::Key_Escape); }, ""},
        {"Escape in the grid", [](TF_PesquisaGlobal5& d) { QTest::keyClick(d.DBGrid1->view(), Qt::Key_Escape); }, ""},
        {"B_Cancela", [](TF_PesquisaGlobal5& d) { QTest::mouseClick(d.B_Cancela, Qt::LeftButton); }, ""},
        {"OK on an empty list", [](TF_PesquisaGlobal5& d) {
             // The word "nada" compared with = matches no name. No match is not a single match, so
             // the search leaves the dialog open, and OK then closes it with a null result because
             // there is no row to take.
             d.RadioIdentico->setChecked(true);
             d.ComboBox2->setCurrentIndex(3);
             d.Word_Search->setText(QStringLiteral("nada"));
             QTest::mouseClick(d.B_Localiza, Qt::LeftButton);
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(d.DBGrid1->rowCount(), 0);
             QTest::mouseClick(d.B_OK, Qt::LeftButton);
         }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        bool closedByAction = false;
        whenShown(&dialog, [&] {
            c.act(dialog);
            // Read inside the callback, right after the action, so that only a closing caused by
            // that action counts.
            closedByAction = !dialog.isVisible();
        });
        const Variant result = open(3, pgWordSearch, QStringLiteral("Código"));
        EXPECT_TRUE(closedByAction);
        // Null is turned into an empty text so that the table can state a cancelled dialog as "".
        EXPECT_EQ(result.isNull() ? QString() : result.toString(), c.result);
    }
}

TEST_F(PesquisaGlobal5Test, ListOnlyStyleHidesTheSearchAndFocusesTheGrid)
{
    whenShown(&dialog, [&] {
        EXPECT_FALSE(dialog.Panel1->isVisible());
        EXPECT_FALSE(dialog.B_Localiza->isVisible());
        EXPECT_FALSE(dialog.Pesquisar1->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), dialog.DBGrid1->view());
        // A search would rewrite the statement, so comparing the lines before and after F3 shows
        // that the key did nothing.
        const QStringList before = statementLines(dialog);
        QTest::keyClick(dialog.DBGrid1->view(), Qt::Key_F3);
        EXPECT_EQ(statementLines(dialog), before) << "no search while it is not offered";
        // Ctrl+End goes to the last record. Ordered by Código that is id 7, which is listed
        // although its name is NULL because no filter was applied.
        QTest::keyClick(dialog.DBGrid1->view(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(dialog.DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_EQ(open(3, pgSingle, QStringLiteral("Código")).toString(), "7");
}

TEST_F(PesquisaGlobal5Test, RowIdIsNeitherShownNorOfferedAndDefaultFieldCountsIt)
{
    // Open's result is not checked in this test, so this flag is what proves that the callback ran
    // at all.
    bool checked = false;
    whenShown(&dialog, [&] {
        checked = true;
        const int rowId = dialog.DBGrid1->columnIndex(QStringLiteral("ROWID"));
        // The name must be found first; a negative index would make the visibility check below
        // meaningless.
        ASSERT_GE(rowId, 0);
        EXPECT_FALSE(dialog.DBGrid1->isColumnShown(rowId));
        QStringList offered;
        for (int i = 0; i < dialog.ComboBox1->count(); ++i)
            offered << dialog.ComboBox1->itemText(i);
        EXPECT_EQ(offered, (QStringList{"ID", "NOME"}));
        EXPECT_EQ(dialog.ComboBox1->currentText(), "NOME");
        // The title click runs the query again, so the column has to be hidden once more and not
        // just at the first opening.
        clickTitle(dialog.DBGrid1, dialog.DBGrid1->columnIndex(QStringLiteral("NOME")));
        EXPECT_FALSE(dialog.DBGrid1->isColumnShown(rowId)) << "hidden after every opening";
    });
    // ROWID counts as field 1 here, so result field 2 is ID and default field 3 is NOME, although
    // NOME is only the second entry offered in ComboBox1.
    dialog.Open(QStringLiteral("SELECT ROWID, ID, NOME FROM T_PESQ"), 2, 3, 1, pgWordSearch, QString());
    EXPECT_TRUE(checked);
}

TEST_F(PesquisaGlobal5Test, RefusedStatementFailsBeforeShowingAndARefusedSearchKeepsTheDialogOpen)
{
    // A statement refused at opening reaches the caller as an exception, unlike a refused search
    // later on, which goes to the exception handler and leaves the dialog usable.
    EXPECT_THROW(dialog.Open(QStringLiteral("SELECT NADA FROM T_PESQ"), 1, 1, 1, pgWordSearch, QString()),
                 tavro::db::DatabaseError);
    EXPECT_FALSE(dialog.isVisible());

    QStringList reported;
    // The handler holds a reference to the local list, so it must be replaced before this test
    // returns; the last line does that.
    tavro::ui::setExceptionHandler([&](QObject*, const std::exception& e) { reported << QString::fromUtf8(e.what()); });
    whenShown(&dialog, [&] {
        // Dropping the table after the dialog has opened makes the next search fail in the
        // database while the opening itself succeeded.
        db.exec({"DROP TABLE T_PESQ"});
        dialog.Word_Search->setText(QStringLiteral("a"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_EQ(reported.size(), 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_FALSE(dialog.Query->isActive());
        // The new table is empty, which is enough: the title click only has to get the query open
        // again.
        db.exec({"CREATE TABLE T_PESQ (ID NUMBER(6), NOME VARCHAR2(40))"});
        clickTitle(dialog.DBGrid1, 0);
        EXPECT_TRUE(dialog.Query->isActive()) << "the next title click rewrites its line again";
        EXPECT_EQ(reported.size(), 1);
    });
    open();
    tavro::ui::setExceptionHandler({});
}

// The order lookup of the deboning screen on the plant's small fixture.
TEST(PesquisaGlobal5Plant, OrderLookupAcceptsASingleMatchAndStaysOnSeveral)
{
    // Created before the dialog so that it is destroyed after it.
    PlantDatabase plant;
    TF_PesquisaGlobal5 dialog;
    namespace sql = ConsultaEntradaProducaoDesossaSql;
    // Line 1 of November: orders 100 and 102.
    const QString text = sql::SpeedButton6Click({QStringLiteral("01/11/2026"), QStringLiteral("30/11/2026"), 0, 1, 0});

    whenShown(&dialog, [&] {
        EXPECT_EQ(dialog.ComboBox1->currentText(), QString::fromUtf8("Descrição"));
        EXPECT_EQ(dialog.ComboBox2->currentText(), "Iniciado");
        // The word is typed in small letters and compared in upper case. It singles out order 100,
        // so Return accepts it without a further key.
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("op 100"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(text, 1, 2, 1, pgWordSearch, QString()).toString(), "100");

    QString shown;
    whenShown(&dialog, [&] {
        // The same dialog object is opened a second time and keeps its last word. Because that
        // word is selected, the typing below replaces it instead of adding to it.
        EXPECT_EQ(dialog.Word_Search->selectedText(), "op 100") << "the previous word, selected";
        // "OP 10" is the start of both order 100 and order 102, so two rows remain and the dialog
        // waits for a choice.
        QTest::keyClicks(dialog.Word_Search, QStringLiteral("OP 10"));
        QTest::keyClick(dialog.Word_Search, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(columnTexts(dialog.DBGrid1, 0), (QStringList{"100", "102"}));
        EXPECT_EQ(dialog.DBGrid1->currentRecord(), 0);
        // A title click after the search keeps the filter.
        clickTitle(dialog.DBGrid1, 1);
        EXPECT_EQ(columnTexts(dialog.DBGrid1, 0), (QStringList{"100", "102"}));
        EXPECT_TRUE(dialog.Query->sql().lines().contains(QString::fromUtf8("WHERE Upper(\"Descrição\") LIKE 'OP 10%' ")));
        saveShot(&dialog, "pesquisa_global5_orders");
        // Moves from order 100 to order 102, which is why the second call returns another value
        // than the first.
        QTest::keyClick(dialog.DBGrid1->view(), Qt::Key_Down);
        QTest::keyClick(dialog.DBGrid1->view(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.Open(text, 1, 2, 1, pgWordSearch, QString()).toString(), "102");
}

} // namespace
