#include "platform/db/odbc/OdbcConnection.h"

#include "platform/db/RowStore.h"
#include "platform/db/odbc/OdbcColumnBinding.h"
#include "platform/db/odbc/OdbcErrors.h"
#include "platform/db/odbc/PostgresDialect.h"
#include "platform/db/odbc/PostgresSchema.h"
#include "platform/db/oracle/TargetDialect.h"
#include "platform/types/DateTime.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlText.h"

#include <QRegularExpression>
#include <QStringEncoder>

#include <sql.h>
#include <sqlext.h>

#include <charconv>
#include <cmath>
#include <cstring>

namespace tavro::db::odbc {

namespace {

constexpr int kCacheLimit = 128;
SQLHENV environment()
{
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw DatabaseError(QStringLiteral("ORA-12154: o gerenciador de drivers ODBC não pôde ser iniciado"));
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

QString fromSqlWChars(const SQLWCHAR* text, qsizetype length)
{
    static_assert(sizeof(SQLWCHAR) == sizeof(char16_t));
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

std::vector<OdbcDiagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle)
{
    std::vector<OdbcDiagnostic> out;
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[2048];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, record, state, &native, text,
                                            SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        out.push_back({fromSqlWChars(state, 5), static_cast<int>(native),
                       fromSqlWChars(text, std::min<qsizetype>(length, std::size(text) - 1))});
    }
    return out;
}

[[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback)
{
    const std::vector<OdbcDiagnostic> records = diagnostics(handleType, handle);
    if (records.empty())
        throw DatabaseError(fallback);
    // The first record is the failure; the server may add context lines.
    throw DatabaseError(oracleStyleMessage(records.front()));
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        fail(handleType, handle, QStringLiteral("ODBC: %1 falhou (%2)").arg(QLatin1String(what)).arg(rc));
}

QString infoText(SQLHDBC dbc, SQLUSMALLINT info)
{
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, info, text, sizeof(text), &length)))
        return QString();
    return fromSqlWChars(text, std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), std::size(text) - 1));
}

const Variant* findParam(const ParamValues& params, const QString& name)
{
    for (const ParamValue& p : params) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p.value;
    }
    return nullptr;
}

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

SQL_TIMESTAMP_STRUCT timestampOf(DateTime value)
{
    // To the nearest second, as an Oracle DATE keeps it.
    const double seconds = std::round(value.days() * 86400.0);
    const DateTime rounded(seconds / 86400.0);
    const QDate d = rounded.date();
    const QTime t = rounded.time();
    SQL_TIMESTAMP_STRUCT ts{};
    ts.year = static_cast<SQLSMALLINT>(d.year());
    ts.month = static_cast<SQLUSMALLINT>(d.month());
    ts.day = static_cast<SQLUSMALLINT>(d.day());
    ts.hour = static_cast<SQLUSMALLINT>(t.hour());
    ts.minute = static_cast<SQLUSMALLINT>(t.minute());
    ts.second = static_cast<SQLUSMALLINT>(t.second());
    return ts;
}

// A number as the server wrote it, read without loss where it fits: whole
// numbers as integers, the rest as the nearest double.
void readNumber(std::string_view text, RowStoreCell& cell)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first != last && *first == '+')
        ++first;
    qint64 integer = 0;
    auto [end, ec] = std::from_chars(first, last, integer);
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

QByteArray decimalText(const Variant& v)
{
    if (v.kind() == VariantKind::Currency) {
        const qint64 scaled = Currency::fromDouble(v.toDouble()).scaled();
        const quint64 magnitude = scaled < 0 ? 0 - quint64(scaled) : quint64(scaled);
        return (scaled < 0 ? QByteArray("-") : QByteArray()) + QByteArray::number(magnitude / 10000) + '.'
            + QByteArray::number(magnitude % 10000).rightJustified(4, '0');
    }
    const double d = v.toDouble();
    if (!std::isfinite(d))
        throw DatabaseError(QStringLiteral("ORA-01722: invalid number"));
    return QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}


// The cache key of a statement the connection writes itself (PostgreSQL's
// own text): never equal to a statement of the module.
QString internalKey(QStringView what, const QString& text)
{
    return QChar(u'\u0001') + what.toString() + QChar(u'\u0001') + text;
}

} // namespace

// ---------------------------------------------------------------------------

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

    ~OdbcStatement()
    {
        if (stmt != SQL_NULL_HSTMT)
            SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }

    [[noreturn]] void fail(const char* what) const
    {
        odbc::fail(SQL_HANDLE_STMT, stmt, QStringLiteral("ODBC: %1 falhou").arg(QLatin1String(what)));
    }

    void bind(const ParamValues& values)
    {
        params.resize(static_cast<size_t>(text.bindNames.size()));
        for (qsizetype i = 0; i < text.bindNames.size(); ++i) {
            const Variant* value = findParam(values, text.bindNames[i]);
            if (!value)
                throw DatabaseError(QStringLiteral("ORA-01008: not all variables bound (:%1)").arg(text.bindNames[i]));
            bindOne(static_cast<SQLUSMALLINT>(i + 1), params[static_cast<size_t>(i)], *value);
        }
    }

    void bindOne(SQLUSMALLINT position, ParamBuffer& b, const Variant& v)
    {
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLSMALLINT sqlType = SQL_WVARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT digits = 0;
        SQLPOINTER data = nullptr;
        SQLLEN capacity = 0;
        b.indicator = 0;
        if (v.isEmptyOrNull()) {
            b.indicator = SQL_NULL_DATA;
        } else if ((v.isInteger() && v.kind() != VariantKind::UInt64) || v.kind() == VariantKind::Boolean) {
            // (An unsigned 64-bit value may not fit: it goes as a decimal.)
            b.integer = v.kind() == VariantKind::Boolean ? (v.toBool() ? 1 : 0) : v.toInt64();
            cType = SQL_C_SBIGINT;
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
            digits = point < 0 || exponent ? 0 : static_cast<SQLSMALLINT>(b.text.size() - point - 1);
            data = b.text.data();
            capacity = b.text.size();
            b.indicator = b.text.size();
        } else if (v.isDateTime()) {
            b.timestamp = timestampOf(v.toDateTime());
            cType = SQL_C_TYPE_TIMESTAMP;
            sqlType = SQL_TYPE_TIMESTAMP;
            size = 19;
            data = &b.timestamp;
            capacity = sizeof(b.timestamp);
        } else {
            b.wide = v.toString();
            // The empty text is NULL, as on Oracle.
            if (b.wide.isEmpty()) {
                b.indicator = SQL_NULL_DATA;
            } else {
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
};

// ---------------------------------------------------------------------------

class OdbcCursor : public BackendCursor {
public:
    OdbcCursor(OdbcConnection& connection, std::shared_ptr<OdbcStatement> statement)
        : m_connection(connection)
        , m_statement(std::move(statement))
        , m_stmt(m_statement->stmt)
    {
        SQLSMALLINT count = 0;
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
            info.name = fromSqlWChars(name, std::min<qsizetype>(nameLength, std::size(name) - 1));
            if (m_connection.m_dialect == SqlDialect::PostgreSQL && info.name == info.name.toLower())
                info.name = info.name.toUpper(); // an unquoted name, folded as Oracle folds it
            info.kind = kindOfFetch(fetch);
            m_columns.push_back(std::move(info));
            Column c;
            c.fetch = fetch;
            c.binding = columnBinding(fetch, size, m_connection.m_getDataInBlocks);
            c.headBound = fetch == Fetch::LongText && c.binding.width > 0;
            anyUnbound = anyUnbound || c.binding.width == 0;
            rowBytes += static_cast<size_t>(c.binding.width) + sizeof(SQLLEN);
            m_fetch.push_back(c);
        }
        m_blockRows = rowsPerBlock(rowBytes, anyUnbound);
        bindColumns();
    }

    ~OdbcCursor() override
    {
        SQLCloseCursor(m_stmt);
        SQLFreeStmt(m_stmt, SQL_UNBIND);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(SQLULEN(1)), 0);
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, nullptr, 0);
        m_statement->inUse = false;
    }

    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    const ColumnInfo& column(int index) const override { return m_columns.at(static_cast<size_t>(index)); }

    bool next() override
    {
        if (m_columns.empty())
            return false;
        if (++m_row < static_cast<qint64>(m_fetched)) {
            convertRow();
            return true;
        }
        if (m_done)
            return false;
        const SQLRETURN rc = SQLFetch(m_stmt);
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
        check(SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_fetched, 0), SQL_HANDLE_STMT, m_stmt,
              "SQLSetStmtAttr");
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            Column& c = m_fetch[i];
            if (c.binding.width == 0)
                continue;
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
            const qsizetype chars = indicator == SQL_NO_TOTAL || indicator / qsizetype(sizeof(SQLWCHAR)) > room
                                        ? room
                                        : indicator / qsizetype(sizeof(SQLWCHAR));
            value += fromSqlWChars(piece, chars);
            if (rc == SQL_SUCCESS)
                break;
        }
        c.longText = value.toUtf8();
    }

    void convertRow()
    {
        const size_t row = static_cast<size_t>(m_row);
        bool positioned = false;
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            Column& c = m_fetch[i];
            if (!c.headBound)
                continue;
            const SQLLEN indicator = c.indicators[row];
            c.whole = indicator == SQL_NO_TOTAL || indicator >= c.binding.width;
            if (c.whole) {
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
            if (c.fetch == Fetch::Text || c.headBound)
                room += static_cast<size_t>(c.binding.width) * 2;
            if (c.fetch == Fetch::LongText)
                room += static_cast<size_t>(c.longText.size());
        }
        m_text.reserve(room);
        for (size_t i = 0; i < m_fetch.size(); ++i) {
            const Column& c = m_fetch[i];
            RowStoreCell& cell = m_cells[i];
            cell.length = 0;
            cell.integer = 0;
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
                readNumber({data, static_cast<size_t>(std::min<SQLLEN>(indicator, c.binding.width - 1))}, cell);
                break;
            case Fetch::Date: {
                SQL_TIMESTAMP_STRUCT ts;
                std::memcpy(&ts, data, sizeof ts);
                cell.type = CellType::Real;
                cell.real = dateTimeOf(ts).days();
                break;
            }
            case Fetch::Text: {
                if (indicator == SQL_NO_TOTAL || indicator >= c.binding.width)
                    throw DatabaseError(QStringLiteral("ORA-01406: fetched column value was truncated (%1)")
                                            .arg(m_columns[i].name));
                const qsizetype units = indicator / qsizetype(sizeof(SQLWCHAR));
                // Oracle keeps no empty text: it is NULL there.
                if (units == 0) {
                    cell.type = CellType::Null;
                    break;
                }
                // Encoded straight into the row's buffer (a code unit takes at
                // most three bytes, within the room reserved above).
                const qsizetype at = m_text.size();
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
            case Fetch::LongText:
                break;
            }
        }
    }

    const char* appendText(const char* data, qsizetype size)
    {
        const qsizetype at = m_text.size();
        m_text.append(data, size);
        return m_text.constData() + at;
    }

    OdbcConnection& m_connection;
    std::shared_ptr<OdbcStatement> m_statement;
    SQLHSTMT m_stmt;
    std::vector<ColumnInfo> m_columns;
    std::vector<Column> m_fetch;
    std::vector<RowStoreCell> m_cells;
    QByteArray m_text; // text of the current row's cells
    SQLULEN m_blockRows = 1;
    SQLULEN m_fetched = 0;
    qint64 m_row = -1;
    bool m_done = false;
};

// ---------------------------------------------------------------------------

OdbcConnection::OdbcConnection(void* dbc, Options options)
    : m_dbc(dbc)
    , m_connection(connectionStringForDisplay(options.connection))
    , m_user(options.user)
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
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(30)), 0);
    // The string with the logon lives only for this call.
    QString login = connectionStringWithLogin(options.connection, options.user, options.password);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(login.data()),
                                           static_cast<SQLSMALLINT>(login.size()), nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    wipe(login);
    if (!SQL_SUCCEEDED(rc)) {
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
        throw DatabaseError(oracleStyleMessage(first));
    }
    std::unique_ptr<OdbcConnection> connection(new OdbcConnection(dbc, options));
    connection->m_dbmsName = infoText(dbc, SQL_DBMS_NAME);
    connection->m_getDataInBlocks = readsValuesInBlocks(dbc);
    connection->m_dialect = options.dialect.value_or(dialectOfDbmsName(connection->m_dbmsName));
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    if (connection->m_user.isEmpty())
        connection->m_user = infoText(dbc, SQL_USER_NAME);
    connection->startSession();
    return connection;
}

void OdbcConnection::startSession()
{
    if (m_dialect != SqlDialect::PostgreSQL)
        return;
    m_schema = std::make_unique<PostgresSchema>(
        [this](const QString& sql, const QString& a, const QString& b) { return catalogRows(sql, a, b); });
    // The Oracle function library (orafce's schema "oracle") before the
    // built-in one, whose functions of the same names behave otherwise.
    executeNative(QStringLiteral("SET search_path TO oracle, \"$user\", public, pg_catalog"), {});
    // Literals are written for this setting, whatever the database or the
    // role chose: a backslash in a text is the text's own.
    executeNative(QStringLiteral("SET standard_conforming_strings TO on"), {});
    // Statements stay prepared, but each run is planned for its values: after
    // a few runs the server would otherwise keep one plan for any period and
    // filter, which for a year's search can be many times slower.
    executeNative(QStringLiteral("SET plan_cache_mode TO force_custom_plan"), {});
    makeSessionTables();
}

void OdbcConnection::makeSessionTables()
{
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
        m_sessionTables.insert(key);
        added = true;
    }
    if (added)
        forgetIdleStatements();
}

void OdbcConnection::forgetIdleStatements()
{
    for (auto it = m_cacheOrder.begin(); it != m_cacheOrder.end();) {
        if (!m_cache.value(*it)->inUse) {
            m_cache.remove(*it);
            it = m_cacheOrder.erase(it);
        } else {
            ++it;
        }
    }
}

void OdbcConnection::setRole(const QString& writtenRole, const QString& writtenPassword)
{
    // Written as an identifier: quoted as it stands, unquoted in upper case.
    auto unquoted = [](const QString& text, bool fold) {
        if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
            return text.mid(1, text.size() - 2);
        return fold ? text.toUpper() : text;
    };
    const QString role = unquoted(writtenRole, true);
    QString password = unquoted(writtenPassword, false);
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
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(30)), 0);
    QString login = connectionStringWithLogin(m_connection, role, password);
    wipe(password);
    const SQLRETURN rc = SQLDriverConnectW(dbc, nullptr, reinterpret_cast<SQLWCHAR*>(login.data()),
                                           static_cast<SQLSMALLINT>(login.size()), nullptr, 0, nullptr,
                                           SQL_DRIVER_NOPROMPT);
    wipe(login);
    std::vector<OdbcDiagnostic> records;
    if (SQL_SUCCEEDED(rc))
        SQLDisconnect(dbc);
    else
        records = diagnostics(SQL_HANDLE_DBC, dbc);
    SQLFreeHandle(SQL_HANDLE_DBC, dbc);
    if (!SQL_SUCCEEDED(rc)) {
        const QString message = records.empty() ? QString() : records.front().message;
        const bool passwordAccepted = message.contains(QLatin1String("is not permitted to log in"))
            || message.contains(QLatin1String("too many connections for role"));
        if (!passwordAccepted) {
            if (message.contains(QLatin1String("password authentication failed")) || message.isEmpty())
                throw DatabaseError(QStringLiteral("ORA-01979: missing or invalid password for role '%1'").arg(role));
            throw DatabaseError(oracleStyleMessage(records.front()));
        }
    }
    executeNative(QStringLiteral("SET ROLE ") + quotedIdentifier(role), {});
}

QStringList OdbcConnection::catalogRows(const QString& sql, const QString& a, const QString& b)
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

void OdbcConnection::clearSchemaCache()
{
    if (m_schema)
        m_schema->clear();
}

OdbcConnection::~OdbcConnection()
{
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
    return oracle::translateOracle(sql, *m_schema, PostgresDialect(oracle::bindClasses(params), m_sessionTables));
}

PositionalStatement OdbcConnection::driverStatement(const QString& sql, const ParamValues& params) const
{
    // Oracle takes the statement exactly as written, its named binds bound
    // by position in order of appearance. The others take "?" markers.
    if (m_dialect == SqlDialect::PostgreSQL) {
        const oracle::Translation translated = translation(sql, params);
        if (translated.steps.size() != 1 || translated.steps.front().kind != oracle::TranslatedStep::Kind::Sql)
            throw DatabaseError(QStringLiteral("ORA-06550: a block runs only as a statement of its own"));
        return positionalStatement(translated.steps.front().sql);
    }
    PositionalStatement positional = positionalStatement(sql);
    if (m_dialect == SqlDialect::Oracle)
        positional.text = sql;
    return positional;
}

std::shared_ptr<OdbcStatement> OdbcConnection::prepare(const QString& sql, const ParamValues& params)
{
    // A translation depends on the kinds of the values bound.
    const QString key = m_dialect == SqlDialect::PostgreSQL ? sql + oracle::bindSignature(params) : sql;
    return prepare(key, [&] { return driverStatement(sql, params); });
}

std::shared_ptr<OdbcStatement> OdbcConnection::prepare(const QString& sql,
                                                       const std::function<PositionalStatement()>& driverText)
{
    auto cached = m_cache.constFind(sql);
    if (cached != m_cache.constEnd() && !(*cached)->inUse) {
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
            m_cacheOrder.erase(std::next(oldest).base());
        }
    }
    return statement;
}

void OdbcConnection::run(OdbcStatement& statement, const ParamValues& params)
{
    statement.bind(params);
    {
        std::lock_guard lock(m_runningLock);
        m_running = statement.stmt;
    }
    const SQLRETURN rc = SQLExecute(statement.stmt);
    {
        std::lock_guard lock(m_runningLock);
        m_running = nullptr;
    }
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        statement.fail("SQLExecute");
}

void OdbcConnection::cancel()
{
    std::lock_guard lock(m_runningLock);
    if (m_running)
        SQLCancel(m_running);
}

std::unique_ptr<BackendCursor> OdbcConnection::openCursor(const QString& sql, const ParamValues& params)
{
    return openPrepared(prepare(sql, params), params);
}

std::unique_ptr<BackendCursor> OdbcConnection::openPrepared(const std::shared_ptr<OdbcStatement>& statement,
                                                            const ParamValues& params)
{
    statement->inUse = true;
    try {
        run(*statement, params);
        return std::make_unique<OdbcCursor>(*this, statement);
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

qint64 OdbcConnection::executeNative(const QString& sql, const ParamValues& params)
{
    return executePrepared(prepare(internalKey(u"native", sql), [&] { return positionalStatement(sql); }), params);
}

qint64 OdbcConnection::execute(const QString& sql, const ParamValues& params)
{
    qint64 rows = 0;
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
    if (schemaChange.match(sql).hasMatch()) {
        clearSchemaCache();
        if (m_dialect == SqlDialect::PostgreSQL)
            makeSessionTables();
    }
    return rows;
}

qint64 OdbcConnection::executeSteps(const oracle::Translation& translation, const ParamValues& params)
{
    // Each step is PostgreSQL text already: prepared under a key of its own.
    auto runText = [&](const QString& text) {
        return executePrepared(prepare(internalKey(u"step", text), [&] { return positionalStatement(text); }),
                               params);
    };
    qint64 rows = 0;
    for (const oracle::TranslatedStep& step : translation.steps) {
        switch (step.kind) {
        case oracle::TranslatedStep::Kind::Sql:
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
            setRole(step.role, step.password);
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
        SQLRowCount(statement->stmt, &rows);
    } catch (...) {
        SQLFreeStmt(statement->stmt, SQL_CLOSE);
        statement->inUse = false;
        throw;
    }
    SQLFreeStmt(statement->stmt, SQL_CLOSE);
    statement->inUse = false;
    return rows < 0 ? 0 : rows;
}

// ---------------------------------------------------------------------------

bool namesConnectionString(const QString& server)
{
    // A keyword and an equals sign first ("DSN=...", "Driver={...};..."); a
    // file's path has none.
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z][A-Za-z ]*="));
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
