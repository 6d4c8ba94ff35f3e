#pragma once

#include "platform/db/Backend.h"
#include "platform/db/odbc/OdbcStatementText.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace tavro::db {
class Session;
}

namespace tavro::db::oracle {
struct Translation;
}

namespace tavro::db::odbc {

struct OdbcStatement;
class PostgresSession;
class RunningStatement;

// One session on a database server reached through the ODBC driver manager.
// Statements are prepared once per text and kept per connection; rows are
// fetched in blocks. The password is handed to the driver at logon and kept
// nowhere.
class OdbcConnection : public BackendConnection {
public:
    struct Options {
        QString connection; // "DSN=..." or "DRIVER={...};SERVER=...;..."
        QString user;
        QString password;
        // Forces a dialect instead of the one the server reports; for a
        // server whose driver reports an unusual name.
        std::optional<SqlDialect> dialect;
    };

    // Throws DatabaseError with the server's wording when refused.
    static std::unique_ptr<OdbcConnection> open(const Options& options);
    ~OdbcConnection() override;

    std::unique_ptr<BackendCursor> openCursor(const QString& sql, const ParamValues& params) override;
    qint64 execute(const QString& sql, const ParamValues& params) override;
    QString user() const override;
    QString describe() const override;

    // A statement in the server's own SQL, handed to the driver as written
    // but for its :name binds (bound by position): for tools and tests that
    // speak to the server itself rather than run the module's statements.
    std::unique_ptr<BackendCursor> openNativeCursor(const QString& sql, const ParamValues& params);
    qint64 executeNative(const QString& sql, const ParamValues& params);

    SqlDialect dialect() const { return m_dialect; }
    const QString& dbmsName() const { return m_dbmsName; }

    // Asks the server to stop the statement running on this connection, if
    // any; callable from any thread. The statement fails with ORA-01013.
    void cancel();
    void interrupt() override { cancel(); }

    // What goes to the driver for `sql`: the text and the bind names in the
    // order they are bound.
    PositionalStatement driverStatement(const QString& sql, const ParamValues& params = {}) const;
    // Called with every statement handed to the driver, before it is
    // prepared: for diagnostics and tests.
    void setStatementObserver(std::function<void(const PositionalStatement&)> observer)
    {
        m_observer = std::move(observer);
    }

    // Prepared statements kept for reuse.
    int cachedStatementCount() const { return static_cast<int>(m_cache.size()); }

    // Forgets what was read of the server's catalog: after the schema changed.
    void clearSchemaCache();

private:
    OdbcConnection(void* dbc, Options options);
    // The server's own session behaviour (PostgreSQL: PostgresSession).
    void startSession();
    // Gives the session its own copy of each session-private table it does
    // not have yet (PostgreSQL).
    void makeSessionTables();
    void forgetIdleStatements();
    // The statement for `key`, prepared from `text` the first time.
    std::shared_ptr<OdbcStatement> prepare(const QString& key, const std::function<PositionalStatement()>& text);
    std::shared_ptr<OdbcStatement> prepare(const QString& sql, const ParamValues& params);
    // PostgreSQL's text of a module statement, its binds typed as `params`.
    oracle::Translation translation(const QString& sql, const ParamValues& params) const;
    std::unique_ptr<BackendCursor> openPrepared(const std::shared_ptr<OdbcStatement>& statement,
                                                const ParamValues& params);
    qint64 executePrepared(const std::shared_ptr<OdbcStatement>& statement, const ParamValues& params);
    // Runs a translated block step by step.
    qint64 executeSteps(const oracle::Translation& translation, const ParamValues& params);
    void run(OdbcStatement& statement, const ParamValues& params);

    void* m_dbc = nullptr;
    QString m_connection; // without any password
    QString m_user;
    SqlDialect m_dialect = SqlDialect::Other;
    bool m_getDataInBlocks = false; // SQLGetData at a row of a fetched block
    bool m_textInCharacterSet = false; // SQL_C_CHAR text in the program's character set
    QString m_dbmsName;
    QHash<QString, std::shared_ptr<OdbcStatement>> m_cache;
    std::list<QString> m_cacheOrder; // most recently used first
    std::function<void(const PositionalStatement&)> m_observer;
    std::unique_ptr<PostgresSession> m_postgres; // PostgreSQL only
    std::shared_ptr<RunningStatement> m_running; // the statement the server works on now
};

// Whether a "SERVER NAME" is an ODBC connection string ("DSN=...",
// "DRIVER={...};..."): what this backend accepts.
bool namesConnectionString(const QString& server);

// Opens a session from a "NAME=VALUE" list: "SERVER NAME" is the connection
// string, "USER NAME" and "PASSWORD" the logon.
std::unique_ptr<OdbcConnection> connectOdbc(const QStringList& params);

// Makes the ODBC backend one of the client API's backends; programs call it
// at start-up. Calling it again changes nothing.
void registerOdbcBackend();

} // namespace tavro::db::odbc
