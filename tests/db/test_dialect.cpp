// The Oracle constructs the module's statements rely on, run end to end on
// the embedded engine through Query: each case is what an Oracle server gives.

#include "TestDatabase.h"
#include "tests/common/QtPrinters.h"

#include "platform/db/sqlite/RoutineRegistry.h"
#include "platform/types/Errors.h"

#include <QDate>

#include <sqlite3.h>

using namespace tavro::db;
using tavro::db::sqlite::EmbeddedConnection;
using tavro::db::sqlite::RoutineRegistry;

namespace {

// A neutral text of a value: NULL, 'text', numbers with up to 15 digits,
// dates as yyyy-MM-dd[ HH:mm:ss].
QString show(const Variant& v)
{
    // Comes before the text branch, so what counts as empty is shown as a bare NULL, which no
    // quoted text can be mistaken for.
    if (v.isEmptyOrNull())
        return QStringLiteral("NULL");
    // The quotes keep text apart from numbers in expected results: 1 || 2 must give '12', while
    // 7/2 gives a bare 3.5.
    if (v.isString())
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    // Dates have to be caught before the numeric fallback, which would print them as a plain day
    // count.
    if (v.isDateTime()) {
        const DateTime d = v.toDateTime();
        // The time is added only when the value has one, so midnight on 3 April 2027 is shown as
        // 2027-04-03 alone.
        return d.date().toString(Qt::ISODate) + (d.hasTime() ? QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss")) : QString());
    }
    // With 'g' trailing zeros disappear (3, 22.75), and 15 digits hide the rounding noise of
    // binary fractions.
    return QString::number(v.toDouble(), 'g', 15);
}

// GoogleTest builds a new fixture object for each test, so SetUp runs again every time and a test
// may change the rows freely.
class DialectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Many expected values depend on these rows. Lot 10 lies on the last second of its day,
        // lot 11 exactly at midnight, and lot 12 has no location. The weights add up to 22.75. The
        // lots are inserted without a column list, so the values must follow the column order of
        // the CREATE TABLE.
        db.exec({
            "CREATE TABLE TAVRO_PCP.LOTE (ID NUMBER(10) PRIMARY KEY, ID_LOCAL NUMBER(10), PESO NUMBER(12,3), "
            "NOME VARCHAR2(40), DATA_PRODUCAO DATE)",
            "CREATE TABLE TAVRO_PCP.LOCAL (ID_LOCAL NUMBER(10) PRIMARY KEY, TIPO CHAR(1), DESCRICAO VARCHAR2(40))",
            "INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL, TIPO, DESCRICAO) VALUES (1, 'A', 'SALA 1')",
            "INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL, TIPO, DESCRICAO) VALUES (2, 'B', 'SALA 2')",
            "INSERT INTO TAVRO_PCP.LOTE VALUES (10, 1, 12.5, 'PICANHA', TO_DATE('15/12/2026 23:59:59','DD/MM/YYYY HH24:MI:SS'))",
            "INSERT INTO TAVRO_PCP.LOTE VALUES (11, 2, 7, 'ALCATRA', TO_DATE('16/12/2026','DD/MM/YYYY'))",
            "INSERT INTO TAVRO_PCP.LOTE VALUES (12, NULL, 3.25, 'FRALDINHA', TO_DATE('14/12/2026 08:00:00','DD/MM/YYYY HH24:MI:SS'))",
        });
    }

    // Runs the statement and returns the first field of its first row; further rows are ignored. A
    // DatabaseError passes through to the caller, which the error tests rely on.
    Variant scalar(const QString& sql, const ParamValues& params = {})
    {
        Query q(QStringLiteral("Data_Base"));
        q.sql().setText(sql);
        // Binding comes after the text is set, because the parameters are those found in the text.
        for (const ParamValue& p : params)
            q.paramByName(p.name).setValue(p.value);
        q.open();
        // An ASSERT macro cannot be used here, since it returns without a value. The failure is
        // therefore only recorded, and the next line avoids reading a field when there is no row.
        EXPECT_FALSE(q.eof()) << sql.toStdString();
        return q.eof() ? Variant() : q.field(0).value();
    }

    // Collects the first field of every row in the order delivered, so a test expecting several
    // rows needs an ORDER BY. Unlike scalar(), it accepts an empty result and returns an empty
    // list.
    QStringList column(const QString& sql)
    {
        Query q(QStringLiteral("Data_Base"));
        q.sql().setText(sql);
        q.open();
        QStringList values;
        for (; !q.eof(); q.next())
            values.append(show(q.field(0).value()));
        return values;
    }

    // As a fixture member it outlives the queries and cursors that are local to a test body.
    TestDatabase db;
};

// The expected text is written in the form show() produces, quotes included, and both strings are
// read as UTF-8.
struct ScalarCase {
    const char* sql;
    const char* expected;
};

TEST_F(DialectTest, ExpressionsGiveOracleResults)
{
    // Some results are easy to misjudge. DECODE treats two nulls as equal, and '' is null, so
    // DECODE(NULL,'','e') gives 'e'; without a default an unmatched DECODE gives NULL.
    // TO_CHAR(5,'00') starts with a blank kept for the sign. TRUNC cuts towards zero, so -2.7
    // becomes -2. Adding 0.99999 of a day means 86399.136 seconds, which is 23:59:59.
    const ScalarCase cases[] = {
        {"SELECT 'a'||NULL||'b' FROM DUAL", "'ab'"},
        {"SELECT '' || '' FROM DUAL", "NULL"},
        {"SELECT 1 || 2 FROM DUAL", "'12'"},
        {"SELECT 'x' || 0.5 FROM DUAL", "'x.5'"},
        {"SELECT 2 + 3 || 'a' FROM DUAL", "'5a'"},
        {"SELECT DECODE(NULL,NULL,'n','z') FROM DUAL", "'n'"},
        {"SELECT DECODE(NULL,'','e') FROM DUAL", "'e'"},
        {"SELECT DECODE(3,1,'um',2,'dois') FROM DUAL", "NULL"},
        {"SELECT DECODE(2,1,'um',2,'dois','outro') FROM DUAL", "'dois'"},
        {"SELECT NVL(NULL, 'v') FROM DUAL", "'v'"},
        {"SELECT NVL('', 0) FROM DUAL", "0"},
        {"SELECT TO_CHAR(5,'00') FROM DUAL", "' 05'"},
        {"SELECT TO_CHAR(5,'09') FROM DUAL", "' 05'"},
        {"SELECT TO_CHAR(12,'00') || ' - ' || 'X' FROM DUAL", "' 12 - X'"},
        {"SELECT 7/2 FROM DUAL", "3.5"},
        {"SELECT 1/4*2 FROM DUAL", "0.5"},
        {"SELECT -7/2 FROM DUAL", "-3.5"},
        {"SELECT UPPER('ção') FROM DUAL", "'ÇÃO'"},
        {"SELECT LOWER('ÁGUA') FROM DUAL", "'água'"},
        {"SELECT SUBSTR('abcdef', 0, 2) FROM DUAL", "'ab'"},
        {"SELECT SUBSTR('abcdef', -2) FROM DUAL", "'ef'"},
        {"SELECT LENGTH('') FROM DUAL", "NULL"},
        {"SELECT ROUND(2.5) FROM DUAL", "3"},
        {"SELECT TRUNC(-2.7) FROM DUAL", "-2"},
        {"SELECT TO_CHAR(TRUNC(TO_DATE('15/12/2026 13:45:10','DD/MM/YYYY HH24:MI:SS'))+0.99999,'DD/MM/YYYY HH24:MI:SS') FROM DUAL",
         "'15/12/2026 23:59:59'"},
        {"SELECT TO_CHAR(TO_DATE('29/02/2024','DD/MM/YYYY'),'DD/MM/YYYY') FROM DUAL", "'29/02/2024'"},
        {"SELECT CASE WHEN '' IS NULL THEN 'nulo' ELSE 'texto' END FROM DUAL", "'nulo'"},
    };
    // EXPECT_EQ lets the loop go on after a mismatch, and the streamed statement tells which case
    // failed.
    for (const ScalarCase& c : cases)
        EXPECT_EQ(show(scalar(QString::fromUtf8(c.sql))), QString::fromUtf8(c.expected)) << c.sql;
}

TEST_F(DialectTest, EmptyTextMatchesNothing)
{
    // All three lots have a name, so an empty result comes from the comparison itself and not from
    // the data.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME = ''")), QStringList());
    // Not even "different from empty": a comparison with null is never true.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME <> ''")), QStringList());
}

TEST_F(DialectTest, DivisionByZeroIsAnError)
{
    try {
        scalar(QStringLiteral("SELECT 1/0 FROM DUAL"));
        // Reached only when the division returns a value. FAIL records the failure and leaves the
        // test; it throws nothing, so the handler below is not involved.
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        // Only the error code at the start is fixed; the wording after it may differ.
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01476"))) << e.message().toStdString();
    }
}

TEST_F(DialectTest, NullsSortLastAscendingAndFirstDescending)
{
    // SQLite by itself treats null as the smallest value and would put it first here, so this
    // order has to be brought about on the way to the engine.
    EXPECT_EQ(column(QStringLiteral("SELECT ID_LOCAL FROM TAVRO_PCP.LOTE ORDER BY ID_LOCAL")),
              (QStringList{"1", "2", "NULL"}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID_LOCAL FROM TAVRO_PCP.LOTE ORDER BY ID_LOCAL DESC")),
              (QStringList{"NULL", "2", "1"}));
    // The sort column belongs to the derived table but not to the outer select list. Lot 12 has
    // the null location and comes first, then lot 11 with location 2 and lot 10 with location 1.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM (SELECT ID, ID_LOCAL FROM TAVRO_PCP.LOTE) ORDER BY ID_LOCAL DESC, ID")),
              (QStringList{"12", "11", "10"}));
}

// The marker on lp.TIPO makes the test for 'A' part of the join condition. Applied after the join
// instead, it would drop lots 11 and 12, whose joined TIPO is then null.
TEST_F(DialectTest, OuterJoinWithConstantConditionKeepsUnmatchedRows)
{
    // Location 2 is of kind 'B', so its lot keeps a null description; the lot
    // without location is kept too.
    const QString sql = QStringLiteral(
        "SELECT l.ID, NVL(lp.DESCRICAO, 'NENHUM') FROM TAVRO_PCP.LOTE l, TAVRO_PCP.LOCAL lp "
        "WHERE l.ID_LOCAL = lp.ID_LOCAL (+) AND lp.TIPO(+) = 'A' ORDER BY l.ID");
    Query q(QStringLiteral("Data_Base"));
    q.sql().setText(sql);
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows.append(q.field(0).asString() + QLatin1Char(':') + q.field(1).asString());
    // Only lot 10 finds a location of kind 'A'; for the other two NVL replaces the null
    // description.
    EXPECT_EQ(rows, (QStringList{"10:SALA 1", "11:NENHUM", "12:NENHUM"}));

    // The same condition without the marker filters rows out, as on the server.
    EXPECT_EQ(column(QStringLiteral("SELECT l.ID FROM TAVRO_PCP.LOTE l, TAVRO_PCP.LOCAL lp "
                                    "WHERE l.ID_LOCAL = lp.ID_LOCAL (+) AND lp.TIPO = 'A'")),
              QStringList{"10"});
}

TEST_F(DialectTest, ParametersAreMatchedWithoutRegardToCase)
{
    Query q(QStringLiteral("Data_Base"));
    // Three spellings of one name must become a single parameter, so one assignment of 2 fills all
    // three places and the sum is 6.
    q.sql().add(QStringLiteral("SELECT :Id + :ID + :id TOTAL FROM DUAL"));
    EXPECT_EQ(q.paramCount(), 1);
    q.paramByName(QStringLiteral("iD")).setAsInteger(2);
    q.open();
    // The column lookup ignores case as well: the alias is TOTAL and is asked for as "total".
    EXPECT_EQ(q.fieldByName(QStringLiteral("total")).asInteger(), 6);
}

TEST_F(DialectTest, EmptyTextBoundIsNull)
{
    // Text bound as a parameter follows the same rule as the literal '': NVL sees a null and
    // returns its second argument.
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT NVL(:x, 'nulo') FROM DUAL"), {{QStringLiteral("x"), Variant::fromString(QString())}})),
              QStringLiteral("'nulo'"));
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT COUNT(*) FROM TAVRO_PCP.LOTE WHERE NOME = :n OR :n IS NULL"),
                          {{QStringLiteral("n"), Variant::fromString(QString())}})),
              QStringLiteral("3"));
}

// Bounds without a time mean midnight. Lot 11, at 00:00 on the 16th, equals the upper bound and is
// included; lot 10 falls inside, and lot 12 of the 14th is outside.
TEST_F(DialectTest, TextComparedWithNumberAndDateColumnsIsConverted)
{
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT NOME FROM TAVRO_PCP.LOTE WHERE ID = :1"), {{QStringLiteral("1"), Variant::fromString(QStringLiteral("11"))}})),
              QStringLiteral("'ALCATRA'"));
    // A date column against texts in the session's date format.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE DATA_PRODUCAO BETWEEN '15/12/2026' AND '16/12/2026' ORDER BY ID")),
              (QStringList{"10", "11"}));
}

TEST_F(DialectTest, TextInsertedIntoDateColumnIsReadWithSessionFormat)
{
    // The session format puts the day first, so this is 1 February and not 2 January. The time in
    // the text must survive too.
    db.exec({"INSERT INTO TAVRO_PCP.LOTE (ID, DATA_PRODUCAO) VALUES (20, '01/02/2027 10:30:00')"});
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT DATA_PRODUCAO FROM TAVRO_PCP.LOTE WHERE ID = 20"))),
              QStringLiteral("2027-02-01 10:30:00"));
    // The same conversion for a bound text instead of a literal: the column's type decides, not
    // the type of the value.
    db.connection().execute(QStringLiteral("INSERT INTO TAVRO_PCP.LOTE (ID, DATA_PRODUCAO) VALUES (:id, :d)"),
                            {{QStringLiteral("id"), Variant::fromInt32(21)}, {QStringLiteral("d"), Variant::fromString(QStringLiteral("03/04/2027"))}});
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT DATA_PRODUCAO FROM TAVRO_PCP.LOTE WHERE ID = 21"))), QStringLiteral("2027-04-03"));
}

TEST_F(DialectTest, PeriodBoundIncludesTheLastSecondOfTheFinalDay)
{
    // Both dates are midnights, as a date picked without a time would be.
    const ParamValues period = {{QStringLiteral("DATA_INICIAL"), Variant::fromDateTime(DateTime::fromDate(2026, 12, 14))},
                                {QStringLiteral("DATA_FINAL"), Variant::fromDateTime(DateTime::fromDate(2026, 12, 15))}};
    // The upper bound becomes 15/12 at 23:59:59, which is exactly the time of lot 10, so lots 12
    // and 10 count and lot 11 does not. A shorter fraction would miss it: 0.9999 of a day ends at
    // 23:59:51.
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT COUNT(1) FROM TAVRO_PCP.LOTE WHERE DATA_PRODUCAO "
                                         "BETWEEN TRUNC(:DATA_INICIAL) AND (TRUNC(:DATA_FINAL)+0.99999)"),
                          period)),
              QStringLiteral("2"));
    // Without the fraction the last day counts only at midnight.
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT COUNT(1) FROM TAVRO_PCP.LOTE WHERE DATA_PRODUCAO "
                                         "BETWEEN TRUNC(:DATA_INICIAL) AND TRUNC(:DATA_FINAL)"),
                          period)),
              QStringLiteral("1"));
}

TEST_F(DialectTest, AnalyticSumsAndRowNumbers)
{
    Query q(QStringLiteral("Data_Base"));
    // The inner SUM works per group and the outer one runs over the grouped rows. PARTITION BY 1
    // is a constant, so all rows share one numbering, whereas the final ORDER BY 1 means the first
    // column.
    q.sql().setText(QStringLiteral(
        "SELECT NVL(ID_LOCAL,0) LOCAL, SUM(PESO) PESO, SUM(SUM(PESO)) OVER() PESO_TOTAL, "
        "row_number() over(PARTITION BY 1 ORDER BY NVL(ID_LOCAL,0) DESC) N "
        "FROM TAVRO_PCP.LOTE GROUP BY NVL(ID_LOCAL,0) ORDER BY 1"));
    q.open();
    QStringList rows;
    for (; !q.eof(); q.next())
        rows.append(QStringList{show(q.field(0).value()), show(q.field(1).value()), show(q.field(2).value()),
                                show(q.field(3).value())}
                        .join(QLatin1Char('|')));
    // The total on every row is 3.25 + 12.5 + 7 = 22.75. The numbering runs by descending
    // location, so location 2 gets 1 and the null location, turned into 0, gets 3.
    EXPECT_EQ(rows, (QStringList{"0|3.25|22.75|3", "1|12.5|22.75|2", "2|7|22.75|1"}));
}

TEST_F(DialectTest, ResultColumnsAreNamedAsOracleNamesThem)
{
    Query q(QStringLiteral("Data_Base"));
    // Unquoted names come back in upper case and without their table alias, an expression without
    // an alias is named by its text, and a quoted alias keeps its case.
    q.sql().setText(QStringLiteral("SELECT id, l.nome, COUNT(1), peso total, 1+1 \"Soma\", user \"USER\" "
                                   "FROM tavro_pcp.lote l GROUP BY id, l.nome, peso"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NOME", "COUNT(1)", "TOTAL", "Soma", "USER"}));
    Query star(QStringLiteral("Data_Base"));
    // The star takes its names from the inner select, where they are written in lower case but
    // still reported in upper case.
    star.sql().setText(QStringLiteral("select * from (select id, nome from tavro_pcp.lote)"));
    star.open();
    EXPECT_EQ(star.fieldNames(), (QStringList{"ID", "NOME"}));
}

TEST_F(DialectTest, QuotedNameThatIsNoColumnIsAnError)
{
    // Never read as a string constant, so a bad ordering column fails.
    EXPECT_THROW(scalar(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE ORDER BY \"NAO_EXISTE\"")), DatabaseError);
    // An unquoted unknown name must give the server's code for an invalid identifier.
    try {
        scalar(QStringLiteral("SELECT NAO_EXISTE FROM TAVRO_PCP.LOTE"));
        FAIL();
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-00904"))) << e.message().toStdString();
    }
    try {
        scalar(QStringLiteral("SELECT * FROM TAVRO_PCP.NADA"));
        FAIL();
    } catch (const DatabaseError& e) {
        // This message carries no name from the statement, so it can be compared whole.
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }
}

TEST_F(DialectTest, LikeIsCaseSensitive)
{
    // SQLite's own LIKE ignores case for ASCII letters and would find PICANHA here.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME LIKE 'pic%'")), QStringList());
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME LIKE 'PIC%'")), QStringList{"10"});
}

TEST_F(DialectTest, SysdateFollowsTheSessionClockAndUserIsUpperCase)
{
    // The offset applies to this session's clock only in what SYSDATE returns; the local time read
    // below is not shifted.
    db.connection().setClockOffsetDays(2.0);
    const double server = scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDouble();
    const double local = DateTime::currentDateTime().days();
    // Both values count days, so the tolerance is one minute, enough for the time that passes
    // between the two readings.
    EXPECT_NEAR(server - local, 2.0, 1.0 / 24 / 60);
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT USER FROM DUAL"))), QStringLiteral("'TESTER'"));
}

TEST_F(DialectTest, StoredRoutinesBlocksAndDeleteWithoutFrom)
{
    // The registry is not reached through the fixture's database. The routines therefore receive
    // the calling connection as an argument.
    auto& registry = RoutineRegistry::instance();
    registry.addFunction(QStringLiteral("TAVRO.PKG_TESTE.DOBRO"),
                         [](EmbeddedConnection&, const std::vector<Variant>& args) { return Variant::fromDouble(args.at(0).toDouble() * 2); });
    // Reads what SET_VALOR stored under the same key in the connection's package state, or null if
    // nothing was stored yet. The two routines must agree on that key.
    registry.addFunction(QStringLiteral("TAVRO.PKG_TESTE.GET_VALOR"), [](EmbeddedConnection& c, const std::vector<Variant>&) {
        return c.packageState().value(QStringLiteral("TAVRO.PKG_TESTE.VALOR"), Variant::null());
    });
    registry.addProcedure(QStringLiteral("TAVRO.PKG_TESTE.SET_VALOR"), [](EmbeddedConnection& c, const std::vector<Variant>& args) {
        c.packageState().insert(QStringLiteral("TAVRO.PKG_TESTE.VALOR"), args.at(0));
        return Variant();
    });

    // The routine is registered in upper case and called in lower case, and ":1" is bound by the
    // name "1": 21 doubled is 42.
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT tavro.pkg_teste.dobro(:1) FROM dual"), {{QStringLiteral("1"), Variant::fromDouble(21)}})),
              QStringLiteral("42"));
    // The value 7 must outlast this block, because the next select reads it back through
    // GET_VALOR.
    db.connection().execute(QStringLiteral("BEGIN TAVRO.PKG_TESTE.SET_VALOR(:empresa); END;"),
                            {{QStringLiteral("empresa"), Variant::fromDouble(7)}});
    // Called without parentheses, as a package function may be.
    EXPECT_EQ(show(scalar(QStringLiteral("select TAVRO.PKG_TESTE.Get_Valor EMPRESA from dual"))), QStringLiteral("7"));

    // The irregular spacing, with no blank before END, is part of the test, as is DELETE without
    // FROM. Only lot 12 has a null location, so lots 10 and 11 remain.
    db.connection().execute(QStringLiteral("BEGIN  TAVRO.PKG_TESTE.SET_VALOR(1);  DELETE TAVRO_PCP.LOTE WHERE ID_LOCAL IS NULL;END;"), {});
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE ORDER BY ID")), (QStringList{"10", "11"}));
}

TEST_F(DialectTest, FailingBlockLeavesNothingBehind)
{
    // The DELETE succeeds and empties the table before the INSERT fails on an unknown table, so
    // finding three lots afterwards shows that the first statement was undone.
    EXPECT_THROW(db.connection().execute(QStringLiteral("BEGIN DELETE TAVRO_PCP.LOTE; INSERT INTO TAVRO_PCP.NADA VALUES (1); END;"), {}),
                 DatabaseError);
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT COUNT(*) FROM TAVRO_PCP.LOTE"))), QStringLiteral("3"));
}

// Each statement commits on its own (the session's AUTOCOMMIT), so inside a
// block ROLLBACK undoes the block's work so far and COMMIT keeps it even when
// a later statement fails.
TEST_F(DialectTest, CommitAndRollbackInsideBlocks)
{
    // In the third case row 3 is committed, row 4 is undone when the last INSERT fails, and the
    // block still throws, leaving 1,2,3. In the fourth, ROLLBACK finds nothing left to undo after
    // COMMIT.
    const struct {
        const char* block;
        bool fails;
        const char* ids;
    } cases[] = {
        {"BEGIN INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL) VALUES (3); ROLLBACK; END;", false, "1,2"},
        {"BEGIN INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL) VALUES (3); ROLLBACK; "
         "INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL) VALUES (4); END;", false, "1,2,4"},
        {"BEGIN INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL) VALUES (3); COMMIT; "
         "INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL) VALUES (4); INSERT INTO TAVRO_PCP.NADA VALUES (1); END;", true, "1,2,3"},
        {"BEGIN INSERT INTO TAVRO_PCP.LOCAL (ID_LOCAL) VALUES (3); COMMIT; ROLLBACK; END;", false, "1,2,3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.block);
        // Earlier cases leave row 3 or 4 behind, and inserting the same key again would violate
        // the primary key.
        db.exec({"DELETE FROM TAVRO_PCP.LOCAL WHERE ID_LOCAL > 2"});
        if (c.fails)
            EXPECT_THROW(db.connection().execute(QString::fromUtf8(c.block), {}), DatabaseError);
        else
            db.connection().execute(QString::fromUtf8(c.block), {});
        EXPECT_EQ(column(QStringLiteral("SELECT ID_LOCAL FROM TAVRO_PCP.LOCAL ORDER BY ID_LOCAL")).join(u','),
                  QString::fromUtf8(c.ids));
        // Whether the block ended normally, by its own COMMIT or ROLLBACK, or in an error, no
        // transaction may stay open.
        EXPECT_FALSE(db.connection().inTransaction());
    }
}

} // namespace

// Statements an attacker or a slip of the keyboard sends: each ends in the
// error the server gives, never a crash, a runaway result or a quiet value.
TEST_F(DialectTest, OutOfRangeAndForeignCallsRaiseOracleErrors)
{
    // The parentheses are balanced and the syntax is valid, so only the depth of 7000 levels can
    // be refused; ten levels are accepted further down.
    const QString deep = QString(7000, QLatin1Char('(')) + QLatin1Char('1') + QString(7000, QLatin1Char(')'));
    QString chain = QStringLiteral("1");
    // The text has no nesting, but addition groups from the left, so the expression tree becomes
    // about as deep as the chain is long.
    for (int i = 0; i < 20000; ++i)
        chain += QStringLiteral("+1");
    QString derived = QStringLiteral("SELECT 1 X FROM DUAL");
    // Each pass wraps the previous statement in another select, which gives 5000 nested derived
    // tables.
    for (int i = 0; i < 5000; ++i)
        derived = QStringLiteral("SELECT X FROM (") + derived + QLatin1Char(')');
    // SQLite's own functions must be unknown names here. For text the limit is 4000 characters:
    // REPLACE would double 4000 to 8000. A month after 15/12/9999 leaves the last valid year. The
    // sum of two 1e308 exceeds the largest double, about 1.8e308.
    const struct {
        QString sql;
        const char* error;
    } cases[] = {
        {QStringLiteral("SELECT ora_call() FROM DUAL"), "ORA-00904"},
        {QStringLiteral("SELECT ora_concat('a', 'b') FROM DUAL"), "ORA-00904"},
        {QStringLiteral("SELECT printf('%s', 'x') FROM DUAL"), "ORA-00904"},
        {QStringLiteral("SELECT randomblob(10) FROM DUAL"), "ORA-00904"},
        {QStringLiteral("SELECT sqlite_version() FROM DUAL"), "ORA-00904"},
        {QStringLiteral("SELECT \"upper\"('a') FROM DUAL"), "ORA-00904"},
        {QStringLiteral("SELECT ") + deep + QStringLiteral(" FROM DUAL"), "ORA-03001"},
        {QStringLiteral("SELECT ") + chain + QStringLiteral(" FROM DUAL"), "ORA-03001"},
        {QStringLiteral("SELECT ") + QStringLiteral("- ").repeated(5000) + QStringLiteral("1 FROM DUAL"), "ORA-03001"},
        {derived, "ORA-03001"},
        {QStringLiteral("SELECT LPAD('x', 1000000000) FROM DUAL"), "ORA-01489"},
        {QStringLiteral("SELECT RPAD('x', 4001, 'y') FROM DUAL"), "ORA-01489"},
        {QStringLiteral("SELECT REPLACE(RPAD('a', 4000, 'a'), 'a', 'bb') FROM DUAL"), "ORA-01489"},
        {QStringLiteral("SELECT RPAD('a', 4000, 'a') || 'b' FROM DUAL"), "ORA-01489"},
        {QStringLiteral("SELECT ADD_MONTHS(SYSDATE, 1e15) FROM DUAL"), "ORA-01841"},
        {QStringLiteral("SELECT ADD_MONTHS(TO_DATE('15/12/9999','DD/MM/YYYY'), 1) FROM DUAL"), "ORA-01841"},
        {QStringLiteral("SELECT SYSDATE - 1e300 FROM DUAL"), "ORA-01841"},
        {QStringLiteral("SELECT SYSDATE + 3000000 FROM DUAL"), "ORA-01841"},
        {QStringLiteral("SELECT 1e400 FROM DUAL"), "ORA-01426"},
        {QStringLiteral("SELECT SUM(X) FROM (SELECT 1e308 X FROM DUAL UNION ALL SELECT 1e308 FROM DUAL)"), "ORA-01426"},
        {QStringLiteral("SELECT SUM(X) FROM (SELECT 'a' X FROM DUAL)"), "ORA-01722"},
        {QStringLiteral("SELECT SUM(NOME) FROM TAVRO_PCP.LOTE"), "ORA-01722"},
        {QStringLiteral("SELECT SYSDATE + 'x' FROM DUAL"), "ORA-01722"},
        {QStringLiteral("SELECT PESO * NOME FROM TAVRO_PCP.LOTE"), "ORA-01722"},
    };
    for (const auto& c : cases) {
        try {
            const Variant v = scalar(c.sql);
            // The generated statements are thousands of characters long, so only the start is
            // printed. ADD_FAILURE, unlike FAIL, lets the remaining cases run.
            ADD_FAILURE() << "no error for " << c.sql.left(120).toStdString() << ": " << show(v).toStdString();
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QLatin1String(c.error)))
                << c.sql.left(120).toStdString() << " gave " << e.message().toStdString();
        }
    }
    // What stays allowed: text that is a number, the longest text, the last day.
    const ScalarCase fine[] = {
        {"SELECT SYSDATE + '1' - SYSDATE FROM DUAL", "1"},
        {"SELECT SUM(X) FROM (SELECT '2' X FROM DUAL UNION ALL SELECT 3 FROM DUAL)", "5"},
        {"SELECT LENGTH(RPAD('x', 4000, 'y')) FROM DUAL", "4000"},
        {"SELECT ADD_MONTHS(TO_DATE('15/11/9999','DD/MM/YYYY'), 1) FROM DUAL", "9999-12-15"},
        {"SELECT COALESCE(NULL, 2) FROM DUAL", "2"},
        {"SELECT ((((((((((1)))))))))) FROM DUAL", "1"},
    };
    // For the first case to give exactly 1, both uses of SYSDATE in one statement must return the
    // same moment.
    for (const ScalarCase& c : fine)
        EXPECT_EQ(show(scalar(QString::fromUtf8(c.sql))), QString::fromUtf8(c.expected)) << c.sql;
}

// A table lookup that fails (a lock held for a moment, here an interrupted
// step): that statement fails, and the same statement afterwards still
// knows the column is a date.
TEST_F(DialectTest, FailedLookupIsAnErrorAndNotRemembered)
{
    sqlite3* handle = db.connection().handle();
    db.exec({"CREATE TABLE TAVRO_PCP.NOVA (ID NUMBER(10), DIA DATE)",
             "INSERT INTO TAVRO_PCP.NOVA VALUES (1, TO_DATE('15/12/2026','DD/MM/YYYY'))"});
    // The text can be compared as a date only if DIA is known to be a date column, so this
    // statement depends on the table lookup.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM TAVRO_PCP.NOVA N WHERE N.DIA > '01/01/2000'");
    // SQLite calls the handler after every virtual machine instruction, and a nonzero return
    // interrupts the running step. Any query on this handle therefore fails, the lookup included.
    sqlite3_progress_handler(handle, 1, [](void*) { return 1; }, nullptr);
    EXPECT_THROW(scalar(sql), DatabaseError);
    // Must be removed before the statement is repeated, or the second run would be interrupted as
    // well.
    sqlite3_progress_handler(handle, 0, nullptr, nullptr);
    // The count is 1 only if the comparison is made between dates, with 15/12/2026 after
    // 01/01/2000; a remembered failure of the lookup would show here.
    EXPECT_EQ(show(scalar(sql)), QStringLiteral("1"));
}
