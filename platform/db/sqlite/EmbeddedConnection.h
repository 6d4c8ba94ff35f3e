#pragma once

#include "platform/db/Backend.h"
#include "platform/db/sqlite/SessionState.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <list>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;

namespace tavro::db {
class Session;
}

namespace tavro::db::sqlite {

class EmbeddedSchema;
class PendingChanges;
struct PreparedStatement;

// One session on an embedded database file: Oracle-dialect statements are
// translated once per text, prepared once and reused.
class EmbeddedConnection : public BackendConnection {
public:
    struct Options {
        QString path;
        QString user;
        bool create = false;     // create the file when it does not exist
        bool readOnly = false;
        // How long a statement waits for another session's write lock
        // before it fails with ORA-00054.
        int busyTimeoutMs = 5000;
    };

    // Throws DatabaseError when the file cannot be opened.
    static std::unique_ptr<EmbeddedConnection> open(const Options& options);
    ~EmbeddedConnection() override;

    std::unique_ptr<BackendCursor> openCursor(const QString& sql, const ParamValues& params) override;
    qint64 execute(const QString& sql, const ParamValues& params) override;
    QString user() const override;
    QString describe() const override;
    // Makes the engine's progress callback stop the statement running now.
    void interrupt() override;
    // Whether the statement is a query (translating it if need be).
    bool returnsRows(const QString& sql);
    // The SQLite text of a single-statement query, as it runs.
    QString translatedText(const QString& sql, const ParamValues& params = {});
    // The text that runs instead where the query's rows are taken whole and
    // ordered by their reader; empty where the engine orders them.
    QString unorderedText(const QString& sql, const ParamValues& params = {});

    // Session settings (server side).
    SessionState& state() { return m_state; }
    void setUser(const QString& user) { m_state.user = user; }
    void setClockOffsetDays(double days) { m_state.clockOffsetDays = days; }
    // Variables of server packages, per session ("TAVRO.PKG_TAVRO.EMPRESA").
    QHash<QString, Variant>& packageState() { return m_packageState; }

    // Runs `work` inside one transaction: for generators and scripts that
    // write many rows. Rolls back and rethrows on failure.
    void transaction(const std::function<void()>& work);
    bool inTransaction() const;

    // On (the default, the suite's pass-through) each statement commits on its
    // own. Off, as a session of an Oracle tool: statements join one
    // transaction until COMMIT or ROLLBACK, a failing statement undoes only
    // itself, and DDL commits before and after.
    void setAutoCommit(bool on);
    // Commits the open transaction, if any.
    void commit();

    // First column of the first row, or Null; for routines and tools.
    Variant queryValue(const QString& sql, const ParamValues& params = {});

    sqlite3* handle() const { return m_db; }
    const QString& path() const { return m_path; }

    // Drops every cached translation (after the schema or the routines changed).
    void clearStatementCache();

    // Maps an SQLite failure to the text an Oracle server would give.
    static QString oracleMessage(int code, const QString& sqliteMessage);
    // The same, naming this session's file when the failure is damage.
    QString errorMessage(int code, const QString& sqliteMessage) const;
    static QString damagedFileMessage(const QString& path, const QString& sqliteMessage);

private:
    EmbeddedConnection(sqlite3* db, QString path, QString user);
    std::shared_ptr<PreparedStatement> prepare(const QString& sql, const ParamValues& params);
    std::shared_ptr<PreparedStatement> compile(const QString& sql, const ParamValues& params);
    qint64 runSteps(PreparedStatement& prepared, const ParamValues& params, bool inBlock);
    qint64 executeInTransaction(PreparedStatement& prepared, const ParamValues& params);
    void exec(const char* sql);
    static void bindStep(sqlite3_stmt* stmt, const QStringList& names, const ParamValues& params);
    void throwLastError(int code);
    void afterSchemaChange();
    // Each call into the engine starts clear of an interrupt meant for an
    // earlier one.
    void clearInterrupt() { m_interrupted.store(false, std::memory_order_relaxed); }
    static int progressCallback(void* self);

    friend class EmbeddedCursor;

    sqlite3* m_db = nullptr;
    QString m_path;
    SessionState m_state;
    QHash<QString, Variant> m_packageState;
    std::unique_ptr<EmbeddedSchema> m_schema;
    QHash<QString, std::shared_ptr<PreparedStatement>> m_cache;
    std::list<QString> m_cacheOrder; // most recently used first
    quint64 m_registryGeneration = 0;
    bool m_autoCommit = true;
    // With auto-commit off: what the open transaction changed, written again
    // when the engine undid it whole for one interrupted statement.
    std::unique_ptr<PendingChanges> m_pending;
    // Set by interrupt() from any thread, read by the engine's progress
    // callback. Not sqlite3_interrupt(): that one stays raised until every
    // statement of the session has ended, and the session's other open
    // cursors would fail at their next row.
    std::atomic<bool> m_interrupted{false};
};

// Opens an embedded session from a "NAME=VALUE" list: "SERVER NAME" is the
// database file, "USER NAME" the session user, "PASSWORD" is checked when
// the registry has a login check.
std::unique_ptr<EmbeddedConnection> connectEmbedded(const QStringList& params);
std::unique_ptr<Session> openEmbeddedSession(const QStringList& params);

// Whether a "SERVER NAME" names a database file rather than a connection
// string: what the embedded backend accepts.
bool namesDatabaseFile(const QString& server);

// Makes the embedded engine one of the client API's backends; programs call
// it at start-up. Calling it again changes nothing.
void registerEmbeddedBackend();

} // namespace tavro::db::sqlite
