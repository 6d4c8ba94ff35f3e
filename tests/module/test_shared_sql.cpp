// The shared SQL routines on a real embedded database.

#include "ModuleTestSupport.h"

#include "data/U_SharedSql.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"

using namespace tavro::db;

namespace {

// Runs the shared SQL functions on a real database and checks both what they return and what they
// leave in the tables. The functions take no connection: they work on the database registered as
// Data_Base, which the fixture ties to the host's session. Rows and settings made through the host
// are therefore what the functions see. The tests cover company, user and clock, the IN-list
// store, the single-value lookup, and session parameters that are deleted as they are read.
class SharedSqlTest : public ::testing::Test {
protected:
    SharedSqlTest()
    {
        // The name is the link: the functions and the queries in these tests find their connection
        // by it.
        dataBase.setDatabaseName(QStringLiteral("Data_Base"));
        dataBase.adoptHandle(host.session());
    }

    // Rows of the IN-list store as "CHAVE|NUMERO|DATA|CARACTER".
    QStringList storeRows()
    {
        Query q(QStringLiteral("Data_Base"));
        // Sorting by all columns makes the result independent of insertion order. Nulls sort last,
        // so within a key the rows with a number come before those with only a date or text.
        // TO_CHAR fixes the date format whatever the session's own is.
        q.sql().add(QStringLiteral("SELECT CHAVE, NUMERO, TO_CHAR(DATA, 'DD/MM/YYYY HH24:MI:SS') DATA, CARACTER "
                                   "FROM TAVRO.CLAUSULA_IN ORDER BY CHAVE, NUMERO, DATA, CARACTER"));
        q.open();
        QStringList rows;
        for (; !q.eof(); q.next())
            rows.append(QStringList({q.field(0).asString(), q.field(1).asString(), q.field(2).asString(), q.field(3).asString()}).join(QLatin1Char('|')));
        return rows;
    }

    // Declared before dataBase, so it is destroyed after it and the adopted session outlasts its
    // user.
    HostDatabase host;
    Database dataBase;
};

TEST_F(SharedSqlTest, CompanyNameUpperCasesOnlyAToZ)
{
    host.exec({"INSERT INTO TAVRO_FIS.EMPRESA VALUES (1, 'Frigorífico São João ltda')",
               "INSERT INTO TAVRO_FIS.EMPRESA VALUES (2, 'ação & cia')"});
    // Accented letters keep their case amid the capitals, so São becomes SãO. A full Unicode
    // upper-casing would give a different name.
    EXPECT_EQ(GetNomeEmpresa(1), QStringLiteral("FRIGORíFICO SãO JOãO LTDA"));
    EXPECT_EQ(GetNomeEmpresa(2), QStringLiteral("AçãO & CIA"));
    // An unknown company gives an empty name, not an error.
    EXPECT_EQ(GetNomeEmpresa(9), QString());
}

TEST_F(SharedSqlTest, CompanyNameForAllNeedsNoDatabase)
{
    dataBase.releaseHandle();
    // Codes of 0 and below must be answered before the database is touched. The call with 1 at the
    // end shows that a real lookup does fail in this state.
    dataBase.setParams({}); // opening it would fail
    EXPECT_EQ(GetNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(GetNomeEmpresa(-1), QStringLiteral("<Todas>"));
    EXPECT_FALSE(dataBase.isOpen());
    EXPECT_THROW(GetNomeEmpresa(1), DatabaseError);
}

TEST_F(SharedSqlTest, UserCompanyAndServerClockComeFromTheSession)
{
    EXPECT_EQ(GetUsuario(), QStringLiteral("TESTER"));

    // With no company set the answer is the integer 0 and not null, so callers can convert it
    // without a check.
    const Variant none = GetEmpresa();
    EXPECT_EQ(none.kind(), VariantKind::Int32);
    EXPECT_EQ(none.toInt(), 0);
    // Package state belongs to the session, so a company set through the host's connection is seen
    // by the function.
    host.connection().execute(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(7); END;"), {});
    EXPECT_EQ(GetEmpresa(), Variant::fromInt32(7));

    // The server's clock, not the computer's: shifted by two days, it shows.
    host.connection().setClockOffsetDays(2);
    // Both times are in days, so two days of offset show as about 2. The margin of 0.1 day, or 2.4
    // hours, absorbs the time between the two readings.
    const double shift = GetDataServidor().days() - DateTime::currentDateTime().days();
    EXPECT_GT(shift, 1.9);
    EXPECT_LT(shift, 2.1);
}

// The kind of the value picks the column: numbers go to NUMERO, dates to DATA and text to
// CARACTER, while the other two stay null. So 12.5 under key 0 reads back as 0|12.5||.
TEST_F(SharedSqlTest, InsertWritesTheColumnOfTheValuesKind)
{
    InsertClausulaIn(0, Variant(12.5));
    InsertClausulaIn(0, Variant::fromInt16(-3));
    InsertClausulaIn(0, Variant::fromUInt8(200));
    // 0.25 is exact in single precision, so widening it adds no stray digits.
    InsertClausulaIn(0, Variant::fromSingle(0.25f));
    InsertClausulaIn(0, Variant(Currency::fromDouble(1.5)));
    InsertClausulaIn(0, Variant(DateTime::fromDateTime(2026, 3, 1, 10, 30, 0)));
    // A date without a time is stored as midnight.
    InsertClausulaIn(0, Variant(DateTime::fromDate(2026, 3, 2)));
    // The apostrophe has to arrive as part of the text and not end an SQL literal.
    InsertClausulaIn(1, Variant(QStringLiteral("O'Brien")));
    InsertClausulaIn(1, Variant(QStringLiteral("O'Brien"))); // no duplicate check
    EXPECT_EQ(storeRows(), (QStringList{
                               "0|-3||",
                               "0|0.25||",
                               "0|1.5||",
                               "0|12.5||",
                               "0|200||",
                               "0||01/03/2026 10:30:00|",
                               "0||02/03/2026 00:00:00|",
                               "1|||O'Brien",
                               "1|||O'Brien",
                           }));
}

TEST_F(SharedSqlTest, InsertRefusesOtherKindsBeforeReachingTheDatabase)
{
    // Kinds are matched exactly, not by being numeric: Int16 and UInt8 are accepted, yet Int8,
    // UInt16 and Int64 are refused.
    const Variant refused[] = {
        Variant(), Variant::null(), Variant(true), Variant::fromInt8(1), Variant::fromUInt16(1),
        Variant::fromUInt32(1), Variant::fromUInt64(1), Variant::fromInt64(1),
    };
    host.exec({"DROP TABLE TAVRO.CLAUSULA_IN"}); // any statement would now fail differently
    for (const Variant& v : refused) {
        SCOPED_TRACE(v.kindName().toStdString());
        // DatabaseError is caught first because it is also an Error; in the other order the
        // general clause would take both and hide that a statement had been sent.
        try {
            InsertClausulaIn(0, v);
            ADD_FAILURE() << "no error";
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << "reached the database: " << e.what();
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
}

TEST_F(SharedSqlTest, DeleteEmptiesOneKeyOnly)
{
    InsertClausulaIn(0, Variant(1.0));
    InsertClausulaIn(0, Variant(QStringLiteral("a")));
    InsertClausulaIn(5, Variant(2.0));
    // Removes the number and the text stored under key 0 alike, and leaves key 5 alone.
    DeleteClausulaIn(0);
    EXPECT_EQ(storeRows(), QStringList{"5|2||"});
}

TEST_F(SharedSqlTest, LookupReturnsTheFirstRowsValueOrNull)
{
    host.exec({"CREATE TABLE TAVRO_PCP.FAMILIA (CODIGO_FAMILIA NUMBER(6), DESCRICAO VARCHAR2(60), ATIVO NUMBER(1))",
               "INSERT INTO TAVRO_PCP.FAMILIA VALUES (10, 'TRASEIRO', 1)",
               "INSERT INTO TAVRO_PCP.FAMILIA VALUES (20, 'DIANTEIRO', 0)",
               "INSERT INTO TAVRO_PCP.FAMILIA VALUES (20, 'DIANTEIRO B', 1)"});
    // Fixes the table and the key column, so the cases differ only in the column wanted, the extra
    // condition and the key.
    const auto lookup = [](const char* column, const char* condition, const Variant& key) {
        return BuscaCampo(QStringLiteral("TAVRO_PCP.FAMILIA"), QString::fromUtf8(column),
                          QStringLiteral("CODIGO_FAMILIA"), QString::fromUtf8(condition), key);
    };
    // The key may be text, a double or an integer; each matches the numeric key column.
    EXPECT_EQ(lookup("DESCRICAO", "", Variant(QStringLiteral("10"))), Variant(QStringLiteral("TRASEIRO")));
    EXPECT_EQ(lookup("DESCRICAO", "", Variant(10.0)), Variant(QStringLiteral("TRASEIRO")));
    EXPECT_EQ(lookup("DESCRICAO", "", Variant(20)), Variant(QStringLiteral("DIANTEIRO")));
    // Two rows have the key 20. The condition is applied together with the key and so picks the
    // second, where the call without it returned the first.
    EXPECT_EQ(lookup("DESCRICAO", "ATIVO = 1", Variant(20)), Variant(QStringLiteral("DIANTEIRO B")));
    // No matching row gives null, whereas an unknown column is a database error.
    EXPECT_TRUE(lookup("DESCRICAO", "", Variant(30)).isNull());
    // Numeric columns arrive as doubles.
    EXPECT_EQ(lookup("ATIVO", "", Variant(10)).kind(), VariantKind::Double);
    EXPECT_THROW(lookup("NAO_EXISTE", "", Variant(10)), DatabaseError);
}

TEST_F(SharedSqlTest, SessionParametersAreTakenInOrderAndConsumed)
{
    host.writeSessionRow(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 2);
    host.writeSessionRow(QStringLiteral("*BDE*DEFAULT COMPANY"), QStringLiteral("5"), 1);
    host.writeSessionRow(QStringLiteral("*BDE*X*BDE*Y"), QStringLiteral("z"), 3);
    host.writeSessionRow(QStringLiteral("*BDE*EMPTY"), QString(), 4);
    host.writeSessionRow(QStringLiteral("*bde*LOWER"), QStringLiteral("1"), 5); // Oracle's LIKE minds case
    host.writeSessionRow(QStringLiteral("OTHER"), QStringLiteral("1"), 0);
    // Rows come in the order of their numbers, and the marker is removed wherever it occurs, so
    // *BDE*X*BDE*Y becomes XY. Each entry, the last one included, ends with a line break.
    EXPECT_EQ(GetParametrosSessao(), QStringLiteral("DEFAULT COMPANY=5\r\nLANGUAGE=3\r\nXY=z\r\nEMPTY=\r\n"));
    // The two rows left are the lower-case one and OTHER: only rows that were read are deleted.
    EXPECT_EQ(host.count(QStringLiteral("SELECT COUNT(*) FROM tavro.tavro_session")), 2);
    EXPECT_EQ(GetParametrosSessao(), QString());
}

TEST_F(SharedSqlTest, SessionParametersWithoutRowsStillDelete)
{
    EXPECT_EQ(GetParametrosSessao(), QString());
    // The delete ran: without the table it fails after the read.
    host.exec({"DROP TABLE tavro.tavro_session",
               "CREATE VIEW tavro.tavro_session AS SELECT 'a' name, 'b' c_value, 1 n_value FROM DUAL WHERE 1 = 0"});
    // The view's condition is never true, so the read succeeds and finds nothing, just as with an
    // empty table. The error therefore comes from the delete that follows.
    EXPECT_THROW(GetParametrosSessao(), DatabaseError);
}

} // namespace
