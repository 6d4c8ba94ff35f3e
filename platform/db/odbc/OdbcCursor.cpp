/*
 * Binds values to prepared ODBC statements and reads their results row by row. For a parameter the
 * driver keeps the address of a buffer owned by the statement and reads it at execution. The
 * cursor binds one array per column for a block of rows; next walks m_row through the block,
 * fetches another when it runs out, and has convertRow fill m_cells. Text cells point into m_text,
 * so they hold only until the following call of next. The statement is shared with the
 * connection's cache, and the cursor's destructor resets its handle before giving it back.
 */
#include "platform/db/odbc/OdbcCursor.h"

#include "platform/db/RowStore.h"
#include "platform/db/odbc/OdbcColumnBinding.h"
#include "platform/db/odbc/OdbcHandles.h"
#include "platform/types/DateTime.h"
#include "platform/types/Errors.h"

#include <QLocale>
#include <QStringEncoder>

#include <sqlext.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <iterator>

namespace tavro::db::odbc {

namespace {

// Names match without regard to case, and the first of two equal names wins. Null means the name
// is missing, which bind reports as ORA-01008; a value that is itself null is still found.
const Variant* findParam(const ParamValues& params, const QString& name)
{
    for (const ParamValue& p : params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.value;
    }
    return nullptr;
}

SQL_TIMESTAMP_STRUCT timestampOf(DateTime value)
{
    // To the nearest second, as an Oracle DATE keeps it.
    const double seconds = std::round(value.days() * 86400.0);
    // Rounding comes before the split into date and time, so the carry reaches all fields:
    // 0.4999999 days is 43199.99 seconds, which becomes 43200 and gives 12:00:00 rather than
    // 11:59:59.
    const DateTime rounded(seconds / 86400.0);
    const QDate d = rounded.date();
    const QTime t = rounded.time();
    // Zeroed at the start, so the fraction field, which is not set below, stays 0.
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(d.year());
    ts.month = static_cast<SQLUSMALLINT>(d.month());
    ts.day = static_cast<SQLUSMALLINT>(d.day());
    ts.hour = static_cast<SQLUSMALLINT>(t.hour());
    ts.minute = static_cast<SQLUSMALLINT>(t.minute());
    ts.second = static_cast<SQLUSMALLINT>(t.second());
    return ts;
}

QByteArray decimalText(const Variant& v)
{
    if (v.kind() == VariantKind::Currency) {
        // A currency is held as a count of ten-thousandths: -12.5 is -125000, which comes out as
        // "-", "12", "." and "5000".
        const qint64 scaled = Currency::fromDouble(v.toDouble()).scaled();
        // Subtracting as unsigned gives the magnitude even for the smallest qint64, whose negation
        // would overflow a signed type.
        const quint64 magnitude = scaled < 0 ? 0 - quint64(scaled) : quint64(scaled);
        // The padding keeps the decimals in place: 1.05 is 10500, and its remainder 500 must read
        // "0500", or the text would say 1.500.
        return (scaled < 0 ? QByteArray("-") : QByteArray()) + QByteArray::number(magnitude / 10000) + '.'
            + QByteArray::number(magnitude % 10000).rightJustified(4, '0');
    }
    const double d = v.toDouble();
    // Infinity and NaN have no decimal text to send, so they are refused before the server sees
    // them.
    if (!std::isfinite(d))
        throw DatabaseError(QStringLiteral("ORA-01722: invalid number"));
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

// All three numeric fetches are announced as Float, although a cell of such a column may hold an
// integer; cellType tells which for the current row.
FieldKind kindOfFetch(Fetch fetch)
{
    switch (fetch) {
    case Fetch::Integer:
    case Fetch::Real:
    case Fetch::Number:
        return FieldKind::Float;
    case Fetch::Date:
        return FieldKind::DateTime;
    case Fetch::Text:
    case Fetch::LongText:
        return FieldKind::String;
    }
    return FieldKind::Unknown;
}

DateTime dateTimeOf(const SQL_TIMESTAMP_STRUCT& ts)
{
    // Oracle's DATE holds whole seconds; a timestamp's fraction is dropped.
    return DateTime::fromDateTime(ts.year, ts.month, ts.day, ts.hour, ts.minute, ts.second);
}

// A number as the server wrote it, read without loss where it fits: whole
// numbers as integers, the rest as the nearest double.
void readNumber(std::string_view text, RowStoreCell& cell)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // std::from_chars accepts a leading minus but not a plus, so the plus is skipped here.
    if (first != last && *first == '+')
        ++first;
    qint64 integer = 0;
    auto [end, ec] = std::from_chars(first, last, integer);
    // The whole text must be consumed: "42" becomes an integer, while "12.5" stops at the point
    // and falls through to the double. An integer too large for 64 bits does so as well.
    if (ec == std::errc() && end == last) {
        cell.type = BackendCursor::CellType::Integer;
        cell.integer = integer;
        return;
    }
    double real = 0;
    auto [rend, rec] = std::from_chars(first, last, real);
    if (rec != std::errc() || rend != last)
        throw DatabaseError(QStringLiteral("ORA-01722: invalid number (%1)")
                                .arg(QString::fromLatin1(text.data(), qsizetype(text.size()))));
    cell.type = BackendCursor::CellType::Real;
    cell.real = real;
}

} // namespace

OdbcStatement::~OdbcStatement()
{
    if (stmt != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

void OdbcStatement::fail(const char* what) const
{
    // Qualified, because the member function of the same name hides the free one.
    odbc::fail(SQL_HANDLE_STMT, stmt, QStringLiteral("ODBC: %1 falhou").arg(QLatin1String(what)));
}

void OdbcStatement::bind(const ParamValues& values)
{
    // Sized before the loop because the driver keeps the addresses of these buffers until
    // execution; growing the vector between two binds would move those already bound.
    params.resize(static_cast<size_t>(text.bindNames.size()));
    for (qsizetype i = 0; i < text.bindNames.size(); ++i) {
        const Variant* value = findParam(values, text.bindNames[i]);
        if (!value)
            throw DatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(text.bindNames[i]));
        // ODBC counts parameters from 1, the vector from 0.
        bindOne(static_cast<SQLUSMALLINT>(i + 1), params[static_cast<size_t>(i)], *value);
    }
}

// Chooses the C and SQL types by the kind of the value and stores it in b, not in a local, since
// SQLBindParameter records just the pointers and SQLExecute reads them later.
void OdbcStatement::bindOne(SQLUSMALLINT position, ParamBuffer& b, const Variant& v)
{
    SQLSMALLINT cType = SQL_C_WCHAR;
    SQLSMALLINT sqlType = SQL_WVARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    SQLPOINTER data = nullptr;
    SQLLEN capacity = 0;
    b.indicator = 0;
    // A null keeps the defaults above: a WVARCHAR of size 1 without data, marked by its indicator
    // alone.
    if (v.isEmptyOrNull()) {
        b.indicator = SQL_NULL_DATA;
    } else if ((v.isInteger() && v.kind() != VariantKind::UInt64) || v.kind() == VariantKind::Boolean) {
        // (An unsigned 64-bit value may not fit: it goes as a decimal.)
        b.integer = v.kind() == VariantKind::Boolean ? (v.toBool() ? 1 : 0) : v.toInt64();
        cType = SQL_C_SBIGINT;
        // UInt32 goes as BIGINT because 4294967295 does not fit a signed 32-bit INTEGER. The sizes
        // 19 and 10 are the decimal digits of the two types.
        const bool wide = v.kind() == VariantKind::Int64 || v.kind() == VariantKind::UInt32;
        sqlType = wide ? SQL_BIGINT : SQL_INTEGER;
        size = wide ? 19 : 10;
        data = &b.integer;
    } else if (v.isNumeric()) {
        // As decimal text, a NUMERIC on the server compared exactly with
        // NUMERIC columns: the shortest text that reads back as the same
        // double, a currency's four decimals as they are held.
        b.text = decimalText(v);
        const qsizetype point = b.text.indexOf('.');
        const bool exponent = b.text.contains('e');
        cType = SQL_C_CHAR;
        sqlType = exponent ? SQL_DOUBLE : SQL_NUMERIC;
        size = 38;
        // The scale is the number of characters after the point: "12.5000" has 7 characters with
        // the point at 2, giving 4. Text with an exponent, such as "1e+22", goes as a DOUBLE with
        // scale 0.
        digits = point < 0 || exponent ? 0 : static_cast<SQLSMALLINT>(b.text.size() - point - 1);
        data = b.text.data();
        capacity = b.text.size();
        b.indicator = b.text.size();
    } else if (v.isDateTime()) {
        b.timestamp = timestampOf(v.toDateTime());
        cType = SQL_C_TYPE_TIMESTAMP;
        sqlType = SQL_TYPE_TIMESTAMP;
        // The length of "yyyy-mm-dd hh:mm:ss", a timestamp without a fraction.
        size = 19;
        data = &b.timestamp;
        capacity = sizeof(b.timestamp);
    } else {
        b.wide = v.toString();
        // The empty text is NULL, as on Oracle.
        if (b.wide.isEmpty()) {
            b.indicator = SQL_NULL_DATA;
        } else {
            // The size counts UTF-16 units, while capacity and indicator count bytes: "abc" gives
            // 3, 6 and 6.
            size = static_cast<SQLULEN>(b.wide.size());
            sqlType = b.wide.size() > 4000 ? SQL_WLONGVARCHAR : SQL_WVARCHAR;
            data = b.wide.data();
            capacity = b.wide.size() * 2;
            b.indicator = capacity;
        }
    }
    const SQLRETURN rc = SQLBindParameter(stmt, position, SQL_PARAM_INPUT, cType, sqlType, size, digits, data,
                                          capacity, &b.indicator);
    if (!SQL_SUCCEEDED(rc))
        fail("SQLBindParameter");
}

// ---------------------------------------------------------------------------

namespace {

// Reads the result of a statement that has already been executed and marked in use; openPrepared
// does both before it builds one.
class OdbcCursor : public BackendCursor {
public:
    OdbcCursor(std::shared_ptr<OdbcStatement> statement, SqlDialect dialect, bool getDataInBlocks, bool utf8Text,
               std::shared_ptr<RunningStatement> running)
        : m_statement(std::move(statement))
        , m_stmt(m_statement->stmt)
        , m_running(std::move(running))
    {
        SQLSMALLINT count = 0;
        // A statement without a result has no columns: nothing is bound then, and next returns
        // false at once.
        check(SQLNumResultCols(m_stmt, &count), SQL_HANDLE_STMT, m_stmt, "SQLNumResultCols");
        m_columns.reserve(count);
        m_fetch.reserve(count);
        bool anyUnbound = false;
        size_t rowBytes = 0;
        for (SQLUSMALLINT i = 1; i <= count; ++i) {
            SQLWCHAR name[256] = {};
            SQLSMALLINT nameLength = 0;
            SQLSMALLINT type = 0;
            SQLULEN size = 0;
            SQLSMALLINT scale = 0;
            SQLSMALLINT nullable = 0;
            check(SQLDescribeColW(m_stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &scale,
                                  &nullable),
                  SQL_HANDLE_STMT, m_stmt, "SQLDescribeCol");
            const Fetch fetch = fetchOfSqlType(type, size);
            ColumnInfo info;
            // The driver may report the full length of a name it cut to fit, so the length is held
            // to the 255 units the buffer can contain.
            info.name = fromSqlWChars(name, std::min<qsizetype>(nameLength, std::size(name) - 1));
            // "emp_id" becomes "EMP_ID". A name with a capital in it, such as "EmpId", must have
            // been quoted and stays as it is.
            if (dialect == SqlDialect::PostgreSQL && info.name == info.name.toLower())
                info.name = info.name.toUpper(); // an unquoted name, folded as Oracle folds it
            info.kind = kindOfFetch(fetch);
            m_columns.push_back(std::move(info));
            Column c;
            c.fetch = fetch;
            c.binding = columnBinding(fetch, size, getDataInBlocks, utf8Text);
            c.headBound = fetch == Fetch::LongText && c.binding.width > 0;
            // A single column without a buffer brings the whole result down to one row per fetch.
            anyUnbound = anyUnbound || c.binding.width == 0;
            rowBytes += static_cast<size_t>(c.binding.width) + sizeof(SQLLEN);
            m_fetch.push_back(c);
        }
        // With 8-byte indicators, one UTF-8 text column of 4000 characters takes 16001 + 8 bytes a
        // row. 4 MiB hold 261 such rows, rounded down to a block of 256; narrow rows stop at 512.
        m_blockRows = rowsPerBlock(rowBytes, anyUnbound);
        bindColumns();
    }

    ~OdbcCursor() override
    {
        // The handle may go on living in the cache, so it must stop pointing at this object:
        // without the unbinding and the resets, its next use would write into freed buffers and
        // m_fetched.
        SQLCloseCursor(m_stmt);
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        // Cleared last, because from here prepare may hand the statement out again.
        m_statement->inUse = false;
    }

    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    const ColumnInfo& column(int index) const override { return m_columns.at(static_cast<size_t>(index)); }

    bool next() override
    {
        if (m_columns.empty())
            return false;
        // m_row starts at -1 and m_fetched at 0, so the first call goes on to fetch. With 512 rows
        // fetched, rows 0 to 511 are served here and the call after them fetches again.
        if (++m_row < static_cast<qint64>(m_fetched)) {
            convertRow();
            return true;
        }
        if (m_done)
            return false;
        SQLRETURN rc = SQL_SUCCESS;
        {
            // A block may come from the server's cursor only now.
            RunningStatement::Scope running(*m_running, m_stmt, RunningStatement::Work::Fetch);
            rc = SQLFetch(m_stmt);
        }
        // takeCancel stands first so that it is called whatever the fetch returned. A cancel that
        // came too late to stop the fetch still ends the reading here, while a failed fetch goes
        // on to the error branch below.
        if (m_running->takeCancel() && SQL_SUCCEEDED(rc)) {
            m_done = true;
            throw DatabaseError(QStringLiteral("ORA-01013: canceling statement due to user request"));
        }
        if (rc == SQL_NO_DATA) {
            m_done = true;
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            m_done = true;
            fail(SQL_HANDLE_STMT, m_stmt, QStringLiteral("ODBC: SQLFetch falhou"));
        }
        m_row = 0;
        if (m_fetched == 0)
            return false;
        // Columns without a buffer force blocks of one row, so reading them straight after the
        // fetch covers each row.
        readLongColumns();
        convertRow();
        return true;
    }

    CellType cellType(int index) const override { return m_cells[static_cast<size_t>(index)].type; }
    qint64 cellInteger(int index) const override { return m_cells[static_cast<size_t>(index)].integer; }
    double cellReal(int index) const override { return m_cells[static_cast<size_t>(index)].real; }
    std::string_view cellText(int index) const override
    {
        const RowStoreCell& c = m_cells[static_cast<size_t>(index)];
        return {c.text, c.length};
    }

private:
    // The data and indicators hold the whole block; longText, longNull and whole describe one row
    // and are overwritten as rows are read.
    struct Column {
        Fetch fetch = Fetch::Text;
        ColumnBinding binding; // C type and bytes per row in the block; width 0: unbound
        std::vector<char> data;
        std::vector<SQLLEN> indicators;
        QByteArray longText; // the current row's value of an unbound column
        bool longNull = false;
        bool headBound = false; // a long text bound by its first characters
        bool whole = false;     // ... whose value at this row is in longText
    };

    void bindColumns()
    {
        if (m_columns.empty())
            return;
        check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_BIND_TYPE, reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, m_stmt, "SQLSetStmtAttr");
        check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_blockRows), 0),
              SQL_HANDLE_STMT, m_stmt, "SQLSetStmtAttr");
        // The driver writes the number of rows to this address at each fetch, so the cursor must
        // stay where it is in memory.
        check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0), SQL_HANDLE_STMT, m_stmt,
              "SQLSetStmtAttr");
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            Column& c = m_fetch[i];
            if (c.binding.width == 0)
                continue;
            // One array for the whole block, row r starting at r times the width. It must not be
            // resized once bound, since the driver keeps its address.
            c.data.resize(static_cast<size_t>(c.binding.width) * m_blockRows);
            c.indicators.resize(m_blockRows);
            check(SQLBindCol(m_stmt, static_cast<SQLUSMALLINT>(i + 1), c.binding.cType, c.data.data(),
                             c.binding.width, c.indicators.data()),
                  SQL_HANDLE_STMT, m_stmt, "SQLBindCol");
        }
        m_cells.resize(m_fetch.size());
    }

    void readLongColumns()
    {
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            Column& c = m_fetch[i];
            // Long texts bound by their head wait for convertRow, which knows the row and whether
            // the head was enough.
            if (c.fetch == Fetch::LongText && !c.headBound)
                readWhole(i, c);
        }
    }

    // The current row's value of column i, whole.
    void readWhole(size_t i, Column& c)
    {
        QString value;
        c.longNull = false;
        SQLWCHAR piece[4096];
        // Successive calls return successive pieces. Plain SQL_SUCCESS marks the last one; a cut
        // piece comes with SQL_SUCCESS_WITH_INFO and the loop goes on.
        for (;;) {
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(m_stmt, static_cast<SQLUSMALLINT>(i + 1), SQL_C_WCHAR, piece,
                                            sizeof(piece), &indicator);
            if (rc == SQL_NO_DATA)
                break;
            if (!SQL_SUCCEEDED(rc))
                fail(SQL_HANDLE_STMT, m_stmt, QStringLiteral("ODBC: SQLGetData falhou"));
            if (indicator == SQL_NULL_DATA) {
                c.longNull = true;
                break;
            }
            const qsizetype room = qsizetype(std::size(piece)) - 1;
            // The indicator counts the bytes left before the call, not those delivered. For 10000
            // units it says 20000, then 11810, then 3620, and the pieces taken are 4095, 4095 and
            // 1810 units, one unit of the buffer being the terminator.
            const qsizetype chars = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > room
                                        ? room
                                        : indicator / qsizetype(sizeof(SQLWCHAR));
            value += fromSqlWChars(piece, chars);
            if (rc == SQL_SUCCESS)
                break;
        }
        // Converted after the pieces are joined, so that a surrogate pair split between two of
        // them is still encoded as one character.
        c.longText = value.toUtf8();
    }

    // Works in two passes: first the long texts whose bound head was too short are read whole,
    // then all cells are filled. The sizes from the first pass are needed to reserve m_text before
    // any cell points into it.
    void convertRow()
    {
        const size_t row = static_cast<size_t>(m_row);
        bool positioned = false;
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            Column& c = m_fetch[i];
            if (!c.headBound)
                continue;
            const SQLLEN indicator = c.indicators[row];
            // The width includes the terminator, so a length equal to it is already cut. A UTF-8
            // head has 1025 bytes: a value of 1024 is complete, one of 1025 is read again.
            c.whole = indicator == SQL_NO_TOTAL || indicator >= c.binding.width;
            if (c.whole) {
                // SQLGetData reads at the row the cursor is positioned on, and SQLSetPos counts
                // rows from 1. One call serves all long columns of the row.
                if (!positioned)
                    check(SQLSetPos(m_stmt, static_cast<SQLSETPOSIROW>(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                          SQL_HANDLE_STMT, m_stmt, "SQLSetPos");
                positioned = true;
                readWhole(i, c);
            }
        }
        // Kept allocated from row to row; reserved first: cells point into it.
        m_text.resize(0);
        size_t room = 0;
        for (const Column& c : m_fetch) {
            // Twice the width is enough for the conversion to UTF-8: a UTF-16 column of 10
            // characters has 42 bytes and gets 84, while its 20 units need at most 60.
            if (c.fetch == Fetch::Text || c.headBound)
                room += static_cast<size_t>(c.binding.width) * 2;
            if (c.fetch == Fetch::LongText)
                room += static_cast<size_t>(c.longText.size());
        }
        // If m_text had to grow while cells are filled, the pointers stored in earlier cells would
        // dangle.
        m_text.reserve(room);
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            const Column& c = m_fetch[i];
            RowStoreCell& cell = m_cells[i];
            cell.length = 0;
            cell.integer = 0;
            // A bound head that held the complete value skips this branch and is treated as
            // ordinary text below.
            if (c.fetch == Fetch::LongText && (!c.headBound || c.whole)) {
                if (c.longNull || c.longText.isEmpty()) {
                    cell.type = CellType::Null;
                } else {
                    cell.type = CellType::Text;
                    cell.text = appendText(c.longText.constData(), c.longText.size());
                    cell.length = static_cast<quint32>(c.longText.size());
                }
                continue;
            }
            const SQLLEN indicator = c.indicators[row];
            const char* data = c.data.data() + row * static_cast<size_t>(c.binding.width);
            if (indicator == SQL_NULL_DATA) {
                cell.type = CellType::Null;
                continue;
            }
            switch (c.headBound ? Fetch::Text : c.fetch) {
            case Fetch::Integer:
                cell.type = CellType::Integer;
                std::memcpy(&cell.integer, data, sizeof(qint64));
                break;
            case Fetch::Real:
                cell.type = CellType::Real;
                std::memcpy(&cell.real, data, sizeof(double));
                break;
            case Fetch::Number:
                // The indicator gives the full length even if the text was cut, so the view stops
                // before the terminator.
                readNumber({data, static_cast<size_t>(std::min<SQLLEN>(indicator, c.binding.width - 1))}, cell);
                break;
            case Fetch::Date: {
                SQL_TIMESTAMP_STRUCT ts;
                std::memcpy(&ts, data, sizeof ts);
                // A date travels as a Real holding days; the column's DateTime kind tells the
                // reader to take it as a date.
                cell.type = CellType::Real;
                cell.real = dateTimeOf(ts).days();
                break;
            }
            case Fetch::Text: {
                // A value longer than its declared size raises an error instead of being passed on
                // cut. Bound heads do not fail here, since their long values were read whole
                // above.
                if (indicator == SQL_NO_TOTAL || indicator >= c.binding.width)
                    throw DatabaseError(QStringLiteral("ORA-01406: fetched column value was truncated (%1)")
                                            .arg(m_columns[i].name));
                // Oracle keeps no empty text: it is NULL there.
                if (indicator == 0) {
                    cell.type = CellType::Null;
                    break;
                }
                // Bound as SQL_C_CHAR the bytes are already UTF-8 and are copied as they are.
                if (c.binding.cType == SQL_C_CHAR) {
                    cell.type = CellType::Text;
                    cell.text = appendText(data, indicator);
                    cell.length = static_cast<quint32>(indicator);
                    break;
                }
                const qsizetype units = indicator / qsizetype(sizeof(SQLWCHAR));
                // Encoded straight into the row's buffer (a code unit takes at
                // most three bytes, within the room reserved above).
                const qsizetype at = m_text.size();
                // Grown to the worst case, then trimmed to what was written: "é" is one unit,
                // takes 3 bytes here and keeps 2.
                m_text.resize(at + units * 3);
                QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
                char* end = utf8.appendToBuffer(
                    m_text.data() + at,
                    QStringView(reinterpret_cast<const char16_t*>(data), units));
                m_text.resize(end - m_text.constData());
                cell.type = CellType::Text;
                cell.text = m_text.constData() + at;
                cell.length = static_cast<quint32>(end - cell.text);
                break;
            }
            // Not reached: long texts either took the branch above or are handled as Text; the
            // case completes the switch.
            case Fetch::LongText:
                break;
            }
        }
    }

    // The pointer returned stays good for the row only because convertRow has reserved room for
    // all its texts.
    const char* appendText(const char* data, qsizetype size)
    {
        const qsizetype at = m_text.size();
        m_text.append(data, size);
        return m_text.constData() + at;
    }

    // Holding the shared pointer keeps m_stmt alive even when the cache no longer has the
    // statement.
    std::shared_ptr<OdbcStatement> m_statement;
    SQLHSTMT m_stmt;
    std::shared_ptr<RunningStatement> m_running;
    std::vector<ColumnInfo> m_columns;
    std::vector<Column> m_fetch;
    std::vector<RowStoreCell> m_cells;
    QByteArray m_text; // text of the current row's cells
    SQLULEN m_blockRows = 1;
    SQLULEN m_fetched = 0;
    qint64 m_row = -1;
    bool m_done = false;
};

} // namespace

std::unique_ptr<BackendCursor> openOdbcCursor(std::shared_ptr<OdbcStatement> statement, SqlDialect dialect,
                                              bool getDataInBlocks, bool utf8Text,
                                              std::shared_ptr<RunningStatement> running)
{
    return std::make_unique<OdbcCursor>(std::move(statement), dialect, getDataInBlocks, utf8Text,
                                        std::move(running));
}

} // namespace tavro::db::odbc
