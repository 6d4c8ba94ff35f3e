// The Oracle constructs the module's statements rely on, run end to end on
// the embedded engine through Query: each case is what an Oracle server gives.

#include "TestDatabase.h"
#include "tests/common/QtPrinters.h"

#include "platform/db/sqlite/RoutineRegistry.h"
#include "platform/types/Errors.h"

#include <QDate>

using namespace tavro::db;
using tavro::db::sqlite::EmbeddedConnection;
using tavro::db::sqlite::RoutineRegistry;

namespace {

// A neutral text of a value: NULL, 'text', numbers with up to 15 digits,
// dates as yyyy-MM-dd[ HH:mm:ss].
QString show(const Variant& v)
{
    if (v.isEmptyOrNull())
        return QStringLiteral("NULL");
    if (v.isString())
        return QLatin1Char('\'') + v.toString() + QLatin1Char('\'');
    if (v.isDateTime()) {
        const DateTime d = v.toDateTime();
        return d.date().toString(Qt::ISODate) + (d.hasTime() ? QLatin1Char(' ') + d.time().toString(QStringLiteral("HH:mm:ss")) : QString());
    }
    return QString::number(v.toDouble(), 'g', 15);
}

class DialectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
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

    Variant scalar(const QString& sql, const ParamValues& params = {})
    {
        Query q(QStringLiteral("Data_Base"));
        q.sql().setText(sql);
        for (const ParamValue& p : params)
            q.paramByName(p.name).setValue(p.value);
        q.open();
        EXPECT_FALSE(q.eof()) << sql.toStdString();
        return q.eof() ? Variant() : q.field(0).value();
    }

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

    TestDatabase db;
};

struct ScalarCase {
    const char* sql;
    const char* expected;
};

TEST_F(DialectTest, ExpressionsGiveOracleResults)
{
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
    for (const ScalarCase& c : cases)
        EXPECT_EQ(show(scalar(QString::fromUtf8(c.sql))), QString::fromUtf8(c.expected)) << c.sql;
}

TEST_F(DialectTest, EmptyTextMatchesNothing)
{
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME = ''")), QStringList());
    // Not even "different from empty": a comparison with null is never true.
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME <> ''")), QStringList());
}

TEST_F(DialectTest, DivisionByZeroIsAnError)
{
    try {
        scalar(QStringLiteral("SELECT 1/0 FROM DUAL"));
        FAIL() << "no error";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QLatin1String("ORA-01476"))) << e.message().toStdString();
    }
}

TEST_F(DialectTest, NullsSortLastAscendingAndFirstDescending)
{
    EXPECT_EQ(column(QStringLiteral("SELECT ID_LOCAL FROM TAVRO_PCP.LOTE ORDER BY ID_LOCAL")),
              (QStringList{"1", "2", "NULL"}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID_LOCAL FROM TAVRO_PCP.LOTE ORDER BY ID_LOCAL DESC")),
              (QStringList{"NULL", "2", "1"}));
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM (SELECT ID, ID_LOCAL FROM TAVRO_PCP.LOTE) ORDER BY ID_LOCAL DESC, ID")),
              (QStringList{"12", "11", "10"}));
}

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
    EXPECT_EQ(rows, (QStringList{"10:SALA 1", "11:NENHUM", "12:NENHUM"}));

    // The same condition without the marker filters rows out, as on the server.
    EXPECT_EQ(column(QStringLiteral("SELECT l.ID FROM TAVRO_PCP.LOTE l, TAVRO_PCP.LOCAL lp "
                                    "WHERE l.ID_LOCAL = lp.ID_LOCAL (+) AND lp.TIPO = 'A'")),
              QStringList{"10"});
}

TEST_F(DialectTest, ParametersAreMatchedWithoutRegardToCase)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("SELECT :Id + :ID + :id TOTAL FROM DUAL"));
    EXPECT_EQ(q.paramCount(), 1);
    q.paramByName(QStringLiteral("iD")).setAsInteger(2);
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("total")).asInteger(), 6);
}

TEST_F(DialectTest, EmptyTextBoundIsNull)
{
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT NVL(:x, 'nulo') FROM DUAL"), {{QStringLiteral("x"), Variant::fromString(QString())}})),
              QStringLiteral("'nulo'"));
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT COUNT(*) FROM TAVRO_PCP.LOTE WHERE NOME = :n OR :n IS NULL"),
                          {{QStringLiteral("n"), Variant::fromString(QString())}})),
              QStringLiteral("3"));
}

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
    db.exec({"INSERT INTO TAVRO_PCP.LOTE (ID, DATA_PRODUCAO) VALUES (20, '01/02/2027 10:30:00')"});
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT DATA_PRODUCAO FROM TAVRO_PCP.LOTE WHERE ID = 20"))),
              QStringLiteral("2027-02-01 10:30:00"));
    db.connection().execute(QStringLiteral("INSERT INTO TAVRO_PCP.LOTE (ID, DATA_PRODUCAO) VALUES (:id, :d)"),
                            {{QStringLiteral("id"), Variant::fromInt32(21)}, {QStringLiteral("d"), Variant::fromString(QStringLiteral("03/04/2027"))}});
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT DATA_PRODUCAO FROM TAVRO_PCP.LOTE WHERE ID = 21"))), QStringLiteral("2027-04-03"));
}

TEST_F(DialectTest, PeriodBoundIncludesTheLastSecondOfTheFinalDay)
{
    const ParamValues period = {{QStringLiteral("DATA_INICIAL"), Variant::fromDateTime(DateTime::fromDate(2026, 12, 14))},
                                {QStringLiteral("DATA_FINAL"), Variant::fromDateTime(DateTime::fromDate(2026, 12, 15))}};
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
    EXPECT_EQ(rows, (QStringList{"0|3.25|22.75|3", "1|12.5|22.75|2", "2|7|22.75|1"}));
}

TEST_F(DialectTest, ResultColumnsAreNamedAsOracleNamesThem)
{
    Query q(QStringLiteral("Data_Base"));
    q.sql().setText(QStringLiteral("SELECT id, l.nome, COUNT(1), peso total, 1+1 \"Soma\", user \"USER\" "
                                   "FROM tavro_pcp.lote l GROUP BY id, l.nome, peso"));
    q.open();
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "NOME", "COUNT(1)", "TOTAL", "Soma", "USER"}));
    Query star(QStringLiteral("Data_Base"));
    star.sql().setText(QStringLiteral("select * from (select id, nome from tavro_pcp.lote)"));
    star.open();
    EXPECT_EQ(star.fieldNames(), (QStringList{"ID", "NOME"}));
}

TEST_F(DialectTest, QuotedNameThatIsNoColumnIsAnError)
{
    // Never read as a string constant, so a bad ordering column fails.
    EXPECT_THROW(scalar(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE ORDER BY \"NAO_EXISTE\"")), DatabaseError);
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
        EXPECT_EQ(e.message(), QStringLiteral("ORA-00942: table or view does not exist"));
    }
}

TEST_F(DialectTest, LikeIsCaseSensitive)
{
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME LIKE 'pic%'")), QStringList());
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE WHERE NOME LIKE 'PIC%'")), QStringList{"10"});
}

TEST_F(DialectTest, SysdateFollowsTheSessionClockAndUserIsUpperCase)
{
    db.connection().setClockOffsetDays(2.0);
    const double server = scalar(QStringLiteral("SELECT SYSDATE FROM DUAL")).toDouble();
    const double local = DateTime::currentDateTime().days();
    EXPECT_NEAR(server - local, 2.0, 1.0 / 24 / 60);
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT USER FROM DUAL"))), QStringLiteral("'TESTER'"));
}

TEST_F(DialectTest, StoredRoutinesBlocksAndDeleteWithoutFrom)
{
    auto& registry = RoutineRegistry::instance();
    registry.addFunction(QStringLiteral("TAVRO.PKG_TESTE.DOBRO"),
                         [](EmbeddedConnection&, const std::vector<Variant>& args) { return Variant::fromDouble(args.at(0).toDouble() * 2); });
    registry.addFunction(QStringLiteral("TAVRO.PKG_TESTE.GET_VALOR"), [](EmbeddedConnection& c, const std::vector<Variant>&) {
        return c.packageState().value(QStringLiteral("TAVRO.PKG_TESTE.VALOR"), Variant::null());
    });
    registry.addProcedure(QStringLiteral("TAVRO.PKG_TESTE.SET_VALOR"), [](EmbeddedConnection& c, const std::vector<Variant>& args) {
        c.packageState().insert(QStringLiteral("TAVRO.PKG_TESTE.VALOR"), args.at(0));
        return Variant();
    });

    EXPECT_EQ(show(scalar(QStringLiteral("SELECT tavro.pkg_teste.dobro(:1) FROM dual"), {{QStringLiteral("1"), Variant::fromDouble(21)}})),
              QStringLiteral("42"));
    db.connection().execute(QStringLiteral("BEGIN TAVRO.PKG_TESTE.SET_VALOR(:empresa); END;"),
                            {{QStringLiteral("empresa"), Variant::fromDouble(7)}});
    // Called without parentheses, as a package function may be.
    EXPECT_EQ(show(scalar(QStringLiteral("select TAVRO.PKG_TESTE.Get_Valor EMPRESA from dual"))), QStringLiteral("7"));

    db.connection().execute(QStringLiteral("BEGIN  TAVRO.PKG_TESTE.SET_VALOR(1);  DELETE TAVRO_PCP.LOTE WHERE ID_LOCAL IS NULL;END;"), {});
    EXPECT_EQ(column(QStringLiteral("SELECT ID FROM TAVRO_PCP.LOTE ORDER BY ID")), (QStringList{"10", "11"}));
}

TEST_F(DialectTest, FailingBlockLeavesNothingBehind)
{
    EXPECT_THROW(db.connection().execute(QStringLiteral("BEGIN DELETE TAVRO_PCP.LOTE; INSERT INTO TAVRO_PCP.NADA VALUES (1); END;"), {}),
                 DatabaseError);
    EXPECT_EQ(show(scalar(QStringLiteral("SELECT COUNT(*) FROM TAVRO_PCP.LOTE"))), QStringLiteral("3"));
}

} // namespace
