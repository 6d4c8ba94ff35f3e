/*
 * Logs on to a server through ODBC and runs statements on that one connection from a cache of
 * prepared statements. Text goes from openCursor or execute to prepare, which builds the driver's
 * text on a cache miss, then to run, which binds and executes. On PostgreSQL the text is
 * translated first, and a block that does not come out as one SQL step goes through executeSteps.
 * The inUse flag is shared with the cursor: a statement so marked is neither handed out again nor
 * evicted until its cursor is destroyed.
 */
#include "platform/db/odbc/OdbcConnection.h"

#include "platform/db/odbc/OdbcColumnBinding.h"
#include "platform/db/odbc/OdbcCursor.h"
#include "platform/db/odbc/OdbcErrors.h"
#include "platform/db/odbc/OdbcHandles.h"
#include "platform/db/odbc/PostgresDialect.h"
#include "platform/db/odbc/PostgresSession.h"
#include "platform/db/oracle/OracleTranslator.h"
#include "platform/types/Errors.h"

#include <QRegularExpression>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>

namespace tavro::db::odbc {

namespace {

// Eviction in prepare passes over statements in use. When those fill the cache, the entry just
// added is the idle one and goes again; the caller's shared pointer keeps it alive.
constexpr int kCacheLimit = 128;

// The cache key of a statement the connection writes itself (PostgreSQL's
// own text): never equal to a statement of the module.
QString internalKey(QStringView what, const QString& text)
{
    // The two control characters also keep the uses apart: the same text run as "native" and as
    // "step" has two entries.
    return QChar(u'\u0001') + what.toString() + QChar(u'\u0001') + text;
}

} // namespace

// ---------------------------------------------------------------------------

OdbcConnection::OdbcConnection(void* dbc, Options options)
    : m_dbc(dbc)
    , m_connection(connectionStringForDisplay(options.connection))
    , m_user(options.user)
    , m_running(std::make_shared<RunningStatement>())
{
}

std::unique_ptr<OdbcConnection> OdbcConnection::open(const Options& options)
{
    // Without a password of ours the driver would log on with whatever the
    // client finds on its own (PGPASSWORD, ~/.pgpass, the operating system's
    // user): the logon would not be the one the settings name.
    if (options.password.isEmpty())
        throw DatabaseError(QStringLiteral("ORA-01005: null password given; logon denied"));
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
        fail(SQL_HANDLE_ENV, environment(), QStringLiteral("ORA-12154: ODBC: conexão não alocada"));
    // The timeout of 30 seconds applies to the logon, so it has to be set before
    // SQLDriverConnectW.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(30)), 0);
    // The string with the logon lives only for this call. Rows stream from a
    // server-side cursor: the driver would otherwise hold a whole result,
    // converted, before the first row is read.
    QString login = connectionStringWithLogin(connectionStringWithCursorMode(options.connection), options.user,
                                              options.password);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(login.data()),
                                           static_cast<SQLSMALLINT>(login.size()), nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    wipe(login);
    if (!SQL_SUCCEEDED(rc)) {
        // The diagnostic records belong to the handle, so they are copied out before it is freed.
        std::vector<OdbcDiagnostic> records = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (records.empty())
            throw DatabaseError(QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified"));
        // The driver manager's own failures (no such driver or DSN): the
        // server was never reached.
        OdbcDiagnostic& first = records.front();
        if (first.sqlState.startsWith(QLatin1String("IM")) || first.message.contains(QLatin1String("[Driver Manager]")))
            throw DatabaseError(QStringLiteral("ORA-12154: ") + first.message);
        // A refused logon is worded by the server; its state varies by driver.
        if (first.message.contains(QLatin1String("password authentication failed"))
            || first.message.contains(QLatin1String("ORA-01017")))
            first.sqlState = QStringLiteral("28P01");
        else if (first.sqlState == QLatin1String("08001") && first.message.contains(QLatin1String("authentication")))
            first.sqlState = QStringLiteral("28000");
        // The state set above replaces the driver's before the error is worded: 08001 with
        // "password authentication failed" arrives here as 28P01, an invalid password, not as a
        // failed connection.
        throw DatabaseError(oracleStyleMessage(first));
    }
    // From here the object owns the handle: if a later step throws, its destructor disconnects and
    // frees it.
    std::unique_ptr<OdbcConnection> connection(new OdbcConnection(dbc, options));
    connection->m_dbmsName = infoText(dbc, SQL_DBMS_NAME);
    connection->m_getDataInBlocks = readsValuesInBlocks(dbc);
    connection->m_textInCharacterSet = convertsTextToCharacterSet(dbc);
    // A forced dialect wins over the reported name. It must be settled before startSession, which
    // chooses by it.
    connection->m_dialect = options.dialect.value_or(dialectOfDbmsName(connection->m_dbmsName));
    // executeSteps relies on this mode when it passes over Commit and Rollback steps.
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (connection->m_user.isEmpty())
        connection->m_user = infoText(dbc, SQL_USER_NAME);
    connection->startSession();
    return connection;
}

// For other dialects m_postgres stays null, so code that uses it has to test the pointer or the
// dialect first.
void OdbcConnection::startSession()
{
    if (m_dialect != SqlDialect::PostgreSQL)
        return;
    m_postgres = std::make_unique<PostgresSession>(*this, m_connection);
    m_postgres->start();
    makeSessionTables();
}

void OdbcConnection::makeSessionTables()
{
    // When tables were made, idle statements are dropped, so that the next use of a text
    // translates and prepares it again with the new tables in place.
    if (m_postgres->makeSessionTables())
        forgetIdleStatements();
}

void OdbcConnection::forgetIdleStatements()
{
    for (auto it = m_cacheOrder.begin(); it != m_cacheOrder.end();) {
        if (!m_cache.value(*it)->inUse) {
            // The hash entry goes first: erasing the list node destroys the key this removal
            // needs.
            m_cache.remove(*it);
            it = m_cacheOrder.erase(it);
        } else {
            ++it;
        }
    }
}

void OdbcConnection::clearSchemaCache()
{
    if (m_postgres)
        m_postgres->clearSchemaCache();
}

OdbcConnection::~OdbcConnection()
{
    // The PostgreSQL session finishes first, while the connection still works.
    if (m_postgres)
        m_postgres->finish();
    // Statement handles are freed before the disconnect, because SQLDisconnect frees those still
    // allocated and a later SQLFreeHandle would act on a dead handle. A cursor shares its
    // statement, so it must be destroyed before the connection.
    m_cache.clear();
    m_cacheOrder.clear();
    SQLDisconnect(m_dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
}

QString OdbcConnection::user() const
{
    return m_user.toUpper();
}

QString OdbcConnection::describe() const
{
    return QStringLiteral("%1@%2 (%3)").arg(user(), m_connection, dialectName(m_dialect));
}

oracle::Translation OdbcConnection::translation(const QString& sql, const ParamValues& params) const
{
    return m_postgres->translation(sql, params);
}

PositionalStatement OdbcConnection::driverStatement(const QString& sql, const ParamValues& params) const
{
    // Oracle takes the statement exactly as written, its named binds bound
    // by position in order of appearance. The others take "?" markers.
    if (m_dialect == SqlDialect::PostgreSQL) {
        const oracle::Translation translated = translation(sql, params);
        // A block may become several steps, or one that is not SQL, such as a Call. One prepared
        // statement holds a single text, so a block opened as a cursor fails here.
        if (translated.steps.size() != 1 || translated.steps.front().kind != oracle::TranslatedStep::Kind::Sql)
            throw DatabaseError(QStringLiteral("ORA-06550: a block runs only as a statement of its own"));
        return positionalStatement(translated.steps.front().sql);
    }
    PositionalStatement positional = positionalStatement(sql);
    // Oracle keeps the bind names found above but gets its own text back: "A = :X AND B = :Y" goes
    // out unchanged, with X and Y bound as positions 1 and 2.
    if (m_dialect == SqlDialect::Oracle)
        positional.text = sql;
    return positional;
}

std::shared_ptr<OdbcStatement> OdbcConnection::prepare(const QString& sql, const ParamValues& params)
{
    // A translation depends on the kinds of the values bound.
    const QString key = m_dialect == SqlDialect::PostgreSQL ? sql + oracle::bindSignature(params) : sql;
    // The same text bound once with a number and once with a date can thus have two entries. The
    // lambda runs on a miss, so a hit costs no translation.
    return prepare(key, [&] { return driverStatement(sql, params); });
}

// Returns an idle cached statement or prepares a new one. The result is not marked in use yet:
// openPrepared and executePrepared do that.
std::shared_ptr<OdbcStatement> OdbcConnection::prepare(const QString& sql,
                                                       const std::function<PositionalStatement()>& driverText)
{
    auto cached = m_cache.constFind(sql);
    if (cached != m_cache.constEnd() && !(*cached)->inUse) {
        // Moving the key to the front keeps the list in order of use, which eviction reads from
        // the back.
        m_cacheOrder.remove(sql);
        m_cacheOrder.push_front(sql);
        return *cached;
    }
    auto statement = std::make_shared<OdbcStatement>();
    statement->text = driverText();
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &statement->stmt)))
        fail(SQL_HANDLE_DBC, m_dbc, QStringLiteral("ODBC: SQLAllocHandle falhou"));
    if (m_observer)
        m_observer(statement->text);
    QString text = statement->text.text;
    // A failure throws before the cache is touched, and the statement's destructor frees its
    // handle.
    if (!SQL_SUCCEEDED(SQLPrepareW(statement->stmt, reinterpret_cast<SQLWCHAR*>(text.data()),
                                   static_cast<SQLINTEGER>(text.size()))))
        statement->fail("SQLPrepare");
    // A text in use by an open cursor gets a statement of its own, not kept.
    if (cached == m_cache.constEnd()) {
        m_cache.insert(sql, statement);
        m_cacheOrder.push_front(sql);
        while (m_cache.size() > kCacheLimit) {
            auto oldest = std::find_if(m_cacheOrder.rbegin(), m_cacheOrder.rend(),
                                       [&](const QString& key) { return !m_cache.value(key)->inUse; });
            if (oldest == m_cacheOrder.rend())
                break;
            m_cache.remove(*oldest);
            // A reverse iterator's base() is the element after the one it refers to, so
            // std::next(oldest).base() is the forward iterator to that same element.
            m_cacheOrder.erase(std::next(oldest).base());
        }
    }
    return statement;
}

void OdbcConnection::run(OdbcStatement& statement, const ParamValues& params)
{
    statement.bind(params);
    SQLRETURN rc = SQL_SUCCESS;
    {
        // The scope covers just the execution, so a cancel from another thread finds the handle
        // while the server works on it.
        RunningStatement::Scope running(*m_running, statement.stmt, RunningStatement::Work::Execute);
        rc = SQLExecute(statement.stmt);
    }
    // SQL_NO_DATA is no error here: an UPDATE or DELETE that matched no rows may return it.
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        statement.fail("SQLExecute");
}

void OdbcConnection::cancel()
{
    m_running->cancel();
}

std::unique_ptr<BackendCursor> OdbcConnection::openCursor(const QString& sql, const ParamValues& params)
{
    return openPrepared(prepare(sql, params), params);
}

std::unique_ptr<BackendCursor> OdbcConnection::openPrepared(const std::shared_ptr<OdbcStatement>& statement,
                                                            const ParamValues& params)
{
    // On success the mark stays set and passes to the cursor, whose destructor clears it. On
    // failure the handler below closes the statement and clears it, so that the text can be
    // reused.
    statement->inUse = true;
    try {
        run(*statement, params);
        // The character set is the program's, which it may change.
        return openOdbcCursor(statement, m_dialect, m_getDataInBlocks, m_textInCharacterSet && characterSetIsUtf8(),
                              m_running);
    } catch (...) {
        SQLFreeStmt(statement->stmt, SQL_CLOSE);
        statement->inUse = false;
        throw;
    }
}

std::unique_ptr<BackendCursor> OdbcConnection::openNativeCursor(const QString& sql, const ParamValues& params)
{
    return openPrepared(prepare(internalKey(u"native", sql), [&] { return positionalStatement(sql); }), params);
}

// Unlike execute, this leaves the schema cache and the session tables as they are after a CREATE,
// DROP or ALTER.
qint64 OdbcConnection::executeNative(const QString& sql, const ParamValues& params)
{
    return executePrepared(prepare(internalKey(u"native", sql), [&] { return positionalStatement(sql); }), params);
}

qint64 OdbcConnection::execute(const QString& sql, const ParamValues& params)
{
    qint64 rows = 0;
    // A cached key shows that this text, with these kinds of values, came out as a single SQL step
    // before, so the check for a block can be skipped.
    if (m_dialect == SqlDialect::PostgreSQL && !m_cache.contains(sql + oracle::bindSignature(params))) {
        const oracle::Translation translated = translation(sql, params);
        if (translated.steps.size() != 1 || translated.steps.front().kind != oracle::TranslatedStep::Kind::Sql)
            rows = executeSteps(translated, params);
        else
            rows = executePrepared(prepare(sql, params), params);
    } else {
        rows = executePrepared(prepare(sql, params), params);
    }
    // What was read of the catalog may no longer hold.
    static const QRegularExpression schemaChange(QStringLiteral("^\\s*(CREATE|DROP|ALTER)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Reached after success only, since a failure throws above. On PostgreSQL the session tables
    // are made again because a CREATE may have added one that this session has no copy of.
    if (schemaChange.match(sql).hasMatch()) {
        clearSchemaCache();
        if (m_dialect == SqlDialect::PostgreSQL)
            makeSessionTables();
    }
    return rows;
}

// Runs the steps in order and stops at the first that throws. Earlier steps stay committed, as
// each statement commits on its own.
qint64 OdbcConnection::executeSteps(const oracle::Translation& translation, const ParamValues& params)
{
    // Each step is PostgreSQL text already: prepared under a key of its own.
    auto runText = [&](const QString& text) {
        // Every step gets the block's whole value list; bind picks out the names its text uses and
        // ignores the rest.
        return executePrepared(prepare(internalKey(u"step", text), [&] { return positionalStatement(text); }),
                               params);
    };
    qint64 rows = 0;
    for (const oracle::TranslatedStep& step : translation.steps) {
        switch (step.kind) {
        case oracle::TranslatedStep::Kind::Sql:
            // Only Sql steps count: an UPDATE of 3 rows, a Call and a DELETE of 2 rows give 5.
            rows += runText(step.sql);
            break;
        case oracle::TranslatedStep::Kind::Call:
            runText(QStringLiteral("SELECT ") + postgresDialect().routineCall(step.routine, step.arguments));
            break;
        case oracle::TranslatedStep::Kind::Commit:
        case oracle::TranslatedStep::Kind::Rollback:
        case oracle::TranslatedStep::Kind::NoOp:
            break; // each statement commits on its own
        case oracle::TranslatedStep::Kind::SetRole:
            m_postgres->setRole(step.role, step.password);
            break;
        }
    }
    return rows;
}

qint64 OdbcConnection::executePrepared(const std::shared_ptr<OdbcStatement>& statement, const ParamValues& params)
{
    statement->inUse = true;
    SQLLEN rows = 0;
    try {
        run(*statement, params);
        // The count belongs to the executed statement, so it is read before the close below.
        SQLRowCount(statement->stmt, &rows);
    } catch (...) {
        SQLFreeStmt(statement->stmt, SQL_CLOSE);
        statement->inUse = false;
        throw;
    }
    SQLFreeStmt(statement->stmt, SQL_CLOSE);
    statement->inUse = false;
    // ODBC reports -1 where no count is available; the caller gets 0.
    return rows < 0 ? 0 : rows;
}

// ---------------------------------------------------------------------------

bool namesConnectionString(const QString& server)
{
    // A keyword and an equals sign first ("DSN=...", "Driver={...};..."); a
    // file's path has none.
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z][A-Za-z ]*="));
    // "DSN=prod" matches. "C:\data\a=b" does not, because the colon comes before the equals sign
    // and is neither letter nor space.
    return keyword.match(server).hasMatch();
}

std::unique_ptr<OdbcConnection> connectOdbc(const QStringList& params)
{
    OdbcConnection::Options options;
    options.connection = paramValue(params, u"SERVER NAME");
    options.user = paramValue(params, u"USER NAME");
    options.password = paramValue(params, u"PASSWORD");
    if (options.connection.isEmpty())
        throw DatabaseError(QStringLiteral("ORA-12162: TNS:net service name is incorrectly specified"));
    // No dialect is set in the options, so open derives it from the name the server reports.
    std::unique_ptr<OdbcConnection> connection = OdbcConnection::open(options);
    wipe(options.password);
    return connection;
}

void registerOdbcBackend()
{
    registerBackend({QStringLiteral("ODBC"), namesConnectionString,
                     [](const QStringList& params) -> std::unique_ptr<BackendConnection> { return connectOdbc(params); }});
}

} // namespace tavro::db::odbc
