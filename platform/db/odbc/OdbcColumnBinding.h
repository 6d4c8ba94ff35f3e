#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstddef>

// How the server backend binds the columns of a result: one set of rules
// for the backend's cursor and for whatever reads the same result through
// the driver to be set beside it.
namespace tavro::db::odbc {

// How one result column is fetched.
enum class Fetch { Integer, Real, Number, Date, Text, LongText };

// The fetch of a column of an ODBC SQL type declared `size` characters wide.
Fetch fetchOfSqlType(SQLSMALLINT type, SQLULEN size);

// The C type a column is bound as and its bytes per row. A long text is
// bound by its first characters where the driver reads a value at a row of
// a block (`longTextHead`); otherwise it is left unbound (width 0) and read
// whole with SQLGetData. Texts come as UTF-8 bytes where `utf8Text` (see
// givesUtf8Text), else as UTF-16.
struct ColumnBinding {
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLLEN width = 0;
};
ColumnBinding columnBinding(Fetch fetch, SQLULEN size, bool longTextHead, bool utf8Text);

// Whether the driver of `dbc` gives a text bound as SQL_C_CHAR in the
// program's character set: PostgreSQL's Unicode driver does, converting
// from the server's UTF-8, which for UTF-16 costs it several times more.
bool convertsTextToCharacterSet(SQLHDBC dbc);
// Whether the program's character set (LC_CTYPE) is UTF-8 now: then such a
// driver's SQL_C_CHAR text is the server's UTF-8 as it is.
bool characterSetIsUtf8();

// Whether the driver of `dbc` reads a value with SQLGetData at any row of a
// block of bound columns.
bool readsValuesInBlocks(SQLHDBC dbc);

// Rows per fetch for rows of `rowBytes` bound bytes: one where a column is
// left unbound (SQLGetData wants one row per fetch), else the largest power
// of two the block's byte budget allows.
SQLULEN rowsPerBlock(std::size_t rowBytes, bool anyUnbound);

} // namespace tavro::db::odbc
