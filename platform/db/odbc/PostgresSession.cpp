/*
 * Runs the PostgreSQL side of a session over an OdbcConnection that it borrows and does not own.
 * start() comes first, because it creates the schema cache that translation() dereferences;
 * finish() comes before the logoff, while statements can still run. makeSessionTables() fills
 * m_sessionTables, which translation() hands to the dialect together with the bind classes, so a
 * new copy affects the statements translated after it. setRole() opens a second, short-lived
 * connection just to have a password checked, then changes the role on the session's own
 * connection.
 */
#include "platform/db/odbc/PostgresSession.h"

#include "platform/db/odbc/OdbcConnection.h"
#include "platform/db/odbc/OdbcErrors.h"
#include "platform/db/odbc/OdbcHandles.h"
#include "platform/db/odbc/OdbcStatementText.h"
#include "platform/db/odbc/PostgresDialect.h"
#include "platform/db/odbc/PostgresFunctions.h"
#include "platform/db/odbc/PostgresSchema.h"
#include "platform/db/oracle/TargetDialect.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlText.h"

#include <QList>
#include <QPair>

#include <sql.h>
#include <sqlext.h>

namespace tavro::db::odbc {

PostgresSession::PostgresSession(OdbcConnection& connection, QString connectionString)
    : m_odbc(connection)
    , m_connection(std::move(connectionString))
{
}

PostgresSession::~PostgresSession() = default;

std::unique_ptr<BackendCursor> PostgresSession::openNativeCursor(const QString& sql, const ParamValues& params)
{
    return m_odbc.openNativeCursor(sql, params);
}

qint64 PostgresSession::executeNative(const QString& sql, const ParamValues& params)
{
    return m_odbc.executeNative(sql, params);
}

void PostgresSession::start()
{
    m_schema = std::make_unique<PostgresSchema>(
        [this](const QString& sql, const QString& a, const QString& b) { return catalogRows(sql, a, b); });
    // The settings run before the functions are created, the order both lists are written for. A
    // failing statement throws out of start() and leaves the rest undone.
    for (const QString& setting : sessionSettings())
        executeNative(setting, {});
    for (const QString& function : oracleSessionFunctions())
        executeNative(function, {});
}

void PostgresSession::finish()
{
    try {
        executeNative(QStringLiteral("DISCARD TEMP"), {});
    } catch (...) {
        // A session the server already ended has nothing left to drop; a
        // logoff goes on whatever this says.
    }
}

bool PostgresSession::makeSessionTables()
{
    // Finds the permanent ordinary tables whose comment equals kSessionPrivateComment; that
    // comment is the only mark that makes a table session-private.
    std::unique_ptr<BackendCursor> cursor = openNativeCursor(
        QStringLiteral("SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace"
                       " WHERE c.relkind = 'r' AND c.relpersistence = 'p'"
                       " AND obj_description(c.oid, 'pg_class') = :M ORDER BY 1, 2"),
        {{QStringLiteral("M"), Variant(QString::fromLatin1(kSessionPrivateComment))}});
    QList<QPair<QString, QString>> tables;
    auto text = [&](int i) {
        const std::string_view t = cursor->cellText(i);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    };
    // The names are all read and the cursor closed before the loop below runs its CREATE and GRANT
    // statements on the same connection.
    while (cursor->next())
        tables.append({text(0), text(1)});
    cursor.reset();
    bool added = false;
    for (const auto& [schema, table] : tables) {
        const QString key = schema.toUpper() + u'.' + table.toUpper();
        if (m_sessionTables.contains(key))
            continue;
        const QString copy = QStringLiteral("pg_temp.") + sessionCopyName(schema.toUpper(), table.toUpper());
        try {
            executeNative(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (LIKE %2.%3 INCLUDING DEFAULTS"
                                         " INCLUDING CONSTRAINTS INCLUDING INDEXES)")
                              .arg(copy, quotedIdentifier(schema), quotedIdentifier(table)),
                          {});
            // No other session can reach a temporary table; whatever role
            // this one sets later must.
            executeNative(QStringLiteral("GRANT ALL ON %1 TO PUBLIC").arg(copy), {});
        } catch (const DatabaseError&) {
            // A user without the right to read the table has no rows of it
            // either: its statements fail as on the stored table.
            continue;
        }
        // Reached only when both statements succeeded. A table skipped by the catch is tried again
        // at the next call, where IF NOT EXISTS lets it pass a copy whose GRANT had failed.
        m_sessionTables.insert(key);
        added = true;
    }
    return added;
}

void PostgresSession::setRole(const QString& writtenRole, const QString& writtenPassword)
{
    // Written as an identifier: quoted as it stands, unquoted in upper case.
    auto unquoted = [](const QString& text, bool fold) {
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            return text.mid(1, text.size() - 2);
        return fold ? text.toUpper() : text;
    };
    // An unquoted app_role becomes APP_ROLE, while "app_role" in quotes keeps its lower case. The
    // password loses its quotes but is never folded, since its case counts.
    const QString role = unquoted(writtenRole, true);
    QString password = unquoted(writtenPassword, false);
    // Membership is tested against session_user, the role that logged on, so a role set earlier
    // does not change which roles may be set next.
    std::unique_ptr<BackendCursor> granted = openNativeCursor(
        QStringLiteral("SELECT count(*) FROM pg_roles r WHERE r.rolname = :R AND pg_has_role(session_user, r.oid, 'MEMBER')"),
        {{QStringLiteral("R"), Variant(role)}});
    const bool isGranted = granted->next() && granted->cellInteger(0) > 0;
    granted.reset();
    if (!isGranted)
        throw DatabaseError(QStringLiteral("ORA-01924: role '%1' not granted or does not exist").arg(role));

    // PostgreSQL's SET ROLE takes no password: the server checks it at a
    // logon as the role (SCRAM), which a role that may not log on ends
    // after the check.
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
        fail(SQL_HANDLE_ENV, environment(), QStringLiteral("ORA-12154: ODBC: conexão não alocada"));
    // Has to be set before the connect to take effect; it bounds the wait for a server that does
    // not answer to 30 seconds.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(30)), 0);
    QString login = connectionStringWithLogin(m_connection, role, password);
    wipe(password);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(login.data()),
                                           static_cast<SQLSMALLINT>(login.size()), nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    // The login text holds the password, so it is wiped straight after the connect and before the
    // outcome is looked at, which covers success and failure alike.
    wipe(login);
    std::vector<OdbcDiagnostic> records;
    // The diagnostics belong to the handle and must be copied out before SQLFreeHandle. A
    // successful logon has served its purpose and is closed at once.
    if (SQL_SUCCEEDED(rc))
        SQLDisconnect(dbc);
    else
        records = diagnostics(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (!SQL_SUCCEEDED(rc)) {
        const QString message = records.empty() ? QString() : records.front().message;
        const bool passwordAccepted = message.contains(QLatin1String("is not permitted to log in"))
            || message.contains(QLatin1String("too many connections for role"));
        // A failure without any diagnostic gives an empty message and ends in ORA-01979, so
        // records.front() below is read only when there is a record.
        if (!passwordAccepted) {
            if (message.contains(QLatin1String("password authentication failed")) || message.isEmpty())
                throw DatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
            throw DatabaseError(oracleStyleMessage(records.front()));
        }
    }
    // Runs on the session's own connection, after membership and password have both passed; an
    // earlier throw leaves the current role as it was.
    executeNative(QStringLiteral("SET ROLE ") + quotedIdentifier(role), {});
}

QStringList PostgresSession::catalogRows(const QString& sql, const QString& a, const QString& b)
{
    std::unique_ptr<BackendCursor> cursor =
        openNativeCursor(sql, {{QStringLiteral("A"), Variant(a)}, {QStringLiteral("B"), Variant(b)}});
    QStringList rows;
    while (cursor->next()) {
        const std::string_view text = cursor->cellText(0);
        rows.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return rows;
}

void PostgresSession::clearSchemaCache()
{
    // Before start() there is no schema object yet and nothing to forget.
    if (m_schema)
        m_schema->clear();
}

oracle::Translation PostgresSession::translation(const QString& sql, const ParamValues& params) const
{
    return oracle::translateOracle(sql, *m_schema, PostgresDialect(oracle::bindClasses(params), m_sessionTables));
}

} // namespace tavro::db::odbc
