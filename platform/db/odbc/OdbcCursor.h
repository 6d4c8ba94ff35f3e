#pragma once

#include "platform/db/Backend.h"
#include "platform/db/odbc/OdbcStatementText.h"

#include <QByteArray>
#include <QString>

#include <sql.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

// A prepared statement of the server backend and the rows of one of its
// runs. The connection keeps the statements; a cursor holds its statement
// until it is destroyed.
namespace tavro::db::odbc {

// One bound parameter's storage: it must stay put until the statement ran.
struct ParamBuffer {
    qint64 integer = 0;
    SQL_TIMESTAMP_STRUCT timestamp{};
    QByteArray text;     // numbers as decimal text
    QString wide;        // texts as UTF-16
    SQLLEN indicator = 0;
};

// A prepared statement of a connection, reused for every run of its text.
struct OdbcStatement {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    PositionalStatement text;
    std::vector<ParamBuffer> params;
    bool inUse = false;

    ~OdbcStatement();

    [[noreturn]] void fail(const char* what) const;
    // Binds `values` by the names of the statement's markers; ORA-01008 for
    // a name without a value.
    void bind(const ParamValues& values);

private:
    void bindOne(SQLUSMALLINT position, ParamBuffer& b, const Variant& v);
};

// The statement handle a connection's server is working on now, if any,
// for a cancel from another thread: set while a statement runs and while a
// block of its rows is fetched (rows stream from a server-side cursor).
class RunningStatement {
public:
    enum class Work { Execute, Fetch };

    // A running statement is cancelled by the server. The driver sends no
    // cancel for a block of rows being fetched: that block arrives, and
    // the read stops there (takeCancel).
    void cancel()
    {
        std::lock_guard lock(m_lock);
        if (m_stmt == SQL_NULL_HSTMT)
            return;
        if (m_work == Work::Execute)
            SQLCancel(m_stmt);
        else
            m_cancelled = true;
    }
    // Whether a cancel came during the last fetch; clears it.
    bool takeCancel()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_cancelled, false);
    }

    // Marks `stmt` as running for the life of the object.
    class Scope {
    public:
        Scope(RunningStatement& running, SQLHSTMT stmt, Work work)
            : m_running(running)
        {
            std::lock_guard lock(m_running.m_lock);
            m_running.m_stmt = stmt;
            m_running.m_work = work;
            m_running.m_cancelled = false;
        }
        ~Scope()
        {
            std::lock_guard lock(m_running.m_lock);
            m_running.m_stmt = SQL_NULL_HSTMT;
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        RunningStatement& m_running;
    };

private:
    std::mutex m_lock;
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    Work m_work = Work::Execute;
    bool m_cancelled = false;
};

// The rows of `statement`, which has just run: fetched in blocks, numbers,
// dates and texts as the client API reads them. `dialect` names the server
// (PostgreSQL's unquoted result names are folded to upper case, as Oracle
// folds them); `getDataInBlocks`: the driver reads a long value at any row
// of a block; `utf8Text`: texts are bound as the driver's UTF-8 bytes. Its
// fetches are marked in `running`. Gives the statement back (not in use)
// when destroyed.
std::unique_ptr<BackendCursor> openOdbcCursor(std::shared_ptr<OdbcStatement> statement, SqlDialect dialect,
                                              bool getDataInBlocks, bool utf8Text,
                                              std::shared_ptr<RunningStatement> running);

} // namespace tavro::db::odbc
