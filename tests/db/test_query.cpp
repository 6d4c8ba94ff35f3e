// The data layer the module's code talks to: named connections, queries with
// parameters, fields, navigation and in-memory edits, on a real embedded file.

#include "TestDatabase.h"
#include "tests/common/QtPrinters.h"

#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace tavro::db;

namespace {

// Each test runs on a fresh fixture, so the three rows seeded here are what the counts and sums
// below rest on: codes 1 to 3, ATIVO 0 for MIUDOS alone, and CRIADA filled for the first row
// alone. A row added or changed here shifts many expectations at once.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db.exec({
            "CREATE TABLE TAVRO_PCP.FAMILIA (CODIGO_FAMILIA NUMBER(6) PRIMARY KEY, DESCRICAO VARCHAR2(60), "
            "ATIVO NUMBER(1), CRIADA DATE)",
            "INSERT INTO TAVRO_PCP.FAMILIA VALUES (1, 'TRASEIRO', 1, TO_DATE('01/03/2026','DD/MM/YYYY'))",
            "INSERT INTO TAVRO_PCP.FAMILIA VALUES (2, 'DIANTEIRO', 1, NULL)",
            "INSERT INTO TAVRO_PCP.FAMILIA VALUES (3, 'MIUDOS', 0, NULL)",
        });
    }

    // Being a fixture member, it outlives the queries declared inside a test body, which are
    // destroyed while their connection still exists.
    TestDatabase db;
};

TEST_F(QueryTest, ConnectionIsFoundByNameInAnyCase)
{
    // Comparing addresses shows that the lookup hands back the registered object itself, whatever
    // the case of the name; an unknown name gives a null pointer and does not throw.
    EXPECT_EQ(Database::find(QStringLiteral("data_base")), &db.database());
    EXPECT_EQ(Database::find(QStringLiteral("DATA_BASE")), &db.database());
    EXPECT_EQ(Database::find(QStringLiteral("outra")), nullptr);
    Query q(QStringLiteral("DATA_BASE"));
    q.sql().add(QStringLiteral("SELECT COUNT(*) N FROM TAVRO_PCP.FAMILIA"));
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("n")).asInteger(), 3);
}

TEST_F(QueryTest, FieldKindsFollowDeclaredTypesAndCodeDeclarations)
{
    Query q(QStringLiteral("Data_Base"));
    // The parameter :F appears three times in this statement, and the single value set below for
    // "f" serves every one of them.
    q.sql().add(QStringLiteral("SELECT CODIGO_FAMILIA, DESCRICAO, CRIADA, DECODE(:F,'A',CRIADA) DATA, 'x' TEXTO,"));
    q.sql().add(QStringLiteral("  TRUNC(SYSDATE) + 1 AMANHA, COUNT(1) OVER() N, DECODE(:F, 'A', :F) INCERTO"));
    q.sql().add(QStringLiteral("FROM TAVRO_PCP.FAMILIA ORDER BY CODIGO_FAMILIA"));
    q.paramByName(QStringLiteral("f")).setAsString(QStringLiteral("A"));
    // The kind is declared before open and by column name in any case, so "data" reaches the
    // column aliased DATA.
    q.setFieldKind(QStringLiteral("data"), FieldKind::DateTime);
    q.open();
    EXPECT_EQ(q.field(0).kind(), FieldKind::Float);
    EXPECT_EQ(q.field(1).kind(), FieldKind::String);
    EXPECT_EQ(q.field(2).kind(), FieldKind::DateTime);
    EXPECT_EQ(q.field(3).kind(), FieldKind::DateTime);
    // Computed columns take the kind the engine can tell from the expression.
    EXPECT_EQ(q.field(4).kind(), FieldKind::String);
    EXPECT_EQ(q.field(5).kind(), FieldKind::DateTime);
    EXPECT_EQ(q.field(6).kind(), FieldKind::Float);
    // A bind's value tells its class: a text bound makes the DECODE a text.
    EXPECT_EQ(q.field(7).kind(), FieldKind::String);
    // Numbers arrive as doubles; dates as date-times.
    EXPECT_EQ(q.field(0).value().kind(), VariantKind::Double);
    // The seed text '01/03/2026' was read with the mask DD/MM/YYYY, so it is the first of March,
    // not the third of January.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Data")).asDateTime(), DateTime::fromDate(2026, 3, 1));
    EXPECT_EQ(q.field(4).value().kind(), VariantKind::String);
}

TEST_F(QueryTest, NavigationReadsFirstToLastAndBack)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT CODIGO_FAMILIA, DESCRICAO FROM TAVRO_PCP.FAMILIA ORDER BY 1"));
    // Both spies are attached before the open, otherwise the signal it sends would be missed and
    // the count of 1 would fail.
    QSignalSpy opened(&q, &Query::afterOpen);
    QSignalSpy scrolled(&q, &Query::afterScroll);
    q.open();
    EXPECT_EQ(opened.count(), 1);
    EXPECT_TRUE(q.bof());
    EXPECT_FALSE(q.eof());
    QStringList names;
    for (; !q.eof(); q.next())
        names.append(q.fieldByName(QStringLiteral("descricao")).asString());
    EXPECT_EQ(names, (QStringList{"TRASEIRO", "DIANTEIRO", "MIUDOS"}));
    EXPECT_EQ(q.recNo(), 3); // eof leaves the last row current
    // At eof the third row is still the current one, so one step back lands on the second row and
    // clears eof.
    q.prior();
    EXPECT_EQ(q.field(1).asString(), QStringLiteral("DIANTEIRO"));
    EXPECT_FALSE(q.eof());
    q.first();
    EXPECT_TRUE(q.bof());
    // A step back from the first row has nowhere to go: it raises no error and bof stays true.
    q.prior();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recordCount(), 3);
    // Jumping to the last row sets eof right away, unlike arriving there with next(), so a loop on
    // !eof() started after last() would not visit any row.
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.field(0).asInteger(), 3);
    // Five moves so far changed the row: to 2 and 3 in the loop, back to 2, to 1 with first() and
    // to 3 with last(). The lower bound leaves open whether moves that stay put, or the open
    // itself, signal as well.
    EXPECT_GE(scrolled.count(), 5);

    EXPECT_TRUE(q.locate(QStringLiteral("DESCRICAO"), Variant(QStringLiteral("DIANTEIRO"))));
    EXPECT_EQ(q.field(0).asInteger(), 2);
    // Text against a number column compares as a number.
    EXPECT_TRUE(q.locate(QStringLiteral("CODIGO_FAMILIA"), Variant(QStringLiteral("3"))));
    EXPECT_EQ(q.recNo(), 3);
    // Text is compared with its case, so the lower-case name is not found, and a failed search
    // leaves the cursor where the last successful one put it.
    EXPECT_FALSE(q.locate(QStringLiteral("DESCRICAO"), Variant(QStringLiteral("dianteiro"))));
    EXPECT_EQ(q.recNo(), 3);
}

TEST_F(QueryTest, EmptyResultIsAtBothEnds)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT * FROM TAVRO_PCP.FAMILIA WHERE 1 = 0"));
    q.open();
    EXPECT_TRUE(q.isActive());
    EXPECT_TRUE(q.bof());
    EXPECT_TRUE(q.eof());
    EXPECT_TRUE(q.isEmpty());
    EXPECT_EQ(q.recordCount(), 0);
    // The four columns of the table are known even though no row came back, so code that builds on
    // the fields works on an empty result.
    EXPECT_EQ(q.fieldCount(), 4);
    // Reading a field with no current row gives null, or an empty text, and does not throw.
    EXPECT_TRUE(q.field(0).isNull());
    EXPECT_EQ(q.field(1).asString(), QString());
}

TEST_F(QueryTest, ParameterValuesSurviveTextChanges)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT DESCRICAO FROM TAVRO_PCP.FAMILIA"));
    q.sql().add(QStringLiteral("WHERE ATIVO = :Ativo"));
    q.paramByName(QStringLiteral("ATIVO")).setAsInteger(0);
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("MIUDOS"));

    // Attached after the first open, so the one signal it counts can come from nothing but the
    // edit of the text.
    QSignalSpy closed(&q, &Query::afterClose);
    q.sql().add(QStringLiteral("ORDER BY DESCRICAO"));
    EXPECT_FALSE(q.isActive()); // editing the text closed it
    EXPECT_EQ(closed.count(), 1);
    // Lines are indexed from zero, so this replaces the WHERE line. The value 0 given earlier to
    // ATIVO carries over to :ativo, leaving only :minimo to be set; the filter then keeps one row,
    // code 3.
    q.sql().set(1, QStringLiteral("WHERE ATIVO = :ativo AND CODIGO_FAMILIA > :minimo"));
    q.paramByName(QStringLiteral("minimo")).setAsFloat(0);
    q.open();
    EXPECT_EQ(q.recordCount(), 1);

    // Asking for a name absent from the text throws and does not create a parameter, so a misspelt
    // name shows up at once.
    EXPECT_THROW(q.paramByName(QStringLiteral("nao_existe")), Error);
    // Renaming :minimo to :outro makes a new parameter with no value, as values are kept by name
    // and not by position. The open must then fail and leave the query inactive.
    q.sql().set(1, QStringLiteral("WHERE ATIVO = :ativo AND CODIGO_FAMILIA > :outro"));
    try {
        q.open();
        FAIL() << "opened with an unbound parameter";
    } catch (const DatabaseError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("ORA-01008: not all variables bound"));
    }
    EXPECT_FALSE(q.isActive());
}

TEST_F(QueryTest, ParametersInsideLiteralsAndCommentsAreNotParameters)
{
    Query q(QStringLiteral("Data_Base"));
    // Four places where a colon does not start a parameter are covered across these two lines: a
    // quoted text, a quoted identifier, a line comment and a block comment. The second line has to
    // start after a line break, or the "--" comment would swallow its WHERE and :sim with it.
    q.sql().add(QStringLiteral("SELECT ':naoeh' TEXTO, \":tambem\" FROM (SELECT 1 \":tambem\" FROM DUAL) -- :comentario"));
    q.sql().add(QStringLiteral("/* :outro */ WHERE 1 = :sim"));
    EXPECT_EQ(q.paramCount(), 1);
    EXPECT_EQ(q.param(0).name(), QStringLiteral("sim"));
    q.paramByName(QStringLiteral("SIM")).setAsInteger(1);
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral(":naoeh"));
}

TEST_F(QueryTest, EditsStayInMemoryAndVanishOnClose)
{
    Query q(QStringLiteral("Data_Base"));
    // SEL is a constant column with no table column behind it, the kind of field a program uses to
    // mark rows; ORDER BY 2 sorts by CODIGO_FAMILIA.
    q.sql().add(QStringLiteral("SELECT 0 SEL, CODIGO_FAMILIA, DESCRICAO FROM TAVRO_PCP.FAMILIA ORDER BY 2"));
    q.open();
    QSignalSpy edited(&q, &Query::rowEdited);
    q.next();
    q.edit();
    q.fieldByName(QStringLiteral("SEL")).setValue(Variant::fromInt32(1));
    EXPECT_EQ(q.field(0).asInteger(), 1); // pending value reads back
    q.post();
    EXPECT_EQ(edited.count(), 1);
    // Leaving the edited row and coming back shows that the posted value belongs to that row
    // alone: the first still has 0, the second has 1.
    q.first();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    q.next();
    EXPECT_EQ(q.field(0).asInteger(), 1);
    // valueAt takes the row and then the column, both from zero, so row 1 here is the second row,
    // while recNo() counts from one.
    EXPECT_EQ(q.valueAt(1, 0).toInt(), 1);

    q.edit();
    q.field(0).setValue(Variant::fromInt32(5));
    // Cancel goes back to the last posted value, 1, and not to the 0 that the query fetched.
    q.cancel();
    EXPECT_EQ(q.field(0).asInteger(), 1);

    EXPECT_THROW(q.field(2).setValue(Variant(QStringLiteral("x"))), Error); // not editing
    // Opening again runs the query anew, so the posted 1 is gone and SEL is 0 once more.
    q.close();
    q.open();
    q.next();
    EXPECT_EQ(q.field(0).asInteger(), 0);
    // This read goes through the connection and not the query's rows, so it shows what the table
    // itself holds.
    EXPECT_EQ(db.connection().queryValue(QStringLiteral("SELECT DESCRICAO FROM TAVRO_PCP.FAMILIA WHERE CODIGO_FAMILIA = 2")).toString(),
              QStringLiteral("DIANTEIRO"));
}

TEST_F(QueryTest, DisplayFormatsApplyToTheTextShown)
{
    // The settings are global to the process, so a copy is taken here and put back in the last
    // line; without that, tests run later would format with these separators.
    FormatSettings saved = FormatSettings::global();
    FormatSettings::global().decimalSeparator = QLatin1Char(',');
    FormatSettings::global().thousandSeparator = QLatin1Char('.');
    FormatSettings::global().shortDateFormat = QStringLiteral("dd/mm/yyyy");
    FormatSettings::global().dateSeparator = QLatin1Char('/');
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT 1234567.8915 PESO, 0 ZERO, NULL NADA, CRIADA FROM TAVRO_PCP.FAMILIA WHERE CODIGO_FAMILIA = 1"));
    q.open();
    // In the mask the comma and the dot stand for the thousand and decimal marks, whichever
    // characters the settings give them. Hence 1234567.8915 is rounded to three places and shown
    // as 1.234.567,892.
    q.fieldByName(QStringLiteral("PESO")).setDisplayFormat(QStringLiteral("##,###,##0.000"));
    q.fieldByName(QStringLiteral("ZERO")).setDisplayFormat(QStringLiteral("##,###,##0.000"));
    q.fieldByName(QStringLiteral("NADA")).setDisplayFormat(QStringLiteral("0"));
    EXPECT_EQ(q.field(0).displayText(), QStringLiteral("1.234.567,892"));
    // asString() leaves the mask out and keeps all four decimals, yet still writes the decimal
    // separator of the settings.
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("1234567,8915"));
    EXPECT_EQ(q.field(1).displayText(), QStringLiteral("0,000"));
    // A null shows as empty text even under the mask "0", so it can be told from a real zero,
    // which shows its digits.
    EXPECT_EQ(q.field(2).displayText(), QString());
    // No mask was set for this field, so the short date format decides the text.
    EXPECT_EQ(q.field(3).displayText(), QStringLiteral("01/03/2026"));
    EXPECT_EQ(q.displayTextAt(0, 0), QStringLiteral("1.234.567,892"));
    FormatSettings::global() = saved;
}

TEST_F(QueryTest, ExecSqlCommitsEachStatement)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("UPDATE TAVRO_PCP.FAMILIA SET ATIVO = :a WHERE CODIGO_FAMILIA <> 3"));
    q.paramByName(QStringLiteral("a")).setAsInteger(0);
    // The result is the number of rows the statement touched: codes 1 and 2, with 3 excluded by
    // the WHERE.
    EXPECT_EQ(q.execSQL(), 2);
    // A second connection to the same file sees it at once.
    tavro::db::sqlite::EmbeddedConnection::Options o;
    o.path = db.path();
    o.user = QStringLiteral("outro");
    auto other = tavro::db::sqlite::EmbeddedConnection::open(o);
    // Before the update the sum was 1 + 1 + 0 = 2, so a 0 read from another connection proves that
    // the change was committed.
    EXPECT_EQ(other->queryValue(QStringLiteral("SELECT SUM(ATIVO) FROM TAVRO_PCP.FAMILIA")).toInt(), 0);
}

TEST_F(QueryTest, UniDirectionalKeepsOnlyTheCurrentRow)
{
    Query q(QStringLiteral("Data_Base"));
    q.setUniDirectional(true);
    q.sql().add(QStringLiteral("SELECT CODIGO_FAMILIA FROM TAVRO_PCP.FAMILIA ORDER BY 1"));
    q.open();
    double sum = 0;
    for (; !q.eof(); q.next())
        sum += q.field(0).asFloat();
    EXPECT_EQ(sum, 6);
    // Rows already passed are not kept in this mode, so going back to the first is an error and
    // not a silent no-op.
    EXPECT_THROW(q.first(), Error);
}

TEST_F(QueryTest, LargeResultsKeepEveryValue)
{
    // Enough rows to span several cell blocks and text chunks, with a text
    // larger than a chunk and nulls in between.
    db.exec({"CREATE TABLE TAVRO_PCP.MUITOS (ID NUMBER(10), TEXTO VARCHAR2(4000), VALOR NUMBER(12,3))"});
    // The text is computed from the row number alone, so the same function serves to write the
    // rows and to check them. Row 8, for example, gets "corte 8 " four times (1 + 8 % 5), row 7
    // gets no text, and row 1500 gets 307200 characters.
    auto textOf = [](int i) {
        if (i == 1500)
            return QString(300 * 1024, QLatin1Char('x'));
        return i % 7 == 0 ? QString() : QStringLiteral("corte %1 ").arg(i).repeated(1 + i % 5);
    };
    // One transaction around the 3000 inserts makes them a single commit, not one for every row.
    db.connection().transaction([&] {
        for (int i = 0; i < 3000; ++i) {
            db.connection().execute(QStringLiteral("INSERT INTO TAVRO_PCP.MUITOS VALUES (:i, :t, :v)"),
                                    {{QStringLiteral("i"), Variant::fromInt32(i)},
                                     {QStringLiteral("t"), Variant::fromString(textOf(i))},
                                     {QStringLiteral("v"), i % 11 == 0 ? Variant::null() : Variant::fromDouble(i * 0.5)}});
        }
    });
    // Both modes must deliver the same values: one keeps all rows, the other just the current one.
    for (const bool uni : {false, true}) {
        Query q(QStringLiteral("Data_Base"));
        q.setUniDirectional(uni);
        q.sql().add(QStringLiteral("SELECT ID, TEXTO, VALOR FROM TAVRO_PCP.MUITOS ORDER BY ID"));
        q.open();
        int i = 0;
        // The counter moves with the cursor and the rows are sorted by ID, so i is both the
        // expected ID and the input of textOf. The ASSERT checks stop at the first bad row, where
        // EXPECT could report thousands.
        for (; !q.eof(); q.next(), ++i) {
            ASSERT_EQ(q.field(0).asInteger(), i);
            ASSERT_EQ(q.field(1).asString(), textOf(i)) << i;
            ASSERT_EQ(q.field(2).isNull(), i % 11 == 0) << i;
            if (i % 11 != 0) {
                // Halves are exact in a double, so comparing with == is right here: row 3 holds
                // exactly 1.5.
                ASSERT_EQ(q.field(2).asFloat(), i * 0.5);
            }
        }
        // The checks inside the loop say nothing about rows that never arrive; this count catches
        // a loop that ends early.
        EXPECT_EQ(i, 3000);
        if (!uni) {
            // Cached rows stay readable in any order.
            EXPECT_EQ(q.valueAt(1500, 1).toString().size(), 300 * 1024);
            EXPECT_EQ(q.valueAt(3, 1).toString(), textOf(3));
        }
    }
}

TEST_F(QueryTest, AfterConnectRunsOnlyWhenOpenedFromParameters)
{
    Database second;
    second.setDatabaseName(QStringLiteral("Segunda"));
    second.setParams({QStringLiteral("SERVER NAME=") + db.path(), QStringLiteral("USER NAME=fulano")});
    int hooks = 0;
    // The session is already usable when the hook runs, and the user name given as "fulano" is
    // reported in upper case.
    second.setAfterConnect([&](Database& d) {
        ++hooks;
        EXPECT_EQ(d.session()->user(), QStringLiteral("FULANO"));
    });
    second.open();
    EXPECT_EQ(hooks, 1);
    second.close();
    EXPECT_FALSE(second.isOpen());

    // Adopting the host's session runs no hook, and releasing it leaves it open.
    Session* host = db.database().session();
    // The session still belongs to the fixture's database; the second one merely borrows it, which
    // is why USER below answers TESTER and not FULANO.
    second.adoptHandle(host);
    EXPECT_EQ(hooks, 1);
    Query q(QStringLiteral("segunda"));
    q.sql().add(QStringLiteral("SELECT USER U FROM DUAL"));
    q.open();
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("TESTER"));
    second.releaseHandle();
    EXPECT_FALSE(q.isActive()); // its datasets were closed
    EXPECT_FALSE(second.isOpen());
    EXPECT_EQ(host->user(), QStringLiteral("TESTER"));
    EXPECT_EQ(db.connection().queryValue(QStringLiteral("SELECT COUNT(*) FROM TAVRO_PCP.FAMILIA")).toInt(), 3);

    // A query on a closed connection opens it from its parameters.
    q.open();
    EXPECT_EQ(hooks, 2);
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("FULANO"));
}

TEST_F(QueryTest, ClosingTheConnectionClosesItsQueries)
{
    Query a(QStringLiteral("Data_Base"));
    a.sql().add(QStringLiteral("SELECT * FROM TAVRO_PCP.FAMILIA"));
    Query b(QStringLiteral("Data_Base"));
    b.sql().add(QStringLiteral("SELECT * FROM TAVRO_PCP.FAMILIA"));
    a.open();
    b.open();
    // Closing the datasets is narrower than closing the connection: both queries become inactive
    // while the session stays open for further use.
    db.database().closeDatasets();
    EXPECT_FALSE(a.isActive());
    EXPECT_FALSE(b.isActive());
    EXPECT_TRUE(db.database().isOpen());
}

TEST(DatabaseTest, MissingFileIsAnErrorWithoutCreate)
{
    Database d;
    d.setDatabaseName(QStringLiteral("Ausente"));
    d.setParams({QStringLiteral("SERVER NAME=/nonexistent/dir/none.db")});
    // After the failed open the object must count as closed, with no half-made session left in it.
    EXPECT_THROW(d.open(), DatabaseError);
    EXPECT_FALSE(d.isOpen());
}

// No name is no file, even to create: SQLite would make a temporary database
// that is gone, with all written to it, when the session ends.
TEST(DatabaseTest, NoFileNameIsRefusedEvenToCreate)
{
    using tavro::db::sqlite::EmbeddedConnection;
    // A null name and one made of blanks are both taken as no name, so a check for emptiness alone
    // would let the second through.
    for (const QString& name : {QString(), QStringLiteral("  ")}) {
        EmbeddedConnection::Options o;
        o.path = name;
        o.create = true;
        try {
            EmbeddedConnection::open(o);
            // ADD_FAILURE does not leave the test, so the second name is still tried when the
            // first one fails.
            ADD_FAILURE() << "opened '" << name.toStdString() << "'";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-12154: "))) << e.message().toStdString();
        }
    }
}

// A full disk is reported as such, and a transaction it stops leaves nothing;
// a failing commit says why it failed.
TEST(DatabaseTest, AFullDiskIsTheErrorReportedAndNothingIsKept)
{
    TestDatabase db;
    db.exec({"CREATE TABLE T (A VARCHAR2(4000))"});
    auto& connection = db.connection();
    // The file may grow by a few pages only: a full disk as the engine sees it.
    ASSERT_EQ(sqlite3_exec(connection.handle(), "PRAGMA max_page_count = 8", nullptr, nullptr, nullptr), SQLITE_OK);
    try {
        connection.transaction([&] {
            for (int i = 0; i < 100; ++i)
                connection.execute(QStringLiteral("INSERT INTO T VALUES (RPAD('x', 3000, 'x'))"), {});
        });
        ADD_FAILURE() << "the transaction went through";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01653:"))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("full"))) << qPrintable(e.message());
    }
    // Some inserts may have succeeded before the space ran out; a count of zero shows that they
    // were undone with the one that failed.
    EXPECT_EQ(connection.queryValue(QStringLiteral("SELECT COUNT(*) FROM T")).toInt64(), 0);

    // A commit that fails reports its own cause, not what the undo after it said.
    db.exec({"CREATE TABLE P (ID NUMBER PRIMARY KEY)", "CREATE TABLE C (PID NUMBER REFERENCES P (ID))"});
    try {
        connection.transaction([&] {
            // The foreign key check is put off until COMMIT, so the insert passes and the commit
            // is what fails. SQLite drops this setting at the end of a transaction, so it has to
            // be made inside this one.
            sqlite3_exec(connection.handle(), "PRAGMA defer_foreign_keys = ON", nullptr, nullptr, nullptr);
            connection.execute(QStringLiteral("INSERT INTO C VALUES (5)"), {});
        });
        ADD_FAILURE() << "committed a row without its parent";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-02291:"))) << qPrintable(e.message());
    }
    EXPECT_EQ(connection.queryValue(QStringLiteral("SELECT COUNT(*) FROM C")).toInt64(), 0);
}

// Eight sessions read while a ninth writes, each on its own connection: no
// statement fails, every reader sees whole transactions only, no row is
// lost and the file stays sound.
TEST(DatabaseTest, EightReadersAndAWriterShareOneFile)
{
    TestDatabase db;
    db.exec({"CREATE TABLE LOTE (ID NUMBER PRIMARY KEY, PESO NUMBER)"});
    // The writer adds 150 * 4 = 600 rows, and any count that is not a multiple of four would mean
    // that a transaction was seen half done.
    constexpr int kTransactions = 150;
    constexpr int kRowsEach = 4;
    using tavro::db::sqlite::EmbeddedConnection;
    // Each thread calls this for itself, so no connection is shared between threads.
    auto connect = [&] {
        EmbeddedConnection::Options o;
        o.path = db.path();
        o.user = QStringLiteral("tester");
        return EmbeddedConnection::open(o);
    };
    std::atomic<bool> writing{true};
    // The readers only count what goes wrong in these atomics; the main thread checks the totals
    // once all of them have been joined.
    std::atomic<int> failures{0};
    std::atomic<int> torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 8; ++r) {
        readers.emplace_back([&] {
            try {
                auto c = connect();
                // Holds the last count this reader saw. Rows are only ever added, so a smaller
                // count later would mean that committed rows had disappeared.
                qint64 seen = 0;
                while (writing.load()) {
                    const qint64 rows = c->queryValue(QStringLiteral("SELECT COUNT(*) FROM LOTE")).toInt64();
                    // A reader sees whole transactions, never fewer rows than before.
                    if (rows % kRowsEach != 0 || rows < seen)
                        ++torn;
                    seen = rows;
                }
            } catch (const std::exception&) {
                ++failures;
            }
        });
    }
    // An exception from the writer must not leave the test here: destroying threads that were not
    // joined ends the whole process.
    try {
        auto writer = connect();
        for (int t = 0; t < kTransactions; ++t) {
            writer->transaction([&] {
                for (int i = 0; i < kRowsEach; ++i) {
                    // The key numbers the rows without gaps or repeats, from 0 to 599: transaction
                    // 2, row 3 gives 2 * 4 + 3 = 11.
                    writer->execute(QStringLiteral("INSERT INTO LOTE VALUES (:id, 1.5)"),
                                    {{QStringLiteral("id"), tavro::db::Variant::fromDouble(t * kRowsEach + i)}});
                }
            });
        }
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
    }
    // This has to come before the joins, as the readers loop until the flag falls and would
    // otherwise never return.
    writing = false;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(torn.load(), 0);
    auto check = connect();
    EXPECT_EQ(check->queryValue(QStringLiteral("SELECT COUNT(*) FROM LOTE")).toInt64(), kTransactions * kRowsEach);
    sqlite3_stmt* stmt = nullptr;
    // SQLite answers this check with the single row "ok" when it finds nothing wrong, and with
    // descriptions of the problems otherwise.
    ASSERT_EQ(sqlite3_prepare_v2(check->handle(), "PRAGMA integrity_check", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "ok");
    // The statement must be released before its connection closes at the end of the test.
    sqlite3_finalize(stmt);
}

// What is not a database is refused untouched; a file the user may not
// write, or in a folder they may not write, is still read.
TEST(DatabaseTest, OnlyDatabaseFilesOpenAndReadOnlyOnesAreRead)
{
    QTemporaryDir dir;
    // SQLite itself accepts an empty file as a new, empty database, so refusing that one takes a
    // check of its own.
    const std::pair<const char*, QByteArray> foreign[] = {
        {"vazio.db", QByteArray()},
        {"texto.db", QByteArray("Produto;Peso\n20001;12,5\n")},
    };
    for (const auto& [name, content] : foreign) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        // Closing writes the buffered bytes out, so the open below meets the full content.
        f.close();
        Database d;
        d.setParams({QStringLiteral("SERVER NAME=") + path});
        try {
            d.open();
            ADD_FAILURE() << name << " opened";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8("não é um banco de dados da planta")))
                << qPrintable(e.message());
        }
        // The size must still be what was written, 0 for the empty file: a refused file may not
        // have been given a database header on the way.
        EXPECT_EQ(QFileInfo(path).size(), content.size()) << name;
    }

    const QString folder = dir.filePath(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        TestDatabase seed;
        seed.exec({"CREATE TABLE T (A NUMBER)", "INSERT INTO T VALUES (42)"});
        // The database is closed before the copy, since an open SQLite database may still have
        // content in files beside the main one.
        seed.database().close();
        ASSERT_TRUE(QFile::copy(seed.path(), folder + QStringLiteral("/plant.db")));
    }
    // Readable by everyone, writable by no one but root, who may write any
    // file: as root the plant is read by a child that is nobody.
    const auto readable = QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    // On a folder the execute bits grant the right to enter it, without which the file inside
    // could not be reached however readable it is.
    const auto entered = QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    QFile::setPermissions(folder + QStringLiteral("/plant.db"), readable);
    QFile::setPermissions(folder, readable | entered);
    // A QTemporaryDir is private to its owner, so it has to be opened for another user to pass
    // through; the owner keeps the right to write in it.
    QFile::setPermissions(dir.path(), readable | entered | QFileDevice::WriteOwner);
    // The result is returned as a bool and not checked in place, because this may run in a child
    // process, whose test failures would not reach the parent.
    auto readsThePlant = [&folder] {
        Database d;
        d.setDatabaseName(QStringLiteral("SomenteLeitura"));
        d.setParams({QStringLiteral("SERVER NAME=") + folder + QStringLiteral("/plant.db")});
        d.open();
        Query q;
        q.setDatabaseName(d.databaseName());
        q.sql().add(QStringLiteral("SELECT A FROM T"));
        q.open();
        const bool read = q.field(0).asFloat() == 42;
        q.close();
        d.close();
        return read;
    };
    if (::geteuid() != 0) {
        EXPECT_TRUE(readsThePlant());
    } else {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The exit code tells the parent how far the child came: 3 until the user is changed,
            // 2 until the read has returned, then 0 or 1. It leaves through _exit so that no
            // destructor runs in the child and removes the folder the parent is still using.
            int status = 3;
            // The group must change first: once the user is no longer root, the process has no
            // right to change its group.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0) {
                status = 2;
                try {
                    // Requiring that the folder is not writable keeps the test honest, as a read
                    // with write access would prove nothing. If the open or the read throws, the
                    // assignment does not happen and the status stays 2.
                    status = !QFileInfo(folder).isWritable() && readsThePlant() ? 0 : 1;
                } catch (const std::exception&) {
                }
            }
            ::_exit(status);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child killed by a signal has no exit code to read, so that case fails here.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not read or writable, 2: refused, 3: could not become nobody";
    }
    // Deleting a file needs write access to its folder, so this gives it back for the temporary
    // folder to be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
