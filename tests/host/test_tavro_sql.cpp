// The administrator's shell, run as a program.

#include "tests/common/QtPrinters.h"
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// What one finished run left behind, both streams decoded as UTF-8. In these tests exit code 0
// means success, 1 a database or statement that failed, 2 a refused command line and 130 a run
// stopped by Ctrl-C. Code 3 comes from the child set up below when it cannot change its user.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// `asNobody`: under root, the tool runs as the unprivileged user nobody, for
// whom folder rights hold.
ToolRun tavroSql(const QStringList& args, const QByteArray& input = {}, bool asNobody = false)
{
    QProcess p;
    // A test run that is not root is already held by folder rights, so the user is switched only
    // under root.
    if (asNobody && ::geteuid() == 0)
        p.setChildProcessModifier([] {
            // The group goes first: once setuid has given up root, setgid would be refused. The
            // child leaves through _exit, not exit, so that it does not run the exit handlers or
            // flush the buffers it copied from the test process.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
        });
    p.start(QStringLiteral(TAVRO_SQL_PATH), args);
    p.waitForStarted();
    if (!input.isEmpty())
        p.write(input);
    // Closing the channel gives the tool an end of file on its standard input. A run that reads
    // its script from there would otherwise wait for more text.
    p.closeWriteChannel();
    p.waitForFinished(60000);
    // QProcess has buffered both streams by now, so the whole output is read in one go. The bytes
    // come through unchanged, and the tests can tell CRLF from LF.
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// Gives each test its own temporary folder, removed with its contents when the test ends. The runs
// of one test share nothing but the database file in it, so a second run sees just what the first
// one left on disk.
class TavroSqlTest : public ::testing::Test {
protected:
    // Writes the text under the test's folder and returns its full path. The QFile is closed as it
    // goes out of scope, so the text is on disk before a tool is started on it. WriteOnly cuts an
    // existing file to nothing first, which lets loops reuse one name.
    QString file(const QString& name, const QByteArray& text)
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return path;
    }
    // Only a path: no file is there until a run with --create makes it.
    QString db() const { return dir.filePath(QStringLiteral("plant.db")); }

    QTemporaryDir dir;
};

TEST_F(TavroSqlTest, RunsAScriptAndPrintsEachQueryAsCsv)
{
    // The rows pick the values that are hard to print: a comma with quotes, a number in exponent
    // form, a tiny fraction, a line break inside a literal, nulls, and dates with and without a
    // time. The block holds semicolons of its own, so it must run as one statement up to the line
    // with the slash.
    const QString script = file(QStringLiteral("s.sql"),
        "CREATE TABLE TAVRO_PCP.LOTE (id NUMBER, peso NUMBER(12,3), nome VARCHAR2(40), data_producao DATE);\n"
        "INSERT INTO TAVRO_PCP.LOTE VALUES (1, 12.5, 'PICANHA, \"A\"', TO_DATE('15/12/2026','DD/MM/YYYY'));\n"
        "INSERT INTO TAVRO_PCP.LOTE VALUES (2, 1e20, NULL, TO_DATE('15/12/2026 23:59:59','DD/MM/YYYY HH24:MI:SS'));\n"
        "INSERT INTO TAVRO_PCP.LOTE VALUES (3, 0.000001, 'linha\nquebrada', NULL);\n"
        "BEGIN\n  DELETE TAVRO_PCP.LOTE WHERE id = 99;\nEND;\n/\n"
        "SELECT * FROM TAVRO_PCP.LOTE ORDER BY id;\n"
        "SELECT COUNT(*) total, 7/2 meio FROM TAVRO_PCP.LOTE WHERE 1 = 0;\n");
    const ToolRun r = tavroSql({db(), QStringLiteral("--create"), script});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A field with a comma, quote or line break is quoted and its inner quotes are doubled; a null
    // is an empty field. A date at midnight prints without its time. Records end in CRLF while the
    // break inside a value stays LF, and an empty line parts the two results. COUNT over no rows
    // still gives a row, and 7/2 is 3.5, not 3.
    EXPECT_EQ(r.out,
              QStringLiteral("ID,PESO,NOME,DATA_PRODUCAO\r\n"
                             "1,12.5,\"PICANHA, \"\"A\"\"\",2026-12-15\r\n"
                             "2,100000000000000000000,,2026-12-15 23:59:59\r\n"
                             "3,0.000001,\"linha\nquebrada\",\r\n"
                             "\r\n"
                             "TOTAL,MEIO\r\n"
                             "0,3.5\r\n"));
}

// Arithmetic as Oracle's decimal NUMBER, printed as the shortest text of
// the nearest double: no binary noise.
TEST_F(TavroSqlTest, ArithmeticPrintsAsOracleComputesIt)
{
    // Each column would show a slip into binary arithmetic. In doubles 0.1 + 0.2 is
    // 0.30000000000000004, so D would be 0; the two 38-digit numbers in E round to the same
    // double, so their difference would be 0 instead of 1. In F a third cut off after its last
    // decimal digit and multiplied by 3 falls just short of 1, and the nearest double prints as 1.
    const ToolRun r = tavroSql({db(), QStringLiteral("--create"), QStringLiteral("-e"),
                                QStringLiteral("SELECT 325.141 - 321.466 A, 100 - 99.99 B, 788.095 / 7 C,"
                                               " CASE WHEN 0.1 + 0.2 = 0.3 THEN 1 ELSE 0 END D,"
                                               " 99999999999999999999999999999999999999 - 99999999999999999999999999999999999998 E,"
                                               " 1 / 3 * 3 F FROM DUAL")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("A,B,C,D,E,F\r\n3.675,0.01,112.585,1,1,1\r\n"));
}

TEST_F(TavroSqlTest, BindsTheGivenValues)
{
    // T and N are named in capitals on the command line and in small letters in the query, so bind
    // names must match in either case. The number has to arrive as a number: 2.5 * 2 gives 5. The
    // user is given as ana and USER answers ANA.
    const ToolRun r = tavroSql({db(), QStringLiteral("--create"), QStringLiteral("--user"), QStringLiteral("ana"),
                            QStringLiteral("--bind"), QStringLiteral("T=texto"), QStringLiteral("--bind-number"),
                            QStringLiteral("N=2.5"), QStringLiteral("--bind-date"), QStringLiteral("D=31/01/2027 08:30:00"),
                            QStringLiteral("-e"),
                            QStringLiteral("SELECT :t T, :n * 2 N, TO_CHAR(:d, 'YYYY-MM-DD HH24:MI') D, USER U FROM DUAL")});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("T,N,D,U\r\ntexto,5,2027-01-31 08:30,ANA\r\n"));
}

TEST_F(TavroSqlTest, FirstFailureStopsWithItsMessage)
{
    const QString script = file(QStringLiteral("f.sql"),
        "CREATE TABLE TAVRO.T (A NUMBER);\nINSERT INTO TAVRO.NADA VALUES (1);\nINSERT INTO TAVRO.T VALUES (1);\n");
    const ToolRun r = tavroSql({db(), QStringLiteral("--create"), script});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.trimmed(), QStringLiteral("linha 2: ORA-00942: table or view does not exist"));
    const ToolRun count = tavroSql({db(), QStringLiteral("-e"), QStringLiteral("SELECT COUNT(*) N FROM TAVRO.T")});
    EXPECT_EQ(count.out, QStringLiteral("N\r\n0\r\n"));
}

// Work stands until COMMIT or ROLLBACK, as in a server's SQL tool: ROLLBACK
// undoes what was not committed, at top level and in a block; a failing
// statement undoes only itself; DDL commits; what stands at the end is kept.
TEST_F(TavroSqlTest, TransactionsAsOnTheServer)
{
    // Inside the block, ROLLBACK takes back 3 and 4, and 5 begins a new transaction. CREATE TABLE
    // then commits 5 and 6, so the ROLLBACK after it finds nothing to undo. The last insert offers
    // 8 and then 1, which is already a key, and fails as a whole.
    const QString script = file(QStringLiteral("t.sql"),
        "CREATE TABLE TAVRO.T (A NUMBER PRIMARY KEY);\n"
        "INSERT INTO TAVRO.T VALUES (1);\n"
        "COMMIT;\n"
        "INSERT INTO TAVRO.T VALUES (2);\n"
        "ROLLBACK;\n"
        "INSERT INTO TAVRO.T VALUES (3);\n"
        "BEGIN INSERT INTO TAVRO.T VALUES (4); ROLLBACK; INSERT INTO TAVRO.T VALUES (5); END;\n/\n"
        "INSERT INTO TAVRO.T VALUES (6);\n"
        "CREATE TABLE TAVRO.U (B NUMBER);\n"
        "ROLLBACK;\n"
        "INSERT INTO TAVRO.T VALUES (7);\n"
        "INSERT INTO TAVRO.T SELECT 8 FROM DUAL UNION ALL SELECT 1 FROM DUAL;\n");
    const ToolRun r = tavroSql({db(), QStringLiteral("--create"), script});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("ORA-00001"))) << qPrintable(r.err);
    // 2 and 4 were rolled back (4 with 3, which came before it in the same
    // transaction); 6 was committed by the DDL; the failing insert left no 8.
    const ToolRun rows = tavroSql({db(), QStringLiteral("-e"), QStringLiteral("SELECT A FROM TAVRO.T ORDER BY A")});
    // 7 was never committed by the script, yet it stays: the failing statement after it ends the
    // run with code 1 but does not undo earlier work.
    EXPECT_EQ(rows.out, QStringLiteral("A\r\n1\r\n5\r\n6\r\n7\r\n"));
}

TEST_F(TavroSqlTest, MissingDatabaseWithoutCreateIsAnError)
{
    const ToolRun r = tavroSql({dir.filePath(QStringLiteral("none.db")), QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(r.err.isEmpty());
    // The refused run must not leave an empty file behind, which a later run would then find in
    // place of a missing one.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("none.db"))));
}

// A file cut short (a copy that stopped, a full disk) is named in the
// message, with the code a damaged block has.
TEST_F(TavroSqlTest, ATruncatedFileIsNamedWithTheCodeOfADamagedBlock)
{
    // The script comes over standard input here, as neither -e nor a script file is given. 20000
    // rows of some 150 characters make about 3 MB, so cutting the file in half takes away table
    // data and leaves its beginning whole.
    const ToolRun made = tavroSql({db(), QStringLiteral("--create")},
                                  "CREATE TABLE TAVRO.T (A NUMBER, B VARCHAR2(200));\n"
                                  "INSERT INTO TAVRO.T WITH SEQ (I) AS (SELECT 1 FROM DUAL UNION ALL "
                                  "SELECT I + 1 FROM SEQ WHERE I < 20000) SELECT I, RPAD('x', 150, 'y') FROM SEQ;\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    QFile file(db());
    // The first run has ended, so nothing else holds the file. Both size and resize work by name
    // here, without opening it.
    ASSERT_TRUE(file.resize(file.size() / 2));
    // SUM needs the value of every row and the table has no index, so the read must reach the part
    // that was cut off.
    const ToolRun r = tavroSql({db(), QStringLiteral("-e"), QStringLiteral("SELECT SUM(A) S FROM TAVRO.T")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("ORA-01578: ")) && r.err.contains(db())) << r.err.toStdString();
}

// A file that is there but holds no database, and one its folder does not
// let be made, say so instead of a name left unresolved.
TEST_F(TavroSqlTest, AnEmptyFileOrAFolderWithoutWriteRightIsNamedForWhatItIs)
{
    // The file exists with zero bytes, which sets it apart from the missing database tested above:
    // the message has to name the path and say that the file is empty.
    const QString empty = file(QStringLiteral("vazio.db"), QByteArray());
    const ToolRun r = tavroSql({empty, QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL")});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("ORA-27048: ")) && r.err.contains(empty)
                && r.err.contains(QStringLiteral("vazio")))
        << r.err.toStdString();

    // Root writes into any folder: there the tool runs as nobody, who may
    // pass through the test's folder but not write into the read-only one.
    const QString folder = dir.filePath(QStringLiteral("somente-leitura"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto readAndPass = QFileDevice::ReadOwner | QFileDevice::ExeOwner | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    // QTemporaryDir makes its folder for the owner alone, so nobody could not even pass through
    // it. The owner keeps the right to write, needed to clean up afterwards.
    QFile::setPermissions(dir.path(), readAndPass | QFileDevice::WriteOwner);
    // The write right is missing for the owner too. That covers a test run without root, where the
    // tool runs as the folder's owner.
    QFile::setPermissions(folder, readAndPass);
    const ToolRun made = tavroSql({folder + QStringLiteral("/planta.db"), QStringLiteral("--create"), QStringLiteral("-e"),
                                   QStringLiteral("SELECT 1 FROM DUAL")},
                                  {}, true);
    // 3 is the code the child gives when it could not change its user. The check keeps that from
    // being read as the tool's own answer.
    ASSERT_NE(made.exitCode, 3) << "could not become nobody";
    // Gives the owner all rights again so that the temporary folder can be removed.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(made.exitCode, 1);
    EXPECT_TRUE(made.err.startsWith(QStringLiteral("ORA-01119: ")) && made.err.contains(folder)) << made.err.toStdString();
}

TEST_F(TavroSqlTest, AFailingQueryPrintsOnlyItsMessage)
{
    // Rows are read in the order they were written: 1, 2, 3.
    tavroSql({db(), QStringLiteral("--create")},
             "CREATE TABLE TAVRO.T (A NUMBER);\nINSERT INTO TAVRO.T VALUES (1);\n"
             "INSERT INTO TAVRO.T VALUES (2);\nINSERT INTO TAVRO.T VALUES (3);\n");
    // The three queries fail at different moments. A - 1 is 0 on the first row; A - 3 gives -3 and
    // -6 for the first two rows and divides by zero on the third; the unknown column fails before
    // a row is read.
    const struct {
        const char* what;
        const char* query;
        const char* message;
    } cases[] = {
        {"on its first row", "SELECT 6 / (A - 1) Q FROM TAVRO.T", "ORA-01476: divisor is equal to zero"},
        {"after some rows", "SELECT 6 / (A - 3) Q FROM TAVRO.T", "ORA-01476: divisor is equal to zero"},
        {"when translated", "SELECT NADA FROM TAVRO.T", "ORA-00904: \"NADA\": invalid identifier"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString script = file(QStringLiteral("q.sql"),
                                    QByteArray("SELECT COUNT(*) N FROM TAVRO.T;\n\n") + c.query + ";\nSELECT 1 X FROM DUAL;\n");
        const ToolRun r = tavroSql({db(), script});
        EXPECT_EQ(r.exitCode, 1);
        // The output ends with the count. Neither the header of the failing query nor the rows it
        // had already produced may appear, so a result can be printed only once it is complete. X
        // is missing because the run stopped.
        EXPECT_EQ(r.out, QStringLiteral("N\r\n3\r\n"));
        EXPECT_EQ(r.err.trimmed(), QStringLiteral("linha 3: ") + QString::fromUtf8(c.message));

        // The same query through -e gives the bare message: the line prefix belongs to scripts.
        const ToolRun one = tavroSql({db(), QStringLiteral("-e"), QString::fromUtf8(c.query)});
        EXPECT_EQ(one.exitCode, 1);
        EXPECT_EQ(one.out, QString());
        EXPECT_EQ(one.err.trimmed(), QString::fromUtf8(c.message));
    }
}

TEST_F(TavroSqlTest, DataChangesReportTheirRowsBesideTheResults)
{
    // The second insert doubles one row to two, the update turns 1 and 2 into 10 and 20, and the
    // deletes take none and then both. Small letters and a leading comment must not hide what kind
    // of statement it is.
    const ToolRun r = tavroSql({db(), QStringLiteral("--create")},
                               "CREATE TABLE TAVRO.T (A NUMBER);\n"
                               "INSERT INTO TAVRO.T VALUES (1);\n"
                               "insert into tavro.t select a + 1 from tavro.t;\n"
                               "/* all of them */ UPDATE TAVRO.T SET A = A * 10;\n"
                               "SELECT A FROM TAVRO.T ORDER BY A;\n"
                               "DELETE TAVRO.T WHERE A = 99;\n"
                               "DELETE FROM TAVRO.T;\n"
                               "BEGIN\n  INSERT INTO TAVRO.T VALUES (5);\nEND;\n/\n");
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, QStringLiteral("A\r\n10\r\n20\r\n"));
    // The counts go to the error stream, so standard output stays plain CSV. CREATE TABLE, the
    // query and the block report nothing. One row takes the singular; 0 takes the plural, like 2.
    EXPECT_EQ(r.err, QStringLiteral("1 linha inserida.\n1 linha inserida.\n2 linhas atualizadas.\n0 linhas excluídas.\n"
                                    "2 linhas excluídas.\n"));
}

TEST_F(TavroSqlTest, DictionaryViewsListWhatTheFileHolds)
{
    // The columns cover what the views must translate: INTEGER is listed as NUMBER and VARCHAR as
    // VARCHAR2. ID is not nullable through its primary key, PESO through NOT NULL. The view's
    // columns come out nullable even though they rest on those two.
    const ToolRun made = tavroSql({db(), QStringLiteral("--create")},
                                  "CREATE TABLE TAVRO_PCP.LOTE (ID NUMBER(10) PRIMARY KEY, PESO NUMBER(12,3) NOT NULL,\n"
                                  "  PRODUTO VARCHAR2(40), CONTADO INTEGER, DATA_PRODUCAO DATE);\n"
                                  "CREATE TABLE TAVRO.EMPRESA (CODIGO NUMBER NOT NULL);\n"
                                  "CREATE VIEW TAVRO_PCP.V_LOTE AS SELECT ID, PESO FROM TAVRO_PCP.LOTE;\n"
                                  "CREATE TABLE RASCUNHO (X VARCHAR(5));\n");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();

    // RASCUNHO was made without a schema, so it shows as DEMO's table for DEMO and among
    // tavro_pcp's own for that user. V_LOTE appears among the columns but not in ALL_TABLES. The
    // last case joins the two views, so they must work as ordinary tables in a query.
    const struct {
        const char* user;
        const char* query;
        const char* csv;
    } cases[] = {
        // A table without a schema belongs to whoever is logged on.
        {"DEMO", "SELECT OWNER, TABLE_NAME FROM ALL_TABLES ORDER BY OWNER, TABLE_NAME",
         "OWNER,TABLE_NAME\r\nDEMO,RASCUNHO\r\nTAVRO,EMPRESA\r\nTAVRO_PCP,LOTE\r\n"},
        {"tavro_pcp", "SELECT * FROM USER_TABLES ORDER BY TABLE_NAME", "TABLE_NAME\r\nLOTE\r\nRASCUNHO\r\n"},
        {"DEMO", "SELECT table_name FROM user_tables", "TABLE_NAME\r\nRASCUNHO\r\n"},
        {"DEMO",
         "SELECT OWNER, TABLE_NAME, COLUMN_NAME, DATA_TYPE, COLUMN_ID, NULLABLE FROM ALL_TAB_COLUMNS "
         "WHERE OWNER = 'TAVRO_PCP' ORDER BY TABLE_NAME, COLUMN_ID",
         "OWNER,TABLE_NAME,COLUMN_NAME,DATA_TYPE,COLUMN_ID,NULLABLE\r\n"
         "TAVRO_PCP,LOTE,ID,NUMBER,1,N\r\n"
         "TAVRO_PCP,LOTE,PESO,NUMBER,2,N\r\n"
         "TAVRO_PCP,LOTE,PRODUTO,VARCHAR2,3,Y\r\n"
         "TAVRO_PCP,LOTE,CONTADO,NUMBER,4,Y\r\n"
         "TAVRO_PCP,LOTE,DATA_PRODUCAO,DATE,5,Y\r\n"
         "TAVRO_PCP,V_LOTE,ID,NUMBER,1,Y\r\n"
         "TAVRO_PCP,V_LOTE,PESO,NUMBER,2,Y\r\n"},
        {"DEMO",
         "SELECT c.TABLE_NAME, c.DATA_TYPE FROM ALL_TABLES t, ALL_TAB_COLUMNS c "
         "WHERE c.OWNER = t.OWNER AND c.TABLE_NAME = t.TABLE_NAME AND t.OWNER <> 'TAVRO_PCP' ORDER BY 1",
         "TABLE_NAME,DATA_TYPE\r\nEMPRESA,NUMBER\r\nRASCUNHO,VARCHAR2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const ToolRun r = tavroSql({db(), QStringLiteral("--user"), QString::fromUtf8(c.user), QStringLiteral("-e"),
                                    QString::fromUtf8(c.query)});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        EXPECT_EQ(r.out, QString::fromUtf8(c.csv));
    }
}

TEST_F(TavroSqlTest, CommandLinesItRefuses)
{
    // Help that was asked for goes to standard output with code 0. The refusals below print the
    // same usage on the error stream with code 2, which keeps them apart from the code 1 of a
    // failed statement.
    const ToolRun help = tavroSql({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.startsWith(QStringLiteral("uso: tavro-sql"))) << help.out.toStdString();

    const QString script = file(QStringLiteral("s.sql"), "SELECT 1 FROM DUAL;\n");
    // Each case breaks one rule of the command line. The date is valid in itself but not written
    // day first, the form the bind test above uses.
    const struct {
        const char* what;
        QStringList arguments;
    } cases[] = {
        {"no database", {}},
        {"unknown option", {db(), QStringLiteral("--verbose")}},
        {"statement and script", {db(), QStringLiteral("-e"), QStringLiteral("SELECT 1 FROM DUAL"), script}},
        {"stray argument", {db(), script, QStringLiteral("extra")}},
        {"option without its value", {db(), QStringLiteral("-e")}},
        {"bind without a name", {db(), QStringLiteral("--bind"), QStringLiteral("texto")}},
        {"number that is not one", {db(), QStringLiteral("--bind-number"), QStringLiteral("N=dez")}},
        {"date in another shape", {db(), QStringLiteral("--bind-date"), QStringLiteral("D=2026-12-15")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun r = tavroSql(c.arguments);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.err.contains(QStringLiteral("uso: tavro-sql"))) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
    }
}

// Ctrl-C stops the statement running and undoes it whole; the statements
// before it stay done as they were reported, the ones after it never run,
// and the file answers the next run. The signal goes once the last change
// before the long statement has reported its row.
TEST_F(TavroSqlTest, CtrlCCancelsTheRunningStatementWithStatus130)
{
    // Counting to four billion far outlasts the test, so the signal finds the statement still
    // running. The text ends before its main SELECT, so it serves both a query and an insert.
    const char* endless = "WITH SEQ (I) AS (SELECT 1 FROM DUAL UNION ALL SELECT I + 1 FROM SEQ WHERE I < 4000000000)\n";
    const struct {
        const char* what;
        QByteArray statement;
    } cases[] = {
        {"a query", QByteArray(endless) + "SELECT COUNT(*) FROM SEQ;\n"},
        {"a long insert", QByteArray("INSERT INTO TAVRO_PCP.LOTE\n") + endless + "SELECT I FROM SEQ;\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The second case needs a new file: with the first one's tables still there, CREATE TABLE
        // would fail.
        QFile::remove(db());
        const QString script = file(QStringLiteral("long.sql"),
            "CREATE TABLE TAVRO_PCP.LOTE (id NUMBER);\n"
            "CREATE TABLE TAVRO.T (A NUMBER PRIMARY KEY, B VARCHAR2(10));\n"
            "INSERT INTO TAVRO_PCP.LOTE VALUES (1);\n"
            "INSERT INTO TAVRO.T SELECT 1, 'um' FROM DUAL UNION ALL SELECT 2, 'dois' FROM DUAL;\n"
            "UPDATE TAVRO.T SET B = 'UM' WHERE A = 1;\n"
            "DELETE TAVRO.T WHERE A = 2;\n" + c.statement
            + "INSERT INTO TAVRO_PCP.LOTE VALUES (2);\n");
        // tavroSql waits for the program to end, and this test has to send a signal while it runs,
        // so it drives its own process.
        QProcess p;
        // Blocked until the program takes it over: an early Ctrl-C waits for
        // it instead of killing the program outright.
        p.setChildProcessModifier([] {
            sigset_t interrupt;
            sigemptyset(&interrupt);
            sigaddset(&interrupt, SIGINT);
            // The signal mask survives exec, so the tool starts with SIGINT blocked, and a signal
            // sent meanwhile stays pending.
            sigprocmask(SIG_BLOCK, &interrupt, nullptr);
        });
        // waitForReadyRead watches the current read channel only. The row reports come on the
        // error stream, so without this the wait below would miss them.
        p.setReadChannel(QProcess::StandardError);
        p.start(QStringLiteral(TAVRO_SQL_PATH), {db(), QStringLiteral("--create"), script});
        ASSERT_TRUE(p.waitForStarted());
        QByteArray err;
        // Text arrives in pieces that may end in the middle of a line, so it is gathered until the
        // whole report is there. The phrase comes from the DELETE, the last statement before the
        // endless one.
        while (!err.contains("1 linha excluída.")) {
            ASSERT_TRUE(p.waitForReadyRead(60000)) << err.constData();
            err += p.readAllStandardError();
        }
        ::kill(static_cast<pid_t>(p.processId()), SIGINT);
        ASSERT_TRUE(p.waitForFinished(60000));
        err += p.readAllStandardError();
        // Death by the signal itself would be reported as CrashExit. The tool must catch it, undo
        // the statement and leave with 130 by its own hand.
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 130);
        EXPECT_EQ(p.readAllStandardOutput(), QByteArray());
        // The whole stream is compared, so a report for the cancelled insert or for the one after
        // it would fail the test.
        EXPECT_EQ(QString::fromUtf8(err),
                  QStringLiteral("1 linha inserida.\n2 linhas inseridas.\n1 linha atualizada.\n1 linha excluída.\n"
                                 "tavro-sql: instrução cancelada pelo usuário (Ctrl-C).\n"));

        // The join has no condition, so its rows are those of one table times those of the other.
        // One line means one row in each: nothing is left of the cancelled insert, the last insert
        // did not run, and the deletion of row 2 held. UM shows that the update held too.
        const ToolRun after = tavroSql({db(), QStringLiteral("-e"),
                                        QStringLiteral("SELECT id, B FROM TAVRO_PCP.LOTE, TAVRO.T")});
        EXPECT_EQ(after.exitCode, 0) << after.err.toStdString();
        EXPECT_EQ(after.out, QStringLiteral("ID,B\r\n1,UM\r\n"));
    }
}

} // namespace
