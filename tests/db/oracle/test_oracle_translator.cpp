#include "platform/db/oracle/OracleTranslator.h"
#include "platform/db/sqlite/SqliteDialect.h"
#include "tests/common/QtPrinters.h"

#include "platform/types/Errors.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

using namespace tavro::db::oracle;
using tavro::db::sqlite::translateOracle;
using tavro::db::DatabaseError;

namespace {

const QStringList kSchemas = {"TAVRO", "TAVRO_FIS", "TAVRO_PCP", "TAVRO_PEC", "TAVRO_VEN", "TAVRO_MAT"};
const QStringList kRoutines = {
    "TAVRO.SET_NLS_PARAMETERS",
    "TAVRO.PERMISSAO_EMPRESA",
    "TAVRO.PKG_TAVRO.GET_EMPRESA",
    "TAVRO.PKG_TAVRO.SET_EMPRESA",
    "TAVRO.PKG_ERRO.MENSAGEM_ERRO",
    "TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA",
    "TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA",
};

// A small dictionary: a few tables with known column classes.
class FakeSchema : public SchemaLookup {
public:
    FakeSchema()
    {
        add("T", {{"A", ColumnClass::Number}, {"B", ColumnClass::Text}, {"D", ColumnClass::Date}});
        add("U", {{"C", ColumnClass::Number}, {"E", ColumnClass::Text}});
        add("TAVRO.CLAUSULA_IN", {{"CHAVE", ColumnClass::Number}, {"NUMERO", ColumnClass::Number},
                                     {"DATA", ColumnClass::Date}, {"CARACTER", ColumnClass::Text}});
        add("TAVRO_PCP.LOTE_ENTRADA", {{"ID_LOTE_ENTRADA", ColumnClass::Number},
                                          {"ID_LOCAL_PRODUCAO", ColumnClass::Number},
                                          {"DATA_PRODUCAO", ColumnClass::Date}, {"PESO", ColumnClass::Number}});
        add("TAVRO_PCP.LOCAL_PRODUCAO", {{"ID_LOCAL_PRODUCAO", ColumnClass::Number},
                                            {"DESCRICAO", ColumnClass::Text}});
    }

    ColumnClass columnClass(const QString& table, const QString& column) const override
    {
        return m_columns.value(table + u'|' + column, ColumnClass::Unknown);
    }
    bool isRoutine(const QString& name) const override { return kRoutines.contains(name); }
    bool isSchema(const QString& name) const override { return kSchemas.contains(name); }

private:
    void add(const QString& table, std::initializer_list<std::pair<const char*, ColumnClass>> columns)
    {
        for (const auto& [name, kind] : columns)
            m_columns.insert(table + u'|' + QString::fromLatin1(name), kind);
    }
    QHash<QString, ColumnClass> m_columns;
};

const FakeSchema& fakeSchema()
{
    static const FakeSchema schema;
    return schema;
}

// The SQLite text of a statement that translates into one SQL step.
QString sqlOf(const char* oracle)
{
    const Translation t = translateOracle(QString::fromUtf8(oracle), fakeSchema());
    if (t.steps.size() != 1 || t.steps.front().kind != TranslatedStep::Kind::Sql)
        return QStringLiteral("<not one SQL step>");
    return t.steps.front().sql;
}

QString errorOf(const char* oracle)
{
    try {
        translateOracle(QString::fromUtf8(oracle), fakeSchema());
    } catch (const DatabaseError& error) {
        return error.message();
    }
    return QStringLiteral("<no error>");
}

struct Case {
    const char* oracle;
    const char* sqlite;
};

void expectTranslations(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(sqlOf(c.oracle).toStdString(), c.sqlite) << c.oracle;
}

void expectErrors(std::initializer_list<Case> cases)
{
    for (const Case& c : cases)
        EXPECT_EQ(errorOf(c.oracle), QString::fromUtf8(c.sqlite)) << c.oracle;
}

TEST(OracleTranslator, SchemaNamesDualAndRoutines)
{
    expectTranslations({
        {"SELECT L.PESO FROM TAVRO_PCP.LOTE_ENTRADA L",
         R"~(SELECT L.PESO AS "PESO" FROM "TAVRO_PCP.LOTE_ENTRADA" L)~"},
        {"select tavro_pcp.lote_entrada.peso from tavro_pcp.lote_entrada",
         R"~(SELECT "TAVRO_PCP.LOTE_ENTRADA".PESO AS "PESO" FROM "TAVRO_PCP.LOTE_ENTRADA")~"},
        {"select lote_entrada.peso from tavro_pcp.lote_entrada",
         R"~(SELECT "TAVRO_PCP.LOTE_ENTRADA".PESO AS "PESO" FROM "TAVRO_PCP.LOTE_ENTRADA")~"},
        {"SELECT * FROM DUAL", "SELECT * FROM ora_dual DUAL"},
        {"select d.dummy from dual d", R"~(SELECT D.DUMMY AS "DUMMY" FROM ora_dual D)~"},
        {"select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual",
         R"~(SELECT ora_call('TAVRO.PKG_TAVRO.GET_EMPRESA') AS "EMPRESA" FROM ora_dual DUAL)~"},
        {"select tavro.pkg_erro.mensagem_erro(:1) from dual",
         R"~(SELECT ora_call('TAVRO.PKG_ERRO.MENSAGEM_ERRO', ?1) AS "TAVRO.PKG_ERRO.MENSAGEM_ERRO(:1)" FROM ora_dual DUAL)~"},
        {"SELECT E.NOME FROM TAVRO_FIS.EMPRESA E WHERE TAVRO.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1",
         R"~(SELECT E.NOME AS "NOME" FROM "TAVRO_FIS.EMPRESA" E WHERE ora_call('TAVRO.PERMISSAO_EMPRESA', E.CODIGO_EMPRESA) = 1)~"},
        {"select t.\"Diferença\", \"Valor\", \"x y\" from t",
         R"~(SELECT T."Diferença" AS "Diferença", Valor AS "Valor", "x y" AS "x y" FROM T)~"},
        {"select v.a from (select a from t) v, u",
         R"~(SELECT V.A AS "A" FROM (SELECT A AS "A" FROM T) V, U)~"},
        {"with v as (select a from t) select v.a from v",
         R"~(WITH V AS (SELECT A AS "A" FROM T) SELECT V.A AS "A" FROM V)~"},
    });
    expectErrors({
        {"select a from outro.tabela", "ORA-00942: table or view does not exist"},
        {"select tavro.nao_existe(1) from dual", R"~(ORA-00904: "TAVRO"."NAO_EXISTE": invalid identifier)~"},
        {"select a from tavro.t@remoto", "ORA-03001: unimplemented feature"},
        {"select \"\" from t", "ORA-01741: illegal zero-length identifier"},
    });
}

TEST(OracleTranslator, ResultColumnsAreNamedAsOracleNamesThem)
{
    expectTranslations({
        {"select a, t.b, a x, b as y, a \"Mixed\", a as \"USER\" from t",
         R"~(SELECT A AS "A", T.B AS "B", A AS "X", B AS "Y", A AS "Mixed", A AS "USER" FROM T)~"},
        {"select count( 1 ), nvl( t.b , 'a b' ), a+1 /* c */ from t",
         R"~(SELECT COUNT(1) AS "COUNT(1)", ifnull(T.B, 'a b') AS "NVL(T.B,'a b')", ora_calc('$1 #1 +', A) AS "A+1" FROM T)~"},
        {"select *, t.* from t", "SELECT *, T.* FROM T"},
        {"select case when a = 1 then 'x' end from t",
         R"~(SELECT CASE WHEN A = 1 THEN 'x' END AS "CASEWHENA=1THEN'x'END" FROM T)~"},
        {"select sysdate, user, rowid, t.rowid from t",
         R"~(SELECT ora_sysdate() AS "SYSDATE", ora_user() AS "USER", rowid AS "ROWID", T.rowid AS "ROWID" FROM T)~"},
        {"select user \"USER\" from dual",
         R"~(SELECT ora_user() AS "USER" FROM ora_dual DUAL)~"},
        {"SELECT SYSDATE \"Data\" FROM DUAL",
         R"~(SELECT ora_sysdate() AS "Data" FROM ora_dual DUAL)~"},
        {"select u.e from tavro_pcp.usuario_linha_producao u where u.usuario = user",
         R"~(SELECT U.E AS "E" FROM "TAVRO_PCP.USUARIO_LINHA_PRODUCAO" U WHERE U.USUARIO = ora_user())~"},
    });
}

TEST(OracleTranslator, ConcatenationDivisionAndPrecedence)
{
    expectTranslations({
        {"select a || b || c x from t", R"~(SELECT ora_concat(A, B, C) AS "X" FROM T)~"},
        {"select a + b || c x from t", R"~(SELECT ora_concat(ora_calc('$1 $2 +', A, ora_implicit_number(B)), C) AS "X" FROM T)~"},
        {"select a || b + c x from t", R"~(SELECT ora_calc('$1 $2 +', ora_implicit_number(ora_concat(A, B)), C) AS "X" FROM T)~"},
        {"select a || b * c x from t", R"~(SELECT ora_concat(A, ora_calc('$1 $2 *', ora_implicit_number(B), C)) AS "X" FROM T)~"},
        {"select a || (b || c) x from t", R"~(SELECT ora_concat(A, (ora_concat(B, C))) AS "X" FROM T)~"},
        {"select a / b x from t", R"~(SELECT ora_calc('$1 $2 /', A, ora_implicit_number(B)) AS "X" FROM T)~"},
        {"select a * b / c x from t", R"~(SELECT ora_calc('$1 $2 * $3 /', A, ora_implicit_number(B), C) AS "X" FROM T)~"},
        {"select a / b * c x from t", R"~(SELECT ora_calc('$1 $2 / $3 *', A, ora_implicit_number(B), C) AS "X" FROM T)~"},
        {"select a / b / c x from t", R"~(SELECT ora_calc('$1 $2 / $3 /', A, ora_implicit_number(B), C) AS "X" FROM T)~"},
        {"select a + b / c - d x from t", R"~(SELECT ora_calc('$1 $2 $3 / +', A, ora_implicit_number(B), C) - D AS "X" FROM T)~"},
        {"select -a / b x from t", R"~(SELECT ora_calc('$1 ~ $2 /', A, ora_implicit_number(B)) AS "X" FROM T)~"},
        {"select a / -b x from t", R"~(SELECT ora_calc('$1 $2 ~ /', A, ora_implicit_number(B)) AS "X" FROM T)~"},
        {"select (a + b) / c x from t", R"~(SELECT ora_calc('$1 $2 + $3 /', A, ora_implicit_number(B), C) AS "X" FROM T)~"},
        {"select a / b || c x from t", R"~(SELECT ora_concat(ora_calc('$1 $2 /', A, ora_implicit_number(B)), C) AS "X" FROM T)~"},
        {"select - -a x, a - -1 y from t", R"~(SELECT - -A AS "X", ora_calc('$1 #1 ~ -', A) AS "Y" FROM T)~"},
    });
}

TEST(OracleTranslator, NvlDecodeAndEmptyText)
{
    expectTranslations({
        {"select nvl(a, 0) x from t", R"~(SELECT ifnull(A, 0) AS "X" FROM T)~"},
        {"select decode(a, 1, 'um') x from t", R"~(SELECT CASE WHEN (A) IS (1) THEN ('um') END AS "X" FROM T)~"},
        {"select decode(a, 1, 'um', 2, 'dois', 'outro') x from t",
         R"~(SELECT CASE WHEN (A) IS (1) THEN ('um') WHEN (A) IS (2) THEN ('dois') ELSE ('outro') END AS "X" FROM T)~"},
        {"select decode(b, null, 'nulo', '', 'vazio') x from t",
         R"~(SELECT CASE WHEN (B) IS (NULL) THEN ('nulo') WHEN (B) IS (NULL) THEN ('vazio') END AS "X" FROM T)~"},
        {"select nvl2(b, 1, 2) x from t", R"~(SELECT CASE WHEN (B) IS NOT NULL THEN (1) ELSE (2) END AS "X" FROM T)~"},
        {"select '' from t where b = '' or b <> '' || 'x'",
         R"~(SELECT NULL AS "''" FROM T WHERE B = NULL OR B <> ora_concat(NULL, 'x'))~"},
        {"insert into t (b) values ('')", "INSERT INTO T (B) VALUES (NULL)"},
    });
    expectErrors({
        {"select nvl(a) from t", "ORA-00938: not enough arguments for function"},
        {"select nvl(a, b, c) from t", "ORA-00939: too many arguments for function"},
        {"select decode(a, 1) from t", "ORA-00938: not enough arguments for function"},
    });
}

TEST(OracleTranslator, BindVariablesAreNumberedByFirstOccurrence)
{
    const Translation t = translateOracle(
        QStringLiteral("select :a, :A x, :1 y, :Id_Local z from t where b = :b and a = :ID_LOCAL"), fakeSchema());
    ASSERT_EQ(t.steps.size(), 1u);
    EXPECT_EQ(t.steps[0].sql, R"~(SELECT ?1 AS ":A", ?1 AS "X", ?2 AS "Y", ?3 AS "Z" FROM T WHERE B = ?4 AND A = ora_implicit_number(?3))~");
    EXPECT_EQ(t.parameters, (QStringList{"A", "1", "ID_LOCAL", "B"}));

    // A (+) term moves into the FROM clause; the numbers still follow the text as written.
    const Translation moved = translateOracle(
        QStringLiteral("select * from t, u where t.a = :q and u.c(+) = :p and u.e(+) = t.b"), fakeSchema());
    EXPECT_EQ(moved.steps[0].sql, "SELECT * FROM T LEFT JOIN U ON U.C = ora_implicit_number(?2) AND U.E = T.B "
                                  "WHERE T.A = ora_implicit_number(?1)");
    EXPECT_EQ(moved.parameters, (QStringList{"Q", "P"}));
}

TEST(OracleTranslator, OuterJoinsBecomeLeftJoins)
{
    expectTranslations({
        // The basic form, and the outer table written first (postponed until its partner).
        {"select * from t, u where t.a = u.c(+)", "SELECT * FROM T LEFT JOIN U ON T.A = U.C"},
        {"select * from u, t where u.c (+) = t.a", "SELECT * FROM T LEFT JOIN U ON U.C = T.A"},
        // A constant condition on the outer table belongs to its ON clause.
        {"select * from t, u where t.a = u.c(+) and u.e(+) = 'X'",
         "SELECT * FROM T LEFT JOIN U ON T.A = U.C AND U.E = 'X'"},
        {"select * from t, u where u.e(+) = 'X'", "SELECT * FROM T LEFT JOIN U ON U.E = 'X'"},
        // A term without the marker stays in WHERE even when it names the outer table.
        {"select * from t, u where t.a = u.c(+) and u.e = 'X'",
         "SELECT * FROM T LEFT JOIN U ON T.A = U.C WHERE U.E = 'X'"},
        // Chains: an outer table joined to another outer table, in either FROM order.
        {"select * from t, f, g where g.id(+) = f.gid and f.id(+) = t.fid",
         "SELECT * FROM T LEFT JOIN F ON F.ID = T.FID LEFT JOIN G ON G.ID = F.GID"},
        {"select * from g, f, t where g.id(+) = f.gid and f.id(+) = t.fid",
         "SELECT * FROM T LEFT JOIN F ON F.ID = T.FID LEFT JOIN G ON G.ID = F.GID"},
        {"select * from t, g, f, v where g.id(+) = f.gid and f.id(+) = v.fid and t.x = v.x",
         "SELECT * FROM T, V LEFT JOIN F ON F.ID = V.FID LEFT JOIN G ON G.ID = F.GID WHERE T.X = V.X"},
        // Two outer tables of one preserved table.
        {"select * from t, f, g where t.a = f.a(+) and t.b = g.b(+)",
         "SELECT * FROM T LEFT JOIN F ON T.A = F.A LEFT JOIN G ON T.B = G.B"},
        // An outer table that depends on two others waits for both.
        {"select * from c, a, b where c.x(+) = a.x and c.y(+) = b.y and a.k = b.k",
         "SELECT * FROM A, B LEFT JOIN C ON C.X = A.X AND C.Y = B.Y WHERE A.K = B.K"},
        // A table named only inside a subquery of the ON term is a dependency too.
        {"select * from t, u, g where u.c(+) = (select max(g2.x) from g g2 where g2.y = g.y) and t.a = g.a",
         R"~(SELECT * FROM T, G LEFT JOIN U ON U.C = (SELECT MAX(G2.X) AS "MAX(G2.X)" FROM G G2 WHERE G2.Y = G.Y) WHERE T.A = G.A)~"},
        // A parenthesised AND chain is split like the rest.
        {"select * from t, u where (t.a = u.c(+) and u.e(+) = 'X') and t.b = 'y'",
         "SELECT * FROM T LEFT JOIN U ON T.A = U.C AND U.E = 'X' WHERE T.B = 'y'"},
        // Derived tables on either side, the location lookup of the screen's statements.
        {"select * from t, (select c from u) v where v.c(+) = t.a",
         R"~(SELECT * FROM T LEFT JOIN (SELECT C AS "C" FROM U) V ON V.C = T.A)~"},
        {"select i.a, nvl(lp.descricao, 'NENHUM') d from (select a, id_local_producao from t) i, "
         "tavro_pcp.local_producao lp where lp.id_local_producao(+) = i.id_local_producao",
         R"~(SELECT I.A AS "A", ifnull(LP.DESCRICAO, 'NENHUM') AS "D" FROM (SELECT A AS "A", ID_LOCAL_PRODUCAO AS "ID_LOCAL_PRODUCAO" FROM T) I )~"
         R"~(LEFT JOIN "TAVRO_PCP.LOCAL_PRODUCAO" LP ON LP.ID_LOCAL_PRODUCAO = I.ID_LOCAL_PRODUCAO)~"},
        // An unqualified marked column found through the dictionary; conversions apply inside ON.
        {"select * from tavro_pcp.lote_entrada le, tavro_pcp.local_producao lp "
         "where le.id_local_producao = lp.id_local_producao(+) and descricao(+) = :d and le.data_producao >= :i",
         R"~(SELECT * FROM "TAVRO_PCP.LOTE_ENTRADA" LE LEFT JOIN "TAVRO_PCP.LOCAL_PRODUCAO" LP ON LE.ID_LOCAL_PRODUCAO = LP.ID_LOCAL_PRODUCAO AND DESCRICAO = ?1 )~"
         R"~(WHERE LE.DATA_PRODUCAO >= ora_implicit_date(?2))~"},
        // Each UNION arm and each subquery is a block of its own.
        {"select t.a from t, u where t.a = u.c(+) union all select t.a from t, u where t.b = u.e",
         R"~(SELECT T.A AS "A" FROM T LEFT JOIN U ON T.A = U.C UNION ALL SELECT T.A AS "A" FROM T, U WHERE T.B = U.E)~"},
        {"select a from t union all select c from u where exists "
         "(select 1 from f, g where f.id = g.fid(+) and g.k(+) = 2 and f.c = u.c)",
         R"~(SELECT A AS "A" FROM T UNION ALL SELECT C AS "C" FROM U WHERE EXISTS (SELECT 1 AS "1" FROM F LEFT JOIN G ON F.ID = G.FID AND G.K = 2 WHERE F.C = U.C))~"},
        // ANSI joins written in a statement pass through.
        {"select t.a from t left outer join u on u.c = t.a inner join g using (x) cross join f",
         R"~(SELECT T.A AS "A" FROM T LEFT JOIN U ON U.C = T.A JOIN G USING (X) CROSS JOIN F)~"},
    });
    expectErrors({
        {"select * from t, u where t.a = u.c(+) or t.b = 'x'",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
        {"select * from t, u where (u.c(+) = 1 or u.c(+) = 2) and t.a = u.c(+)",
         "ORA-01719: outer join operator (+) not allowed in operand of OR or IN"},
        {"select * from t, u, g where t.a = u.c(+) + g.x(+)",
         "ORA-01468: a predicate may reference only one outer-joined table"},
        {"select * from t, u where t.a(+) = u.c and u.e(+) = t.b",
         "ORA-01416: two tables cannot be outer-joined to each other"},
        {"select * from t join u on u.c = t.a, g where g.x(+) = t.a",
         "ORA-25156: old style outer join (+) cannot be used with ANSI joins"},
        {"select u.c(+) from t, u", "ORA-30563: outer join operator (+) is not allowed here"},
        {"select * from t where exists (select 1 from u where u.c = t.a(+))",
         "ORA-01705: an outer join cannot be specified on a correlation column"},
        {"select * from t, u where t.a = x.c(+)", R"~(ORA-00904: "X"."C": invalid identifier)~"},
    });
}

TEST(OracleTranslator, OrderByGetsOracleNullOrdering)
{
    expectTranslations({
        {"select a from t order by a", R"~(SELECT A AS "A" FROM T ORDER BY A NULLS LAST)~"},
        {"select a from t order by a desc, b asc, d desc nulls last, 1 nulls first",
         R"~(SELECT A AS "A" FROM T ORDER BY A DESC NULLS FIRST, B ASC NULLS LAST, D DESC NULLS LAST, 1 NULLS FIRST)~"},
        {"select row_number() over(partition by a order by b desc) r, sum(sum(a)) over() s from t group by a, b",
         R"~(SELECT ROW_NUMBER() OVER (PARTITION BY A ORDER BY B DESC NULLS FIRST) AS "R", SUM(SUM(A)) OVER () AS "S" FROM T GROUP BY A, B)~"},
        {"select sum(a) over (order by b rows between unbounded preceding and current row) s from t",
         R"~(SELECT SUM(A) OVER (ORDER BY B NULLS LAST ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW) AS "S" FROM T)~"},
        {"select a from t union all select c from u order by 1",
         R"~(SELECT A AS "A" FROM T UNION ALL SELECT C AS "C" FROM U ORDER BY 1 NULLS LAST)~"},
        {"select a from t minus select c from u", R"~(SELECT A AS "A" FROM T EXCEPT SELECT C AS "C" FROM U)~"},
        {"(select a from t) union (select c from u)",
         R"~(SELECT * FROM (SELECT A AS "A" FROM T) UNION SELECT * FROM (SELECT C AS "C" FROM U))~"},
        {"select a, b from t order by 2 desc", R"~(SELECT A AS "A", B AS "B" FROM T ORDER BY 2 DESC NULLS FIRST)~"},
    });
    const char* outOfRange = "ORA-01785: ORDER BY item must be the number of a SELECT-list expression";
    expectErrors({
        {"select a, b from t order by 3", outOfRange},
        {"select a from t order by 0", outOfRange},
        {"select a from t order by a, 2", outOfRange},
        {"select a from t union all select c from u order by 2", outOfRange},
        {"select v.a from (select a from t order by 2) v", outOfRange},
    });
}

TEST(OracleTranslator, ImplicitConversionsFollowTheColumnClass)
{
    expectTranslations({
        {"select * from t where d = '01/02/2024'", "SELECT * FROM T WHERE D = ora_implicit_date('01/02/2024')"},
        {"select * from t where :d <= t.d", "SELECT * FROM T WHERE ora_implicit_date(?1) <= T.D"},
        {"select * from t where a = :a and a <> '5' and a != :b and a ^= :c and a < :e and a >= '1'",
         "SELECT * FROM T WHERE A = ora_implicit_number(?1) AND A <> ora_implicit_number('5') AND "
         "A <> ora_implicit_number(?2) AND A <> ora_implicit_number(?3) AND A < ora_implicit_number(?4) AND "
         "A >= ora_implicit_number('1')"},
        {"select * from t where d between :i and :f and a not between 1 and '9'",
         "SELECT * FROM T WHERE D BETWEEN ora_implicit_date(?1) AND ora_implicit_date(?2) AND "
         "A NOT BETWEEN 1 AND ora_implicit_number('9')"},
        {"select * from t where a in (1, '2', :p)",
         "SELECT * FROM T WHERE A IN (1, ora_implicit_number('2'), ora_implicit_number(?1))"},
        // Text columns and non-text values are left alone; computed numbers
        // and dates convert like their columns.
        {"select * from t where b = :p and b = 1 and a = 1 and d = sysdate and nvl(a, 0) = :q and trunc(d) = :r",
         "SELECT * FROM T WHERE B = ?1 AND ora_implicit_number(B) = 1 AND A = 1 AND D = ora_sysdate() AND ifnull(A, 0) = "
         "ora_implicit_number(?2) AND TRUNC(D) = ora_implicit_date(?3)"},
        {"select to_char(d), to_char(a), 'em ' || (d + 1) from t",
         R"~(SELECT ora_date_text(D) AS "TO_CHAR(D)", TO_CHAR(A) AS "TO_CHAR(A)", ora_concat('em ', ora_date_text((ora_date_add(D, 1)))) AS "'em '||(D+1)" FROM T)~"},
        // Resolved through correlation, derived tables and the FROM list of unqualified names.
        {"select * from t x where exists (select 1 from u where u.c = x.a and x.d > :d)",
         R"~(SELECT * FROM T X WHERE EXISTS (SELECT 1 AS "1" FROM U WHERE U.C = X.A AND X.D > ora_implicit_date(?1)))~"},
        {"select * from (select t.d dia from t) v where v.dia = :d",
         R"~(SELECT * FROM (SELECT T.D AS "DIA" FROM T) V WHERE V.DIA = ora_implicit_date(?1))~"},
        {"select * from (select * from t) where d = :d",
         R"~(SELECT * FROM (SELECT * FROM T) WHERE D = ora_implicit_date(?1))~"},
        {"select * from tavro_pcp.lote_entrada where data_producao < :d",
         R"~(SELECT * FROM "TAVRO_PCP.LOTE_ENTRADA" WHERE DATA_PRODUCAO < ora_implicit_date(?1))~"},
        // Values going into columns.
        {"INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )",
         R"~(INSERT INTO "TAVRO.CLAUSULA_IN" (CHAVE, DATA) VALUES (ora_implicit_number(?1), ora_implicit_date(?2)))~"},
        {"insert into tavro.clausula_in (chave, numero, caracter) values (0, '12,5', :t)",
         R"~(INSERT INTO "TAVRO.CLAUSULA_IN" (CHAVE, NUMERO, CARACTER) VALUES (0, ora_implicit_number('12,5'), ?1))~"},
        {"update tavro.clausula_in c set c.data = :d, numero = null, caracter = :t where c.chave = :k",
         R"~(UPDATE "TAVRO.CLAUSULA_IN" AS C SET DATA = ora_implicit_date(?1), NUMERO = NULL, CARACTER = ?2 WHERE C.CHAVE = ora_implicit_number(?3))~"},
    });
}

TEST(OracleTranslator, SqliteKeywordsStayIdentifiers)
{
    expectTranslations({
        {"select k.key, k.\"ROWS\", k.groups, k.filter, k.window, k.do, k.action, k.data, k.valor, k.chave "
         "from kw k where k.key = 1 order by k.action",
         R"~(SELECT K."KEY" AS "KEY", K."ROWS" AS "ROWS", K."GROUPS" AS "GROUPS", K."FILTER" AS "FILTER", )~"
         R"~(K."WINDOW" AS "WINDOW", K."DO" AS "DO", K."ACTION" AS "ACTION", K.DATA AS "DATA", K.VALOR AS "VALOR", )~"
         R"~(K.CHAVE AS "CHAVE" FROM KW K WHERE K."KEY" = 1 ORDER BY K."ACTION" NULLS LAST)~"},
        {"select do.action from kw do", R"~(SELECT "DO"."ACTION" AS "ACTION" FROM KW "DO")~"},
    });
}

TEST(OracleTranslator, StatementKinds)
{
    expectTranslations({
        {"select a from t;", R"~(SELECT A AS "A" FROM T)~"},
        {"DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave",
         R"~(DELETE FROM "TAVRO.CLAUSULA_IN" WHERE CHAVE = ora_implicit_number(?1))~"},
        {"delete from t x where x.a = 1", "DELETE FROM T AS X WHERE X.A = 1"},
        {"delete tavro.clausula_in", R"~(DELETE FROM "TAVRO.CLAUSULA_IN")~"},
        {"insert into t (a, b) select c, e from u", R"~(INSERT INTO T (A, B) SELECT C AS "C", E AS "E" FROM U)~"},
        {"select a from t where a = 1 for update of a nowait", R"~(SELECT A AS "A" FROM T WHERE A = 1)~"},
        {"truncate table tavro.clausula_in", R"~(DELETE FROM "TAVRO.CLAUSULA_IN")~"},
    });

    for (const auto& [sql, kind] : {std::pair{"COMMIT", TranslatedStep::Kind::Commit},
                                    std::pair{"rollback work;", TranslatedStep::Kind::Rollback}}) {
        const Translation t = translateOracle(QString::fromUtf8(sql), fakeSchema());
        ASSERT_EQ(t.steps.size(), 1u) << sql;
        EXPECT_EQ(t.steps[0].kind, kind) << sql;
    }

    const Translation query = translateOracle(QStringLiteral("select a from t"), fakeSchema());
    EXPECT_TRUE(query.steps[0].returnsRows);
    const Translation dml = translateOracle(QStringLiteral("delete t"), fakeSchema());
    EXPECT_FALSE(dml.steps[0].returnsRows);

    const std::pair<const char*, std::pair<const char*, const char*>> roles[] = {
        {"SET ROLE TAVRO_USER IDENTIFIED BY \"Pass word\"", {"TAVRO_USER", "\"Pass word\""}},
        {"set role tavro_user identified by segredo;", {"TAVRO_USER", "segredo"}},
    };
    for (const auto& [sql, expected] : roles) {
        const Translation t = translateOracle(QString::fromUtf8(sql), fakeSchema());
        ASSERT_EQ(t.steps.size(), 1u);
        EXPECT_EQ(t.steps[0].kind, TranslatedStep::Kind::SetRole);
        EXPECT_EQ(t.steps[0].role, QString::fromUtf8(expected.first));
        EXPECT_EQ(t.steps[0].password, QString::fromUtf8(expected.second));
    }
}

TEST(OracleTranslator, AnonymousBlocksBecomeSteps)
{
    using Kind = TranslatedStep::Kind;
    {
        const Translation t = translateOracle(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"), fakeSchema());
        ASSERT_EQ(t.steps.size(), 1u);
        EXPECT_EQ(t.steps[0].kind, Kind::Call);
        EXPECT_EQ(t.steps[0].routine, "TAVRO.SET_NLS_PARAMETERS");
        EXPECT_TRUE(t.steps[0].arguments.isEmpty());
    }
    {
        const Translation t =
            translateOracle(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"), fakeSchema());
        ASSERT_EQ(t.steps.size(), 1u);
        EXPECT_EQ(t.steps[0].routine, "TAVRO.PKG_TAVRO.SET_EMPRESA");
        EXPECT_EQ(t.steps[0].arguments, QStringList{"?1"});
        EXPECT_EQ(t.parameters, QStringList{"EMPRESA"});
    }
    {
        // The module joins the block on one line.
        const Translation t = translateOracle(
            QStringLiteral("BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                           "DELETE TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"),
            fakeSchema());
        ASSERT_EQ(t.steps.size(), 2u);
        EXPECT_EQ(t.steps[0].kind, Kind::Call);
        EXPECT_EQ(t.steps[0].routine, "TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
        EXPECT_EQ(t.steps[1].kind, Kind::Sql);
        EXPECT_EQ(t.steps[1].sql, R"~(DELETE FROM "TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO")~");
    }
    {
        const Translation t = translateOracle(
            QStringLiteral("begin null; tavro.pkg_tavro.set_empresa(:e + 1); update t set a = :e where b = 'x'; "
                           "commit; end;"),
            fakeSchema());
        ASSERT_EQ(t.steps.size(), 3u);
        EXPECT_EQ(t.steps[0].arguments, QStringList{"ora_calc('$1 #1 +', ora_implicit_number(?1))"});
        EXPECT_EQ(t.steps[1].sql, "UPDATE T SET A = ora_implicit_number(?1) WHERE B = 'x'");
        EXPECT_EQ(t.steps[2].kind, Kind::Commit);
    }
    {
        const Translation t = translateOracle(QStringLiteral("begin null; end;"), fakeSchema());
        ASSERT_EQ(t.steps.size(), 1u);
        EXPECT_EQ(t.steps[0].kind, Kind::NoOp);
    }
    expectErrors({
        {"begin tavro.nao_existe; end;", "ORA-06550: PLS-00201: identifier 'TAVRO.NAO_EXISTE' must be declared"},
        {"begin select a from t; end;", "ORA-06550: PLS-00428: an INTO clause is expected in this SELECT statement"},
        {"begin tavro.set_nls_parameters end;", "ORA-06550: PLS-00103: Encountered an unexpected symbol"},
        {"begin tavro.set_nls_parameters;", "ORA-06550: PLS-00103: Encountered the symbol \"end-of-file\""},
        {"begin :x := 1; end;", "ORA-06550: PLS-00103: Encountered an unexpected symbol"},
        {"declare x number; begin null; end;", "ORA-03001: unimplemented feature"},
    });
}

TEST(OracleTranslator, DdlBuildsAPlantDatabase)
{
    expectTranslations({
        {"CREATE TABLE TAVRO.X (ID NUMBER(10) NOT NULL, VALOR NUMBER(10,2) DEFAULT 0, "
         "DESCRICAO VARCHAR2(60 BYTE), SIGLA VARCHAR2(3 CHAR), \"KEY\" CHAR(1) DEFAULT 'A' CHECK (\"KEY\" IN ('A','B')), "
         "DATA DATE DEFAULT SYSDATE, QTD INTEGER DEFAULT -1, OBS CLOB NULL, REF NUMBER REFERENCES TAVRO.Y (ID), "
         "CONSTRAINT PK_X PRIMARY KEY (ID), CONSTRAINT FK_X FOREIGN KEY (ID) REFERENCES TAVRO.Y (ID) ON DELETE CASCADE, "
         "CONSTRAINT UQ_X UNIQUE (DESCRICAO, SIGLA))",
         R"~(CREATE TABLE "TAVRO.X" (ID NUMBER(10) NOT NULL, VALOR NUMBER(10,2) DEFAULT 0, DESCRICAO VARCHAR2(60), )~"
         R"~(SIGLA VARCHAR2(3), "KEY" CHAR(1) DEFAULT 'A' CHECK ("KEY" IN ('A', 'B')), DATA DATE DEFAULT (ora_sysdate()), )~"
         R"~(QTD INTEGER DEFAULT (-1), OBS CLOB NULL, REF NUMBER REFERENCES "TAVRO.Y" (ID), CONSTRAINT PK_X PRIMARY KEY (ID), )~"
         R"~(CONSTRAINT FK_X FOREIGN KEY (ID) REFERENCES "TAVRO.Y" (ID) ON DELETE CASCADE, CONSTRAINT UQ_X UNIQUE (DESCRICAO, SIGLA)))~"},
        {"create table tavro.z (id number constraint pk_z primary key, nome varchar2(10) default '' unique)",
         R"~(CREATE TABLE "TAVRO.Z" (ID NUMBER CONSTRAINT PK_Z PRIMARY KEY, NOME VARCHAR2(10) DEFAULT NULL UNIQUE))~"},
        {"CREATE UNIQUE INDEX TAVRO.IX ON TAVRO.X (ID, DATA DESC)",
         R"~(CREATE UNIQUE INDEX "TAVRO.IX" ON "TAVRO.X" (ID, DATA DESC))~"},
        {"create index ix_t on t (upper(b))", "CREATE INDEX IX_T ON T (UPPER(B))"},
        // A session-private table is stored marked; each connection copies it.
        {"CREATE GLOBAL TEMPORARY TABLE TAVRO.S (NOME VARCHAR2(10) NOT NULL) ON COMMIT PRESERVE ROWS",
         R"~(CREATE TABLE "TAVRO.S" /* GLOBAL TEMPORARY */ (NOME VARCHAR2(10) NOT NULL))~"},
        {"DROP TABLE TAVRO.X CASCADE CONSTRAINTS PURGE", R"~(DROP TABLE "TAVRO.X")~"},
        {"drop view tavro.v", R"~(DROP VIEW "TAVRO.V")~"},
        {"drop index tavro.ix", R"~(DROP INDEX "TAVRO.IX")~"},
        {"create view tavro.v as select a from t", R"~(CREATE VIEW "TAVRO.V" AS SELECT A AS "A" FROM T)~"},
    });

    const Translation view = translateOracle(
        QStringLiteral("CREATE OR REPLACE VIEW TAVRO.EMPRESAS_PERMITIDAS (CODIGO_EMPRESA) AS "
                       "SELECT E.CODIGO_EMPRESA FROM TAVRO_FIS.EMPRESA E, U WHERE U.C(+) = E.CODIGO_EMPRESA "
                       "WITH READ ONLY"),
        fakeSchema());
    ASSERT_EQ(view.steps.size(), 2u);
    EXPECT_EQ(view.steps[0].sql, R"~(DROP VIEW IF EXISTS "TAVRO.EMPRESAS_PERMITIDAS")~");
    EXPECT_EQ(view.steps[1].sql,
              R"~(CREATE VIEW "TAVRO.EMPRESAS_PERMITIDAS" (CODIGO_EMPRESA) AS SELECT E.CODIGO_EMPRESA AS "CODIGO_EMPRESA" )~"
              R"~(FROM "TAVRO_FIS.EMPRESA" E LEFT JOIN U ON U.C = E.CODIGO_EMPRESA)~");

    expectErrors({
        {"create table outro.x (a number)", "ORA-01918: user 'OUTRO' does not exist"},
        {"create table t (a number) tablespace users", "ORA-00922: missing or invalid option"},
        {"create table t (a xml)", "ORA-00902: invalid datatype"},
        {"create table t (a number primary key using index)", "ORA-03001: unimplemented feature"},
        {"create sequence s", "ORA-00901: invalid CREATE command"},
        {"create view v as select a from t with check option", "ORA-03001: unimplemented feature"},
        {"drop user x", "ORA-00950: invalid DROP option"},
        {"create global temporary table t (a number) on commit delete rows", "ORA-03001: unimplemented feature"},
        {"create global temporary table t (a number)", "ORA-03001: unimplemented feature"},
        {"create global temporary table t (a number references u (id)) on commit preserve rows",
         "ORA-14455: attempt to create referential integrity constraint on temporary table"},
        {"create global view v as select 1 from dual", "ORA-14451: unsupported feature with temporary table"},
    });
}

TEST(OracleTranslator, RefusesWhatItCannotTranslateFaithfully)
{
    expectErrors({
        {"", "ORA-00900: invalid SQL statement"},
        {"explain plan for select 1 from dual", "ORA-00900: invalid SQL statement"},
        {"merge into t using u on (t.a = u.c) when matched then update set b = 1", "ORA-03001: unimplemented feature"},
        {"select a from t; select b from u", "ORA-00911: invalid character"},
        {"select a from t where", "ORA-00921: unexpected end of SQL command"},
        {"select a b c from t", "ORA-00923: FROM keyword not found where expected"},
        {"select a from t as x", "ORA-00933: SQL command not properly ended"},
        {"select a from t where a = (1", "ORA-00921: unexpected end of SQL command"},
        {"select a from t where a = (1 b", "ORA-00907: missing right parenthesis"},
        {"select a from t where a = % 2", "ORA-00911: invalid character"},
        {"select rownum from t", "ORA-03001: unimplemented feature"},
        {"select a from t connect by prior a = b", "ORA-03001: unimplemented feature"},
        {"select s.nextval from dual", "ORA-03001: unimplemented feature"},
        {"select cast(a as number) from t", "ORA-03001: unimplemented feature"},
        {"select date '2024-01-01' from dual", "ORA-03001: unimplemented feature"},
        {"select a from t where a = any (1, 2)", "ORA-03001: unimplemented feature"},
        {"select current_date from dual", "ORA-03001: unimplemented feature"},
        {"select max(a) keep (dense_rank first order by b) from t", "ORA-03001: unimplemented feature"},
        {"select a into x from t", "ORA-00905: missing keyword"},
        {"insert into t (a, b) values (1)", "ORA-00947: not enough values"},
        {"insert into t (a) values (1, 2)", "ORA-00913: too many values"},
        {"update t set a = 1 returning a into :x", "ORA-03001: unimplemented feature"},
        {"set role all", "ORA-03001: unimplemented feature"},
        {"set transaction read only", "ORA-03001: unimplemented feature"},
        {"select 'open from dual", "ORA-01756: quoted string not properly terminated"},
    });
}

// ---------------------------------------------------------------- SQLite accepts the output

// An in-memory SQLite database with the plant's tables, written in SQLite's
// own DDL, and no-op stand-ins for the functions the output calls.
class OracleTranslatorOnSqlite : public ::testing::Test, public SchemaLookup {
protected:
    void SetUp() override
    {
        ASSERT_EQ(sqlite3_open(":memory:", &m_db), SQLITE_OK);
        exec(R"~(
CREATE TABLE "TAVRO_FIS.EMPRESA" (CODIGO_EMPRESA NUMBER, RAZAO_SOCIAL VARCHAR2(60));
CREATE TABLE "TAVRO_PCP.TABELA_PCP" (ID_TABELA_PCP NUMBER, ID_FAMILIA NUMBER, ID_LINHA_PRODUCAO NUMBER,
  CODIGO_EMPRESA NUMBER, DESCRICAO VARCHAR2(60), DATA_PROGRAMACAO DATE);
CREATE TABLE "TAVRO_PCP.FAMILIA" (ID_FAMILIA NUMBER, CODIGO_FAMILIA NUMBER, DESCRICAO VARCHAR2(60), ATIVO NUMBER);
CREATE TABLE "TAVRO.EMPRESAS_PERMITIDAS" (CODIGO_EMPRESA NUMBER);
CREATE TABLE "TAVRO.CLAUSULA_IN" (CHAVE NUMBER, NUMERO NUMBER, DATA DATE, CARACTER VARCHAR2(200));
CREATE TABLE "TAVRO.TAVRO_SESSION" (NAME VARCHAR2(60), C_VALUE VARCHAR2(200), N_VALUE NUMBER);
CREATE TABLE "TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO" (CODIGO_EMPRESA NUMBER, MENSAGEM VARCHAR2(200));
CREATE TABLE KW ("KEY" NUMBER, "ROWS" NUMBER, "GROUPS" NUMBER, "FILTER" VARCHAR2(10), "WINDOW" NUMBER,
  "DO" NUMBER, "ACTION" VARCHAR2(10), DATA DATE, VALOR NUMBER);
CREATE TABLE ora_dual (DUMMY VARCHAR2(1));
INSERT INTO ora_dual VALUES ('X');
)~");
        const char* const functions[] = {"ora_concat", "ora_calc", "ora_sysdate", "ora_user", "ora_call",
            "ora_implicit_date", "ora_implicit_number", "ora_date_add", "ora_date_diff", "TRUNC", "TO_CHAR", "TO_DATE", "TO_NUMBER", "LPAD"};
        for (const char* name : functions) {
            ASSERT_EQ(sqlite3_create_function_v2(m_db, name, -1, SQLITE_UTF8, nullptr, &nullFunction, nullptr,
                                                 nullptr, nullptr),
                      SQLITE_OK);
        }
    }

    void TearDown() override { sqlite3_close(m_db); }

    // The dictionary is read from the database itself, by declared type.
    ColumnClass columnClass(const QString& table, const QString& column) const override
    {
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QStringLiteral("SELECT type FROM pragma_table_info(?1) WHERE upper(name) = ?2").toUtf8();
        sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
        const QByteArray t = table.toUtf8();
        const QByteArray c = column.toUtf8();
        sqlite3_bind_text(stmt, 1, t.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(stmt, 2, c.constData(), -1, SQLITE_TRANSIENT);
        ColumnClass result = ColumnClass::Unknown;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (type.startsWith(u"DATE"))
                result = ColumnClass::Date;
            else if (type.startsWith(u"NUMBER"))
                result = ColumnClass::Number;
            else
                result = ColumnClass::Text;
        }
        sqlite3_finalize(stmt);
        return result;
    }
    bool isRoutine(const QString& name) const override { return kRoutines.contains(name); }
    bool isSchema(const QString& name) const override { return kSchemas.contains(name); }

    void exec(const char* sql)
    {
        char* message = nullptr;
        ASSERT_EQ(sqlite3_exec(m_db, sql, nullptr, nullptr, &message), SQLITE_OK) << (message ? message : "");
    }

    // Translates, checks that SQLite prepares every SQL step, and returns the SQL of the steps.
    QStringList prepared(const QString& oracle)
    {
        QStringList texts;
        Translation t;
        try {
            t = translateOracle(oracle, *this);
        } catch (const DatabaseError& error) {
            ADD_FAILURE() << qPrintable(error.message()) << "\n" << qPrintable(oracle);
            return texts;
        }
        for (const TranslatedStep& step : t.steps) {
            if (step.kind != TranslatedStep::Kind::Sql)
                continue;
            sqlite3_stmt* stmt = nullptr;
            const QByteArray sql = step.sql.toUtf8();
            const int rc = sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr);
            EXPECT_EQ(rc, SQLITE_OK) << sqlite3_errmsg(m_db) << "\n" << sql.constData();
            sqlite3_finalize(stmt);
            texts.append(step.sql);
        }
        return texts;
    }

    // Rows of a translated query as text, columns joined by "|", nulls as "~".
    QStringList rows(const QString& oracle)
    {
        const Translation t = translateOracle(oracle, *this);
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = t.steps.at(0).sql.toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(m_db);
        QStringList result;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                columns.append(sqlite3_column_type(stmt, i) == SQLITE_NULL
                                   ? QStringLiteral("~")
                                   : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i))));
            }
            result.append(columns.join(u'|'));
        }
        sqlite3_finalize(stmt);
        return result;
    }

    static void nullFunction(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_null(context); }

    sqlite3* m_db = nullptr;
};

TEST_F(OracleTranslatorOnSqlite, SearchDialogsAndSharedRoutinesPrepare)
{
    const char* const statements[] = {
        // The order search, wrapped by the single-pick dialog with a filter and an order line.
        "SELECT * FROM (\n"
        "SELECT /*PRG #6519*/ t.ID_TABELA_PCP \"Número da OP\", t.DESCRICAO \"Descrição\" FROM tavro_pcp.tabela_pcp t, "
        "tavro_pcp.familia f  WHERE t.id_Familia = f.id_familia (+) AND t.Data_Programacao BETWEEN '01/03/2024' AND "
        "'31/03/2024'    AND t.codigo_empresa IN (SELECT * FROM tavro.empresas_permitidas)       AND t.codigo_empresa = "
        "decode(1,0,t.codigo_empresa,1)       AND nvl(t.id_linha_producao,0) = decode(0,0,nvl(t.id_linha_producao,0),0)  "
        "    AND nvl(f.codigo_familia,0) = decode(0,0,nvl(f.codigo_familia,0),0)\n"
        ")\n/* Clausula WHERE */\nWHERE Upper(\"Descrição\") LIKE 'OP%' \n/* Clausula ORDER BY */\nORDER BY \"Número da OP\"",
        // The family list, wrapped by the multi-select dialog with the active filter line after the ORDER BY marker.
        "SELECT T.*  FROM (\nSELECT F.CODIGO_FAMILIA, F.DESCRICAO, F.ATIVO FROM TAVRO_PCP.FAMILIA F\n) T \n"
        "/* Clausula WHERE */\nWHERE Upper(\"DESCRICAO\") LIKE '%A%' \n/* Clausula ORDER BY */\n AND ATIVO = 1 ",
        "select RAZAO_SOCIAL NOME from TAVRO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa",
        "select user \"USER\" from dual",
        "select TAVRO.PKG_TAVRO.Get_Empresa EMPRESA from dual",
        "SELECT SYSDATE \"Data\" FROM DUAL",
        "DELETE TAVRO.CLAUSULA_IN WHERE CHAVE = :Chave",
        "INSERT INTO TAVRO.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )",
        "SELECT ID_TABELA_PCP FROM TAVRO_PCP.TABELA_PCP WHERE ID_TABELA_PCP = :1",
        "select * from tavro.tavro_session where name like '*BDE*%' order by n_value",
        "delete tavro.tavro_session where name like '*BDE*%'",
        "select tavro.pkg_erro.mensagem_erro(:1) MENSAGEM from dual",
        "BEGIN  TAVRO_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
        "DELETE TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO;END;",
        "select k.key, k.\"ROWS\", k.groups, k.filter, k.window, k.do, k.action, k.data, k.valor from kw k "
        "where k.key = :1 and k.data = :2 order by k.action",
        "CREATE TABLE TAVRO.NOVA (ID NUMBER(10) NOT NULL, DATA DATE DEFAULT SYSDATE, \"KEY\" VARCHAR2(20 CHAR), "
        "CONSTRAINT PK_NOVA PRIMARY KEY (ID))",
    };
    for (const char* sql : statements)
        EXPECT_FALSE(prepared(QString::fromUtf8(sql)).isEmpty()) << sql;
}

TEST_F(OracleTranslatorOnSqlite, OuterJoinsKeepOraclesRows)
{
    exec(R"~(
CREATE TABLE T (ID NUMBER, FID NUMBER);
CREATE TABLE F (ID NUMBER, TIPO VARCHAR2(1), GID NUMBER);
CREATE TABLE G (ID NUMBER, NOME VARCHAR2(10));
INSERT INTO T VALUES (1, 10), (2, 20), (3, NULL);
INSERT INTO F VALUES (10, 'X', 100), (20, 'Y', 200);
INSERT INTO G VALUES (100, 'cem');
)~");
    // Lot 2's family is of another kind: it keeps its row, with nulls, as Oracle returns it.
    EXPECT_EQ(rows("select t.id, f.id, g.nome from g, f, t where g.id(+) = f.gid and f.id(+) = t.fid "
                   "and f.tipo(+) = 'X' order by t.id"),
              (QStringList{"1|10|cem", "2|~|~", "3|~|~"}));
    // The same condition without the marker filters after the join.
    EXPECT_EQ(rows("select t.id from t, f where f.id(+) = t.fid and f.tipo = 'X' order by t.id"),
              QStringList{"1"});
    // A constant-only outer condition keeps every preserved row.
    EXPECT_EQ(rows("select t.id, f.id from t, f where f.tipo(+) = 'Z' order by 1"),
              (QStringList{"1|~", "2|~", "3|~"}));
}

TEST_F(OracleTranslatorOnSqlite, NullsSortAsOracleSortsThem)
{
    exec("CREATE TABLE N (V NUMBER); INSERT INTO N VALUES (2), (NULL), (1);");
    EXPECT_EQ(rows("select v from n order by v"), (QStringList{"1", "2", "~"}));
    EXPECT_EQ(rows("select v from n order by v desc"), (QStringList{"~", "2", "1"}));
    EXPECT_EQ(rows("select row_number() over (order by v) r, v from n order by 1"),
              (QStringList{"1|1", "2|2", "3|~"}));
    EXPECT_EQ(rows("select decode(null, '', 'e', 'x'), decode(1, null, 'n') from dual"), QStringList{"e|~"});
}

} // namespace
