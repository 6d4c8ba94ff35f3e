#pragma once

#include "platform/db/Backend.h"
#include "platform/db/odbc/OdbcStatementText.h"

#include <QByteArray>
#include <QString>

#include <sql.h>

#include <memory>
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

// The rows of `statement`, which has just run: fetched in blocks, numbers,
// dates and texts as the client API reads them. `dialect` names the server
// (PostgreSQL's unquoted result names are folded to upper case, as Oracle
// folds them); `getDataInBlocks`: the driver reads a long value at any row
// of a block. Gives the statement back (not in use) when destroyed.
std::unique_ptr<BackendCursor> openOdbcCursor(std::shared_ptr<OdbcStatement> statement, SqlDialect dialect,
                                              bool getDataInBlocks);

} // namespace tavro::db::odbc
