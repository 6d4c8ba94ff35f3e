#include "platform/db/odbc/OdbcColumnBinding.h"

#include "platform/db/odbc/OdbcStatementText.h"

#include <QByteArray>

#include <algorithm>
#include <bit>
#include <cstring>

#include <langinfo.h>

namespace tavro::db::odbc {

namespace {

// Rows fetched per call, and the bytes a block may take at most.
constexpr SQLULEN kBlockRows = 512;
static_assert(kStreamRows % kBlockRows == 0);
constexpr std::size_t kBlockBytes = 4 * 1024 * 1024;
// Text columns declared up to this many characters are fetched in blocks;
// longer ones (and those of unknown size) are long texts.
constexpr SQLULEN kBoundTextChars = 4000;
// The first characters of a long text bound in a block; a longer value is
// read whole at its row.
constexpr SQLULEN kLongHeadChars = 256;
// Room for a NUMERIC as text: sign, 38 digits and 40 decimals (a quotient
// keeps them), point, exponent.
constexpr SQLLEN kNumberBytes = 128;

// A character beyond the basic plane takes two code units, or four bytes
// in UTF-8 (three at most within it).
SQLLEN textBytes(SQLULEN chars, bool utf8Text)
{
    return utf8Text ? static_cast<SQLLEN>(chars * 4 + 1) : static_cast<SQLLEN>((chars * 2 + 1) * sizeof(SQLWCHAR));
}

} // namespace

Fetch fetchOfSqlType(SQLSMALLINT type, SQLULEN size)
{
    switch (type) {
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_TINYINT:
    case SQL_BIGINT:
    case SQL_BIT:
        return Fetch::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Fetch::Real;
    case SQL_NUMERIC:
    case SQL_DECIMAL:
        return Fetch::Number;
    case SQL_TYPE_DATE:
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATE:
    case SQL_TIMESTAMP:
        return Fetch::Date;
    default:
        return size > 0 && size <= kBoundTextChars ? Fetch::Text : Fetch::LongText;
    }
}

ColumnBinding columnBinding(Fetch fetch, SQLULEN size, bool longTextHead, bool utf8Text)
{
    const SQLSMALLINT textType = utf8Text ? SQL_C_CHAR : SQL_C_WCHAR;
    switch (fetch) {
    case Fetch::Integer:
        return {SQL_C_SBIGINT, 8};
    case Fetch::Real:
        return {SQL_C_DOUBLE, 8};
    case Fetch::Number:
        return {SQL_C_CHAR, kNumberBytes}; // digits only: no character set involved
    case Fetch::Date:
        return {SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT)};
    case Fetch::Text:
        return {textType, textBytes(size, utf8Text)};
    case Fetch::LongText:
        return {textType, longTextHead ? textBytes(kLongHeadChars, utf8Text) : 0};
    }
    return {};
}

bool readsValuesInBlocks(SQLHDBC dbc)
{
    SQLUINTEGER extensions = 0;
    return SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_GETDATA_EXTENSIONS, &extensions, sizeof extensions, nullptr))
        && (extensions & (SQL_GD_BLOCK | SQL_GD_BOUND)) == (SQL_GD_BLOCK | SQL_GD_BOUND);
}

bool convertsTextToCharacterSet(SQLHDBC dbc)
{
    // The Unicode build (psqlodbcw); the ANSI one gives the connection's
    // client encoding, whatever the program's.
    SQLCHAR name[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfo(dbc, SQL_DRIVER_NAME, name, sizeof name, &length)))
        return false;
    return QByteArray(reinterpret_cast<const char*>(name)).toLower().startsWith("psqlodbcw");
}

bool characterSetIsUtf8()
{
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

SQLULEN rowsPerBlock(std::size_t rowBytes, bool anyUnbound)
{
    if (anyUnbound)
        return 1;
    // A power of two: a whole number of blocks fills the driver's cache of
    // rows (kStreamRows), so that no block needs a fetch of its own from
    // the server for its last rows.
    return std::bit_floor(std::clamp<SQLULEN>(kBlockBytes / std::max<std::size_t>(rowBytes, 1), 1, kBlockRows));
}

} // namespace tavro::db::odbc
