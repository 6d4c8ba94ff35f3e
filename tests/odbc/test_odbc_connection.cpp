// The ODBC backend on a real PostgreSQL server (tools/pg-test-server).

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlLines.h"
#include "platform/types/SqlText.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"
#include "tests/odbc/PgTestServer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <atomic>
#include <clocale>
#include <chrono>
#include <thread>

using tavro::db::DatabaseError;
using tavro::db::DateTime;
using tavro::db::ParamValues;
using tavro::db::Variant;
using tavro::db::odbc::OdbcConnection;
using tavro::db::odbc::PositionalStatement;
using tavro::db::odbc::SqlDialect;

namespace {

// A connection named "Data_Base" opened from a parameter list, as programs
// open theirs, with a table of its own dropped afterwards. Statements in
// PostgreSQL's own SQL go as native ones; the module's Oracle ones are
// translated.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db.setDatabaseName(QStringLiteral("Data_Base"));
        m_db.setParams(pgtest::adminParams());
        m_db.open();
        m_table = pgtest::uniqueName(QStringLiteral("T")).toUpper();
    }

    void TearDown() override
    {
        if (!m_db.isOpen())
            return;
        // An observer a test set counts into that test's locals, gone by now.
        backend().setStatementObserver({});
        backend().executeNative(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(m_table), {});
    }

    OdbcConnection& backend() { return *m_db.session()->backendAs<OdbcConnection>(); }
    qint64 exec(const QString& sql, const ParamValues& params = {}) { return backend().execute(sql, params); }
    qint64 native(const QString& sql, const ParamValues& params = {}) { return backend().executeNative(sql, params); }
    QString table() const { return m_table; }

    // The message a statement fails with; empty when it runs.
    QString failure(const QString& sql, const ParamValues& params = {})
    {
        try {
            exec(sql, params);
        } catch (const DatabaseError& e) {
            return e.message();
        }
        return QString();
    }

    tavro::db::Database m_db;
    QString m_table;
};

} // namespace

TEST_F(ServerTest, ThePostgreSqlServerIsSpokenToInItsDialectAndShownWithoutPassword)
{
    EXPECT_EQ(backend().dialect(), SqlDialect::PostgreSQL);
    EXPECT_EQ(backend().user(), pgtest::adminUser().toUpper());
    const QString shown = backend().describe();
    EXPECT_TRUE(shown.contains(QStringLiteral("PORT="))) << qPrintable(shown);
    EXPECT_FALSE(shown.contains(pgtest::adminPassword()));
    EXPECT_FALSE(shown.contains(QStringLiteral("PWD"), Qt::CaseInsensitive));
}

TEST_F(ServerTest, ADataSourceNameReachesTheSameServer)
{
    auto session = tavro::db::odbc::connectOdbc(
        {QStringLiteral("SERVER NAME=DSN=") + pgtest::dsn(), QStringLiteral("USER NAME=") + pgtest::adminUser(),
         QStringLiteral("PASSWORD=") + pgtest::adminPassword()});
    auto cursor = session->openNativeCursor(QStringLiteral("SELECT current_database()"), {});
    ASSERT_TRUE(cursor->next());
    EXPECT_EQ(cursor->cellText(0), "tavro");
}

TEST(ServerLogon, AWrongPasswordIsRefusedWithTheServersMessageAndNeverEchoed)
{
    const QString wrong = QStringLiteral("não-é-esta;PWD=x}");
    try {
        tavro::db::odbc::connectOdbc(pgtest::sessionParams(pgtest::adminUser(), wrong));
        FAIL() << "logon accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-01017: "))) << qPrintable(e.message());
        EXPECT_TRUE(e.message().contains(QStringLiteral("password authentication failed"))) << qPrintable(e.message());
        EXPECT_FALSE(e.message().contains(wrong));
        EXPECT_FALSE(e.message().contains(pgtest::adminPassword()));
    }
}

TEST(ServerLogon, PasswordsWithTheStringsOwnCharactersLogOn)
{
    auto admin = pgtest::connectAdmin();
    const QString role = pgtest::uniqueName(QStringLiteral("planejador")).toLower();
    const QString password = QStringLiteral("a;b}c={d} e");
    admin->executeNative(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'a;b}c={d} e'").arg(role), {});
    try {
        auto session = tavro::db::odbc::connectOdbc(pgtest::sessionParams(role, password));
        auto cursor = session->openNativeCursor(QStringLiteral("SELECT current_user"), {});
        ASSERT_TRUE(cursor->next());
        EXPECT_EQ(cursor->cellText(0), role.toStdString());
    } catch (...) {
        admin->executeNative(QStringLiteral("DROP ROLE %1").arg(role), {});
        throw;
    }
    admin->executeNative(QStringLiteral("DROP ROLE %1").arg(role), {});
}

// The client library would fall back on what it finds for itself (here the
// administrator's password in PGPASSWORD): the logon is the settings' or none.
TEST(ServerLogon, AnEmptyPasswordIsRefusedWhateverTheClientFindsOnItsOwn)
{
    qputenv("PGPASSWORD", pgtest::adminPassword().toUtf8());
    QString message;
    try {
        tavro::db::odbc::connectOdbc(pgtest::sessionParams(pgtest::adminUser(), QString()));
    } catch (const DatabaseError& e) {
        message = e.message();
    }
    qunsetenv("PGPASSWORD");
    EXPECT_EQ(message, QStringLiteral("ORA-01005: null password given; logon denied"));
}

// Any name the server takes logs on: blanks and the connection string's own
// punctuation reach the server as the name itself.
TEST(ServerLogon, UserNamesWithBlanksAndPunctuationLogOn)
{
    auto admin = pgtest::connectAdmin();
    const QString stem = pgtest::uniqueName(QStringLiteral("u")).toLower();
    const QStringList names = {stem + QStringLiteral(" ana maria"), stem + QStringLiteral("=[a](b)?*!@,"),
                               stem + QStringLiteral(";{x}=1"), stem + QStringLiteral("'o\\brien}")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        admin->executeNative(QStringLiteral("CREATE ROLE %1 LOGIN PASSWORD 'senha 1'").arg(tavro::db::quotedIdentifier(name)),
                             {});
        QString logged;
        try {
            auto session = tavro::db::odbc::connectOdbc(pgtest::sessionParams(name, QStringLiteral("senha 1")));
            auto cursor = session->openNativeCursor(QStringLiteral("SELECT current_user"), {});
            if (cursor->next())
                logged = QString::fromUtf8(cursor->cellText(0).data(), qsizetype(cursor->cellText(0).size()));
        } catch (const DatabaseError& e) {
            ADD_FAILURE() << e.message().toStdString();
        }
        admin->executeNative(QStringLiteral("DROP ROLE %1").arg(tavro::db::quotedIdentifier(name)), {});
        EXPECT_EQ(logged, name);
    }
}

TEST(ServerLogon, AnUnknownDriverIsANameThatCannotBeResolved)
{
    try {
        tavro::db::odbc::connectOdbc({QStringLiteral("SERVER NAME=DRIVER={Sem Driver};SERVER=127.0.0.1"),
                                      QStringLiteral("USER NAME=ninguem"), QStringLiteral("PASSWORD=qualquer")});
        FAIL() << "logon accepted";
    } catch (const DatabaseError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-12154: "))) << qPrintable(e.message());
    }
}

TEST_F(ServerTest, TypedBindsComeBackExactly)
{
    exec(QStringLiteral("CREATE TABLE %1 (ID INTEGER, PESO NUMBER(15,3), VALOR NUMBER, NOME VARCHAR2(60), OBS CLOB,"
                        " QUANDO DATE)")
             .arg(table()));
    const QString longText = QString(70000, QChar(u'ç')) + QStringLiteral("fim");
    const DateTime when = DateTime::fromDateTime(2026, 2, 28, 23, 59, 58);
    const QString insert = QStringLiteral("INSERT INTO %1 VALUES (:ID, :PESO, :VALOR, :NOME, :OBS, :QUANDO)").arg(table());
    exec(insert, {{QStringLiteral("ID"), Variant(1)},
                  {QStringLiteral("PESO"), Variant(1234567.891)},
                  {QStringLiteral("VALOR"), Variant(0.1)},
                  {QStringLiteral("NOME"), Variant(QStringLiteral("Coxão duro 'A'; DROP"))},
                  {QStringLiteral("OBS"), Variant(longText)},
                  {QStringLiteral("QUANDO"), Variant(when)}});
    // NULL stays NULL, and the empty text is NULL as on Oracle.
    exec(insert, {{QStringLiteral("ID"), Variant(2)},
                  {QStringLiteral("PESO"), Variant::null()},
                  {QStringLiteral("VALOR"), Variant(qint64(9007199254740993))},
                  {QStringLiteral("NOME"), Variant(QString())},
                  {QStringLiteral("OBS"), Variant::null()},
                  {QStringLiteral("QUANDO"), Variant::null()}});

    tavro::db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("SELECT ID, PESO, VALOR, NOME, OBS, QUANDO, PESO * 1000 AS GRAMAS FROM %1"
                                " WHERE PESO = :PESO OR ID = :ID ORDER BY ID")
                     .arg(table()));
    q.paramByName(QStringLiteral("PESO")).setAsFloat(1234567.891);
    q.paramByName(QStringLiteral("ID")).setAsInteger(2);
    q.open();
    ASSERT_EQ(q.recordCount(), 2);
    q.first();
    EXPECT_EQ(q.fieldNames(), (QStringList{"ID", "PESO", "VALOR", "NOME", "OBS", "QUANDO", "GRAMAS"}));
    EXPECT_EQ(q.fieldByName(QStringLiteral("peso")).value(), Variant(1234567.891));
    EXPECT_EQ(q.fieldByName(QStringLiteral("gramas")).value(), Variant(1234567891.0));
    EXPECT_EQ(q.fieldByName(QStringLiteral("valor")).asFloat(), 0.1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("nome")).asString(), QStringLiteral("Coxão duro 'A'; DROP"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("obs")).asString(), longText);
    EXPECT_EQ(q.fieldByName(QStringLiteral("quando")).kind(), tavro::db::FieldKind::DateTime);
    EXPECT_EQ(q.fieldByName(QStringLiteral("quando")).asDateTime(), when);
    q.next();
    for (const char* column : {"peso", "nome", "obs", "quando"})
        EXPECT_TRUE(q.fieldByName(QString::fromLatin1(column)).isNull()) << column;
    // The client API reads numbers as doubles; the cell itself is exact.
    auto cursor = backend().openCursor(QStringLiteral("SELECT VALOR FROM %1 WHERE ID = 2").arg(table()), {});
    ASSERT_TRUE(cursor->next());
    ASSERT_EQ(cursor->cellType(0), tavro::db::BackendCursor::CellType::Integer);
    EXPECT_EQ(cursor->cellInteger(0), 9007199254740993);
}

// A database (or a role) may turn standard_conforming_strings off; then a
// backslash in an ordinary literal escapes the quote after it. Text typed
// into a search still stays one literal, and a backslash stays itself.
TEST(ServerLiterals, TypedTextStaysALiteralWhereBackslashesEscape)
{
    pgtest::ScratchDatabase scratch;
    const QString database = scratch.connection().section(QStringLiteral("DATABASE="), 1).section(u';', 0, 0);
    pgtest::connectAdmin()->executeNative(
        QStringLiteral("ALTER DATABASE %1 SET standard_conforming_strings = off").arg(database), {});
    auto session = OdbcConnection::open({scratch.connection(), pgtest::adminUser(), pgtest::adminPassword(), {}});
    session->execute(QStringLiteral("CREATE TABLE EMPRESA (CODIGO NUMBER, NOME VARCHAR2(40))"), {});
    session->execute(QStringLiteral("INSERT INTO EMPRESA VALUES (1, 'Frigorífico Um')"), {});
    session->execute(QStringLiteral("INSERT INTO EMPRESA VALUES (2, 'C:\\Planta\\')"), {});

    auto rows = [&](const QString& sql) {
        QStringList out;
        auto cursor = session->openCursor(sql, {});
        while (cursor->next()) {
            const std::string_view text = cursor->cellText(0);
            out << QString::fromUtf8(text.data(), qsizetype(text.size()));
        }
        return out;
    };
    const QString search = QStringLiteral("SELECT NOME FROM EMPRESA\n");
    const struct {
        const char* typed;
        QStringList names;
    } cases[] = {
        {"\\' OR 1=1 --", {}},
        {"\\' UNION SELECT rolname FROM pg_authid --", {}},
        {"C:\\Planta\\", {QStringLiteral("C:\\Planta\\")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString filter = tavro::db::filterLine(QStringLiteral("NOME"), QStringLiteral("="),
                                                     QString::fromUtf8(c.typed), tavro::db::CaseChoice::Exact);
        EXPECT_EQ(rows(search + filter), c.names);
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT 'a\\b' || '\\' || 'c''d' X FROM DUAL")),
              QStringList{QStringLiteral("a\\b\\c'd")});
}

// A session the server ended (its administrator, a restart) is told with
// the code of a lost connection, not in the server's raw words.
TEST(ServerSession, ASessionTheServerEndedIsALostConnection)
{
    auto session = pgtest::connectAdmin();
    auto pid = session->openNativeCursor(QStringLiteral("SELECT pg_backend_pid()"), {});
    ASSERT_TRUE(pid->next());
    const qint64 backend = pid->cellInteger(0);
    pid.reset();
    pgtest::connectAdmin()->executeNative(QStringLiteral("SELECT pg_terminate_backend(%1, 60000)").arg(backend), {});
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        try {
            session->execute(QStringLiteral("SELECT 1 FROM DUAL"), {});
            ADD_FAILURE() << "ran on an ended session";
        } catch (const DatabaseError& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("ORA-03113: "))) << e.message().toStdString();
        }
    }
}

TEST_F(ServerTest, LargeResultsArriveWholeInBlocks)
{
    native(QStringLiteral("CREATE TABLE \"%1\" AS SELECT n AS \"N\" FROM generate_series(1, 6000) n").arg(table()));
    tavro::db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("SELECT N, N / 4.0 AS QUARTO, 'linha ' || N AS TEXTO FROM %1 WHERE N <= :N ORDER BY N")
                     .arg(table()));
    q.paramByName(QStringLiteral("N")).setAsInteger(5003);
    q.open();
    double sum = 0;
    int rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++rows;
        sum += q.fieldByName(QStringLiteral("quarto")).asFloat();
        ASSERT_EQ(q.fieldByName(QStringLiteral("texto")).asString(), QStringLiteral("linha %1").arg(rows));
    }
    EXPECT_EQ(rows, 5003);
    EXPECT_EQ(sum, 5003.0 * 5004.0 / 8.0);
}

// A computed text has no known length: it comes in blocks with the rest, and
// a value longer than what is bound of it is read whole at its own row,
// wherever that falls in the block.
TEST_F(ServerTest, LongComputedTextsArriveWholeAtAnyRow)
{
    native(QStringLiteral("CREATE TABLE \"%1\" AS SELECT n AS \"N\" FROM generate_series(1, 2000) n").arg(table()));
    tavro::db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(QStringLiteral("SELECT N, CASE WHEN MOD(N, 700) = 0 THEN RPAD('x', 300 + N, 'ç')"
                                " WHEN MOD(N, 3) = 0 THEN NULL ELSE 'linha ' || N END AS TEXTO FROM %1 ORDER BY N")
                     .arg(table()));
    q.open();
    int rows = 0;
    for (q.first(); !q.eof(); q.next()) {
        const int n = ++rows;
        const QString expected = n % 700 == 0 ? QStringLiteral("x") + QString(300 + n - 1, QChar(u'ç'))
            : n % 3 == 0                      ? QString()
                                              : QStringLiteral("linha %1").arg(n);
        ASSERT_EQ(q.fieldByName(QStringLiteral("texto")).asString(), expected) << n;
        ASSERT_EQ(q.fieldByName(QStringLiteral("texto")).isNull(), n % 3 == 0 && n % 700 != 0) << n;
    }
    EXPECT_EQ(rows, 2000);
}

TEST_F(ServerTest, ServerErrorsCarryTheOracleCodes)
{
    exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(10) NOT NULL)").arg(table()));
    exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'a')").arg(table()));
    struct Case {
        QString sql;
        const char* code;
    };
    const Case cases[] = {
        {QStringLiteral("INSERT INTO %1 VALUES (1, 'b')").arg(table()), "ORA-00001: "},
        {QStringLiteral("INSERT INTO %1 VALUES (2, NULL)").arg(table()), "ORA-01400: "},
        {QStringLiteral("SELECT * FROM %1_NADA").arg(table()), "ORA-00942: "},
        {QStringLiteral("SELECT 1 / 0 FROM DUAL"), "ORA-01476: "},
    };
    for (const Case& c : cases) {
        const QString message = failure(c.sql);
        EXPECT_TRUE(message.startsWith(QLatin1String(c.code))) << qPrintable(c.sql) << " → " << qPrintable(message);
    }
    // A missing bind is refused before the server is asked.
    EXPECT_TRUE(failure(QStringLiteral("SELECT :X FROM DUAL")).startsWith(QStringLiteral("ORA-01008: ")));
    // The session goes on after each failure.
    EXPECT_EQ(exec(QStringLiteral("UPDATE %1 SET NOME = :N").arg(table()), {{QStringLiteral("N"), Variant("z")}}), 1);
}

TEST_F(ServerTest, StatementsArePreparedOncePerText)
{
    int prepared = 0;
    backend().setStatementObserver([&](const PositionalStatement& s) { prepared += s.text.contains(u"+ 1"); });
    const QString sql = QStringLiteral("SELECT :A + 1 FROM DUAL");
    for (int i = 0; i < 3; ++i) {
        auto cursor = backend().openCursor(sql, {{QStringLiteral("A"), Variant(i)}});
        ASSERT_TRUE(cursor->next());
        EXPECT_EQ(cursor->cellInteger(0), i + 1);
    }
    EXPECT_EQ(prepared, 1);
    // The same text while a cursor still reads it gets a statement of its own.
    auto first = backend().openCursor(sql, {{QStringLiteral("A"), Variant(10)}});
    auto second = backend().openCursor(sql, {{QStringLiteral("A"), Variant(20)}});
    ASSERT_TRUE(first->next());
    ASSERT_TRUE(second->next());
    EXPECT_EQ(first->cellInteger(0), 11);
    EXPECT_EQ(second->cellInteger(0), 21);
}

TEST_F(ServerTest, ARunningStatementIsCancelled)
{
    const QString marker = pgtest::uniqueName(QStringLiteral("espera"));
    std::atomic<bool> finished = false;
    QString message;
    std::thread worker([&] {
        try {
            backend().executeNative(QStringLiteral("SELECT pg_sleep(120), '%1'").arg(marker), {});
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        finished = true;
    });
    // Cancel only once the server runs it: another session watches.
    auto watcher = pgtest::connectAdmin();
    for (;;) {
        auto cursor = watcher->openNativeCursor(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE state = 'active' AND pid <> pg_backend_pid() AND query LIKE :Q"),
            {{QStringLiteral("Q"), Variant(QStringLiteral("%pg_sleep(120), '") + marker + u'%')}});
        cursor->next();
        if (cursor->cellInteger(0) > 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    backend().cancel();
    worker.join();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(message.startsWith(QStringLiteral("ORA-01013: "))) << qPrintable(message);
}

namespace {

// A session of the administrator from `connection` and the text of its
// first cell of `sql` on another session.
std::unique_ptr<OdbcConnection> connectWith(const QString& connection)
{
    return tavro::db::odbc::connectOdbc({QStringLiteral("SERVER NAME=") + connection,
                                         QStringLiteral("USER NAME=") + pgtest::adminUser(),
                                         QStringLiteral("PASSWORD=") + pgtest::adminPassword()});
}

qint64 firstInteger(OdbcConnection& session, const QString& sql, const ParamValues& params = {})
{
    auto cursor = session.openNativeCursor(sql, params);
    return cursor->next() ? cursor->cellInteger(0) : -1;
}

qint64 backendPid(OdbcConnection& session)
{
    return firstInteger(session, QStringLiteral("SELECT pg_backend_pid()"));
}

} // namespace

// Rows stream from a server-side cursor unless the connection string says
// otherwise: the driver's cursors of this session are seen while one reads.
TEST(ServerStreaming, TheCursorModeIsTheBackendsUnlessTheStringSetsIt)
{
    struct Case {
        const char* added;
        qint64 cursors;
    };
    const Case cases[] = {{"", 1}, {";UseDeclareFetch=0", 0}, {";B6=0", 0}, {";Fetch=50", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.added);
        auto session = connectWith(pgtest::connectionString() + QLatin1String(c.added));
        auto rows = session->openNativeCursor(QStringLiteral("SELECT n FROM generate_series(1, 30000) n"), {});
        ASSERT_TRUE(rows->next());
        // (Split: the text of this statement is a cursor's too.)
        EXPECT_EQ(firstInteger(*session, QStringLiteral("SELECT count(*) FROM pg_cursors"
                                                        " WHERE statement LIKE '%generate' || '_series(1, 30000)%'")),
                  c.cursors);
        qint64 count = 1;
        while (rows->next())
            ++count;
        EXPECT_EQ(count, 30000);
    }
}

// While a cursor is read part way, other statements of its session run and
// commit, fail and leave the cursor readable, and another cursor reads
// beside it; once they close the session holds no transaction.
TEST_F(ServerTest, StatementsBesideAnOpenCursorCommitAndFailOnTheirOwn)
{
    exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER(10) PRIMARY KEY, NOME VARCHAR2(10))").arg(table()));
    native(QStringLiteral("INSERT INTO \"%1\" SELECT n, 'n' || n FROM generate_series(1, 25000) n").arg(table()));
    auto other = pgtest::connectAdmin();
    const qint64 pid = backendPid(backend());
    const QString select = QStringLiteral("SELECT ID, NOME FROM %1 WHERE ID <= :N ORDER BY ID").arg(table());
    auto first = backend().openCursor(select, {{QStringLiteral("N"), Variant(25000)}});
    qint64 read = 0;
    for (; read < 12000; ++read)
        ASSERT_TRUE(first->next());
    EXPECT_EQ(exec(QStringLiteral("INSERT INTO %1 VALUES (100001, 'novo')").arg(table())), 1);
    EXPECT_EQ(firstInteger(*other, QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"ID\" = 100001").arg(table())), 1);
    EXPECT_TRUE(failure(QStringLiteral("INSERT INTO %1 VALUES (1, 'repetido')").arg(table())).startsWith(u"ORA-00001: "));
    auto second = backend().openCursor(select, {{QStringLiteral("N"), Variant(15000)}});
    qint64 secondRead = 0;
    while (read < 25000 || secondRead < 15000) {
        if (read < 25000) {
            ASSERT_TRUE(first->next()) << read;
            ASSERT_EQ(first->cellInteger(0), ++read);
        }
        if (secondRead < 15000) {
            ASSERT_TRUE(second->next()) << secondRead;
            ASSERT_EQ(second->cellInteger(0), ++secondRead);
        }
    }
    EXPECT_FALSE(first->next());
    EXPECT_FALSE(second->next());
    first.reset();
    second.reset();
    auto state = other->openNativeCursor(QStringLiteral("SELECT state FROM pg_stat_activity WHERE pid = :P"),
                                         {{QStringLiteral("P"), Variant(pid)}});
    ASSERT_TRUE(state->next());
    EXPECT_EQ(QString::fromUtf8(state->cellText(0).data(), qsizetype(state->cellText(0).size())), u"idle");
}

// Texts arrive exactly in any character set of the program: as the
// driver's UTF-8 where it is UTF-8, as UTF-16 otherwise. Characters beyond
// the basic plane fill a short column to its declared length; a long text
// is read whole past its bound head; the empty text is NULL.
TEST_F(ServerTest, TextsArriveExactlyInAnyCharacterSetOfTheProgram)
{
    native(QStringLiteral("CREATE TABLE \"%1\" (\"ID\" integer, \"CURTO\" varchar(5), \"LONGO\" text)").arg(table()));
    const QString emoji = QStringLiteral("\U0001F600");
    const QString longText = QStringLiteral("ç") + emoji.repeated(299);
    struct Row {
        QString curto;
        QString longo;
    };
    const Row rows[] = {{emoji.repeated(5), QStringLiteral("Período à vista")},
                        {QStringLiteral("ação"), longText},
                        {QString(), QStringLiteral("x€")},
                        {QStringLiteral(""), QStringLiteral("ASCII")}};
    for (int i = 0; i < int(std::size(rows)); ++i) {
        const Row& r = rows[i];
        native(QStringLiteral("INSERT INTO \"%1\" VALUES (:I, :C, :L)").arg(table()),
               {{QStringLiteral("I"), Variant(i)},
                {QStringLiteral("C"), r.curto.isNull() ? Variant() : Variant(r.curto)},
                {QStringLiteral("L"), Variant(r.longo)}});
    }
    // Written as a literal: the empty text bound would go as NULL.
    native(QStringLiteral("UPDATE \"%1\" SET \"CURTO\" = '' WHERE \"ID\" = 3").arg(table()));
    const std::string before = setlocale(LC_CTYPE, nullptr);
    for (const char* characterSet : {"C.UTF-8", "C"}) {
        SCOPED_TRACE(characterSet);
        ASSERT_NE(setlocale(LC_CTYPE, characterSet), nullptr);
        auto cursor = backend().openCursor(QStringLiteral("SELECT ID, CURTO, LONGO FROM %1 ORDER BY ID").arg(table()), {});
        auto text = [&](int column) {
            const std::string_view t = cursor->cellText(column);
            return QString::fromUtf8(t.data(), qsizetype(t.size()));
        };
        for (const Row& r : rows) {
            ASSERT_TRUE(cursor->next());
            if (r.curto.isEmpty())
                EXPECT_EQ(cursor->cellType(1), tavro::db::BackendCursor::CellType::Null) << cursor->cellInteger(0);
            else
                EXPECT_EQ(text(1), r.curto);
            EXPECT_EQ(text(2), r.longo);
        }
        EXPECT_FALSE(cursor->next());
    }
    setlocale(LC_CTYPE, before.c_str());
}

// A failure or a cancel that comes with a later block of rows arrives as
// the same error a whole result would raise, and the session goes on. (The
// driver sends no cancel while it fetches a block: the read stops once the
// block arrives.)
TEST_F(ServerTest, FailuresAndCancelsInALaterBlockArriveAsTheServersError)
{
    native(QStringLiteral("CREATE TABLE \"%1\" AS SELECT n AS \"N\" FROM generate_series(1, 25000) n").arg(table()));
    auto readAll = [](tavro::db::BackendCursor& cursor) {
        qint64 rows = 0;
        while (cursor.next())
            ++rows;
        return rows;
    };
    QString message;
    qint64 rows = 0;
    auto failing = backend().openNativeCursor(
        QStringLiteral("SELECT 1 / (\"N\" - 20000) FROM \"%1\"").arg(table()), {});
    try {
        rows = readAll(*failing);
    } catch (const DatabaseError& e) {
        message = e.message();
    }
    failing.reset();
    EXPECT_TRUE(message.startsWith(u"ORA-01476: ")) << qPrintable(message) << " after " << rows << " rows";

    const qint64 pid = backendPid(backend());
    auto sleeping = backend().openNativeCursor(
        QStringLiteral("SELECT \"N\", CASE WHEN \"N\" = 15000 THEN pg_sleep(1)::text END FROM \"%1\"")
            .arg(table()),
        {});
    message.clear();
    rows = 0;
    std::atomic<bool> finished = false;
    std::thread reader([&] {
        try {
            while (sleeping->next())
                ++rows;
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        finished = true;
    });
    auto watcher = pgtest::connectAdmin();
    while (firstInteger(*watcher,
                        QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid = :P AND wait_event = 'PgSleep'"),
                        {{QStringLiteral("P"), Variant(pid)}})
           == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    backend().cancel();
    reader.join();
    sleeping.reset();
    EXPECT_TRUE(finished);
    EXPECT_TRUE(message.startsWith(u"ORA-01013: ")) << qPrintable(message);
    EXPECT_LT(rows, 25000);
    EXPECT_EQ(firstInteger(backend(), QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table())), 25000);
}

// Sessions side by side, each on its own thread, while another writes: no
// statement fails, no row is lost, and every session that closes leaves the
// server (its connection count returns to where it was).
TEST_F(ServerTest, SessionsSideBySideLoseNothingAndCloseForGood)
{
    // The sessions of this test carry a name of their own: other tests use
    // the server at the same time.
    const QString application = pgtest::uniqueName(QStringLiteral("leitor"));
    auto connectNamed = [&] {
        return tavro::db::odbc::connectOdbc(
            {QStringLiteral("SERVER NAME=") + pgtest::connectionString() + QStringLiteral(";pqopt={application_name=")
                 + application + u'}',
             QStringLiteral("USER NAME=") + pgtest::adminUser(), QStringLiteral("PASSWORD=") + pgtest::adminPassword()});
    };
    auto countSessions = [&] {
        auto cursor = backend().openNativeCursor(
            QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE application_name = :A"),
            {{QStringLiteral("A"), Variant(application)}});
        cursor->next();
        return cursor->cellInteger(0);
    };
    exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER(10) PRIMARY KEY, ORIGEM NUMBER(1) NOT NULL)").arg(table()));
    native(QStringLiteral("INSERT INTO \"%1\" SELECT n, 0 FROM generate_series(1, 2000) n").arg(table()));
    constexpr int kReaders = 8;
    constexpr int kWrites = 300;
    std::atomic<int> failures = 0;
    std::vector<qint64> seen(kReaders, 0);
    std::vector<std::thread> threads;
    for (int r = 0; r < kReaders; ++r) {
        threads.emplace_back([&, r] {
            try {
                auto session = connectNamed();
                for (int round = 0; round < 5; ++round) {
                    auto cursor = session->openCursor(
                        QStringLiteral("SELECT ID FROM %1 WHERE ORIGEM = :O ORDER BY ID").arg(table()),
                        {{QStringLiteral("O"), Variant(0)}});
                    qint64 rows = 0;
                    while (cursor->next())
                        ++rows;
                    seen[static_cast<size_t>(r)] = rows;
                }
            } catch (const DatabaseError&) {
                ++failures;
            }
        });
    }
    threads.emplace_back([&] {
        try {
            auto session = connectNamed();
            for (int i = 1; i <= kWrites; ++i)
                session->execute(QStringLiteral("INSERT INTO %1 VALUES (:ID, :O)").arg(table()),
                                 {{QStringLiteral("ID"), Variant(100000 + i)}, {QStringLiteral("O"), Variant(1)}});
        } catch (const DatabaseError&) {
            ++failures;
        }
    });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(failures, 0);
    for (qint64 rows : seen)
        EXPECT_EQ(rows, 2000);
    auto written = backend().openCursor(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ORIGEM = 1").arg(table()), {});
    ASSERT_TRUE(written->next());
    EXPECT_EQ(written->cellInteger(0), kWrites);
    // A closed session's server process ends a moment after the client
    // leaves it: look again for a while before calling it left open.
    qint64 open = countSessions();
    for (int look = 0; look < 500 && open > 0; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        open = countSessions();
    }
    EXPECT_EQ(open, 0);
}

namespace {

// The test server spoken to as if it were Oracle: statements go as written.
std::unique_ptr<OdbcConnection> openAsOracle()
{
    OdbcConnection::Options options;
    options.connection = pgtest::connectionString();
    options.user = pgtest::adminUser();
    options.password = pgtest::adminPassword();
    options.dialect = SqlDialect::Oracle;
    return OdbcConnection::open(options);
}

} // namespace

TEST(OracleDialect, StatementsGoAsWrittenWithBindsInOrderOfAppearance)
{
    auto connection = openAsOracle();
    ASSERT_EQ(connection->dialect(), SqlDialect::Oracle);
    std::vector<PositionalStatement> handed;
    connection->setStatementObserver([&](const PositionalStatement& s) { handed.push_back(s); });
    const QString sql = QStringLiteral("SELECT :B, :A, :b FROM dual WHERE x(+) = :A");
    try {
        connection->openCursor(sql, {{QStringLiteral("A"), Variant(1)}, {QStringLiteral("B"), Variant(2)}});
    } catch (const DatabaseError&) {
        // PostgreSQL knows neither DUAL nor ":B": the text reached it as written.
    }
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].text, sql);
    EXPECT_EQ(handed[0].bindNames, (QStringList{"B", "A", "b", "A"}));
}

namespace {

// The bind names of a statement in order of appearance, found apart from
// the backend's lexer: quoted texts, quoted names and comments hold none.
QStringList bindsInOrder(QString text)
{
    static const QRegularExpression quietParts(QStringLiteral("'[^']*'|\"[^\"]*\"|--[^\n]*|/\\*.*?\\*/"),
                                               QRegularExpression::DotMatchesEverythingOption);
    text.replace(quietParts, QStringLiteral(" "));
    static const QRegularExpression bind(QStringLiteral(":([A-Za-z0-9_]+)"));
    QStringList names;
    for (auto it = bind.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    return names;
}

} // namespace

// The screen's own statements, as a query sends them: the driver gets each
// one as it stands, with one bind per place a name appears.
TEST(OracleDialect, TheScreensStatementsGoAsTheyStand)
{
    auto connection = openAsOracle();
    std::vector<PositionalStatement> handed;
    connection->setStatementObserver([&](const PositionalStatement& s) { handed.push_back(s); });

    namespace sql = ConsultaEntradaProducaoDesossaSql;
    const struct {
        const char* name;
        QStringList lines;
    } statements[] = {
        {"Q_Empresa", sql::Q_Empresa()},
        {"Q_Linha", sql::Q_Linha()},
        {"Q_LocalP", sql::Q_LocalP()},
        {"VerificaProducaoPorLocal", sql::VerificaProducaoPorLocal()},
        {"Q_EntradaAgrupado", sql::Q_EntradaAgrupado()},
        {"Q_EntradaAnalitico", sql::Q_EntradaAnalitico()},
        {"Q_Producao", sql::Q_Producao()},
        {"Q_Reprocesso", sql::Q_Reprocesso()},
        {"qryReimpressao", sql::qryReimpressao()},
        {"Q_ItensProduzidos", sql::Q_ItensProduzidos()},
        {"SpeedButton6Click", {sql::SpeedButton6Click({"01/11/2026", "30/11/2026", 1, 2, 0})}},
        {"b_familiaClick", {sql::b_familiaClick()}},
        {"SET_EMPRESA", {QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;")}},
    };
    for (const auto& statement : statements) {
        tavro::db::SqlLines lines;
        lines.setLines(statement.lines);
        const QString text = lines.text();
        const QStringList expected = bindsInOrder(text);
        ParamValues params;
        for (const QString& name : expected)
            params.push_back({name, Variant(1)});
        handed.clear();
        try {
            connection->openCursor(text, params);
        } catch (const DatabaseError&) {
            // PostgreSQL refuses Oracle's text: it reached the server as written.
        }
        ASSERT_EQ(handed.size(), 1u) << statement.name;
        EXPECT_EQ(handed[0].text, text) << statement.name;
        EXPECT_EQ(handed[0].bindNames, expected) << statement.name;
        if (qstrcmp(statement.name, "Q_ItensProduzidos") == 0) {
            EXPECT_GT(expected.count(QStringLiteral("Id_Local_Producao")), 1) << "a name bound again where it appears again";
        }
    }
}
