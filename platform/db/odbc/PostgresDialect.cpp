#include "platform/db/odbc/PostgresDialect.h"

#include "platform/db/oracle/OracleFormat.h"

#include "platform/types/SqlText.h"

#include <QRegularExpression>


namespace tavro::db::odbc {

using oracle::ColumnClass;

namespace {

// The session's date format (set by the plant's NLS routine), Oracle's
// default until then.
const QString kDateFormat = QStringLiteral(
    "coalesce(nullif(current_setting('tavro.nls_date_format', true), ''), 'DD/MM/YYYY HH24:MI:SS')");

QString parenthesised(const QString& text)
{
    return u'(' + text + u')';
}

// Oracle's DATE keeps whole seconds: arithmetic rounds to them.
QString asDate(const QString& text)
{
    return QStringLiteral("CAST(") + text + QStringLiteral(" AS timestamp(0))");
}

// A date computed from another: Oracle keeps only years 1 to 9999 and says
// so (ORA-01841) where the server would go on to year 10000.
QString inDateRange(const QString& date)
{
    return asDate(QStringLiteral("pg_temp.ora_date(") + asDate(date) + u')');
}

// The text of a literal written 'like this' (quotes inside doubled), or a
// null string where `sql` is something else.
QString literalText(const QString& sql)
{
    if (sql.size() < 2 || !sql.startsWith(u'\'') || !sql.endsWith(u'\''))
        return QString();
    QString inner = sql.mid(1, sql.size() - 2);
    if (inner.count(u'\'') % 2 != 0)
        return QString();
    return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

// Oracle's FM switches fill mode on or off for every element after it;
// PostgreSQL's applies to the one element it stands before. A date format
// model with FM, written for PostgreSQL; empty where the model is not one
// of dates (a number's, whose FM means the same on both).
QString fillModeForPostgres(const QString& model)
{
    const auto pieces = oracle::dateFormatPieces(model);
    if (!pieces)
        return QString();
    QString out;
    bool fill = false;
    for (const oracle::DateFormatPiece& piece : *pieces) {
        if (piece.fillMode)
            fill = !fill;
        else
            out += (fill && piece.element ? QStringLiteral("FM") : QString()) + piece.written;
    }
    return out;
}

} // namespace

QString PostgresDialect::name(const QString& text) const
{
    // Oracle keeps unquoted names in upper case; so do the plant's tables
    // here, and quoting keeps PostgreSQL from folding them to lower case.
    return quotedIdentifier(text);
}

QString PostgresDialect::schemaObject(const QString& schema, const QString& object) const
{
    return quotedIdentifier(schema) + u'.' + quotedIdentifier(object);
}

QString sessionCopyName(const QString& schema, const QString& object)
{
    // One name for both parts: two schemas may each have such a table.
    return quotedIdentifier(schema + u'.' + object);
}

QString PostgresDialect::rowsOf(const QString& schema, const QString& object) const
{
    // Each session has its rows of a GLOBAL TEMPORARY table in a temporary
    // table of its own, made at logon; the stored one stays empty.
    if (m_sessionTables.contains(schema.toUpper() + u'.' + object.toUpper()))
        return QStringLiteral("pg_temp.") + sessionCopyName(schema.toUpper(), object.toUpper());
    return schemaObject(schema, object);
}

QString PostgresDialect::sessionPrivateMark(const QString& table) const
{
    return QStringLiteral("COMMENT ON TABLE ") + table + QStringLiteral(" IS '") + QLatin1String(kSessionPrivateComment)
        + u'\'';
}

QString PostgresDialect::indexName(const QString&, const QString& index) const
{
    // An index lives in the schema of its table and is named without it.
    return quotedIdentifier(index);
}

QString PostgresDialect::outputName(const QString& text) const
{
    return quotedIdentifier(text);
}

QString PostgresDialect::functionName(const QString& text) const
{
    // Built-in and orafce functions live under lower-case names.
    return text.toLower();
}

QString PostgresDialect::oracleCall(const QString& name, const QStringList& args) const
{
    const QString joined = args.join(QStringLiteral(", "));
    // Read as Oracle reads the format model (the session's without one).
    if (name == u"TO_DATE" && (args.size() == 1 || args.size() == 2))
        return asDate(QStringLiteral("pg_temp.ora_to_date(") + args[0] + QStringLiteral(", ")
                      + (args.size() == 2 ? args[1] : kDateFormat) + u')');
    if (name == u"TO_CHAR" && args.size() == 2) {
        const QString model = literalText(args[1]);
        if (model.contains(QLatin1String("FM"), Qt::CaseInsensitive)) {
            const QString written = fillModeForPostgres(model);
            if (!written.isEmpty())
                return QStringLiteral("to_char(") + args[0] + QStringLiteral(", '")
                    + QString(written).replace(u'\'', QStringLiteral("''")) + QStringLiteral("')");
        }
    }
    // A date rounded or cut to a unit stays within Oracle's years.
    if ((name == u"ROUND" || name == u"TRUNC") && args.size() == 2 && !literalText(args[1]).isNull())
        return inDateRange(functionName(name) + u'(' + joined + u')');
    // Oracle has no empty text: what would be one is null.
    if (name == u"REPLACE" && (args.size() == 2 || args.size() == 3)) {
        const QString with = args.size() == 3 ? args[2] : QStringLiteral("NULL");
        return QStringLiteral("nullif(replace(") + args[0] + QStringLiteral(", coalesce(") + args[1]
            + QStringLiteral(", ''), coalesce(") + with + QStringLiteral(", '')), '')");
    }
    static const QStringList mayEmpty = {QStringLiteral("SUBSTR"), QStringLiteral("TRIM"), QStringLiteral("LTRIM"),
                                         QStringLiteral("RTRIM"), QStringLiteral("LPAD"), QStringLiteral("RPAD"),
                                         QStringLiteral("TRANSLATE")};
    if (mayEmpty.contains(name))
        return QStringLiteral("nullif(") + functionName(name) + u'(' + joined + QStringLiteral("), '')");
    // A null argument makes the answer null.
    if ((name == u"GREATEST" || name == u"LEAST") && !args.isEmpty()) {
        return QStringLiteral("(SELECT CASE WHEN count(*) = count(v) THEN ")
            + (name == u"GREATEST" ? QStringLiteral("max(v)") : QStringLiteral("min(v)"))
            + QStringLiteral(" END FROM (VALUES (") + args.join(QStringLiteral("), (")) + QStringLiteral(")) AS g(v))");
    }
    // Whole months (the fraction of the count cut off); from a month's last
    // day to the last day of the other month.
    if (name == u"ADD_MONTHS" && args.size() == 2) {
        return inDateRange(QStringLiteral(
                   "(SELECT CAST(CASE WHEN date_trunc('day', a) = date_trunc('month', a) + interval '1 month - 1 day' "
                   "THEN date_trunc('month', a + m) + interval '1 month - 1 day' + (a - date_trunc('day', a)) "
                   "ELSE a + m END AS timestamp(0)) FROM (SELECT CAST(")
            + args[0] + QStringLiteral(" AS timestamp(0)) AS a, make_interval(months => CAST(trunc(CAST(") + args[1]
            + QStringLiteral(" AS numeric)) AS integer)) AS m) AS add_months)"));
    }
    // Whole months between the same day of two months or two months' last
    // days; else a 31-day month's fraction, the time of day included.
    if (name == u"MONTHS_BETWEEN" && args.size() == 2) {
        return QStringLiteral(
                   "(SELECT (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b) "
                   "+ CASE WHEN extract(day FROM a) = extract(day FROM b) "
                   "OR (date_trunc('day', a) = date_trunc('month', a) + interval '1 month - 1 day' "
                   "AND date_trunc('day', b) = date_trunc('month', b) + interval '1 month - 1 day') THEN 0 "
                   "ELSE round((extract(day FROM a) - extract(day FROM b) "
                   "+ (extract(epoch FROM a - date_trunc('day', a)) - extract(epoch FROM b - date_trunc('day', b))) / 86400) / 31, 40) END "
                   "FROM (SELECT CAST(")
            + args[0] + QStringLiteral(" AS timestamp(0)) AS a, CAST(") + args[1]
            + QStringLiteral(" AS timestamp(0)) AS b) AS months_between)");
    }
    return QString();
}

QString PostgresDialect::numberText(const QString& number) const
{
    // Oracle writes no zero before the point and none after the last digit.
    return QStringLiteral("(SELECT CASE WHEN t LIKE '0.%' THEN substr(t, 2) WHEN t LIKE '-0.%' THEN '-' || substr(t, 3) "
                          "ELSE t END FROM (SELECT CAST(trim_scale(CAST(")
        + number + QStringLiteral(" AS numeric)) AS text) AS t) AS number_text)");
}

QString PostgresDialect::parameter(int position, const QString& name) const
{
    const QString marker = u':' + name;
    switch (parameterClass(position, name)) {
    case ColumnClass::Date:
        return asDate(marker);
    case ColumnClass::Number:
        return QStringLiteral("CAST(") + marker + QStringLiteral(" AS numeric)");
    case ColumnClass::Text:
        return QStringLiteral("CAST(") + marker + QStringLiteral(" AS varchar)");
    case ColumnClass::Unknown:
        break;
    }
    return marker;
}

QString PostgresDialect::stringLiteral(const QString& oracleLiteral) const
{
    // A backslash is plain text in Oracle, but an escape in an ordinary
    // literal of a server whose standard_conforming_strings is off: there
    // "\'" would end the text early. An escape literal means the same under
    // either setting.
    if (!oracleLiteral.contains(u'\\'))
        return oracleLiteral;
    QString escaped = oracleLiteral;
    escaped.replace(u'\\', QStringLiteral("\\\\"));
    return u'E' + escaped;
}

QString PostgresDialect::concat(const QStringList& parts) const
{
    // concat() skips nulls as Oracle's || does; Oracle has no empty text.
    return QStringLiteral("nullif(concat(") + parts.join(QStringLiteral(", ")) + QStringLiteral("), '')");
}

// A numeric quotient keeps the digits of its dividend's scale (at least 16
// significant ones); Oracle's keeps 38. Forty decimals bring them back, so
// that the nearest double is Oracle's and the embedded engine's.
QString PostgresDialect::divide(const QString& dividend, const QString& divisor) const
{
    // Integers divide without truncating, as Oracle's numbers do.
    return u'(' + averaged(dividend) + QStringLiteral(" / ") + parenthesised(divisor) + u')';
}

QString PostgresDialect::averaged(const QString& argument) const
{
    return QStringLiteral("round(CAST(") + argument + QStringLiteral(" AS numeric), 40)");
}

QString PostgresDialect::dateText(const QString& date) const
{
    return QStringLiteral("to_char(") + date + QStringLiteral(", ") + kDateFormat + u')';
}

QString PostgresDialect::implicitNumber(const QString& value) const
{
    return QStringLiteral("CAST(") + value + QStringLiteral(" AS numeric)");
}

QString PostgresDialect::implicitDate(const QString& value) const
{
    // A literal is read in the session's format; a bound date is one already.
    if (value.startsWith(u'\'') || value.startsWith(QLatin1String("E'")))
        return asDate(QStringLiteral("pg_temp.ora_to_date(") + value + QStringLiteral(", ") + kDateFormat + u')');
    return asDate(value);
}

QString PostgresDialect::sysdate() const
{
    return QStringLiteral("LOCALTIMESTAMP(0)");
}

QString PostgresDialect::user() const
{
    // The user logged on, whatever role is set.
    return QStringLiteral("upper(CAST(session_user AS text))");
}

QString PostgresDialect::nvl(const QString& value, const QString& otherwise) const
{
    return QStringLiteral("coalesce(") + value + QStringLiteral(", ") + otherwise + u')';
}

QString PostgresDialect::nullMatches(const QString& a, const QString& b) const
{
    return parenthesised(a) + QStringLiteral(" IS NOT DISTINCT FROM ") + parenthesised(b);
}

QString PostgresDialect::arithmetic(const QString& left, ColumnClass leftClass, const QString& op, const QString& right,
                                    ColumnClass rightClass, ColumnClass resultClass) const
{
    const bool leftDate = leftClass == ColumnClass::Date;
    const bool rightDate = rightClass == ColumnClass::Date;
    // The days between two dates, fractions included.
    if (leftDate && rightDate && op == u"-")
        return QStringLiteral("(CAST(EXTRACT(EPOCH FROM ") + parenthesised(left) + QStringLiteral(" - ")
            + parenthesised(right) + QStringLiteral(") AS numeric) / 86400)");
    // A date moved by a number of days.
    if (resultClass == ColumnClass::Date && leftDate != rightDate) {
        const QString date = leftDate ? left : right;
        const QString days = leftDate ? right : left;
        return inDateRange(parenthesised(date) + u' ' + op + QStringLiteral(" CAST(") + days
                           + QStringLiteral(" AS numeric) * INTERVAL '1 day'"));
    }
    // Two literals are integers here, which overflow where Oracle's numbers
    // do not (the plant's columns are numeric already).
    static const QRegularExpression integer(QStringLiteral("^\\d+$"));
    if (integer.match(left).hasMatch() && integer.match(right).hasMatch())
        return QStringLiteral("CAST(") + left + QStringLiteral(" AS numeric) ") + op + u' ' + right;
    return left + u' ' + op + u' ' + right;
}

QString PostgresDialect::preservedTableSeparator() const
{
    // A comma binds looser than JOIN here: "A, B LEFT JOIN C ON C.X = A.X"
    // could not see A.
    return QStringLiteral(" CROSS JOIN ");
}

QString PostgresDialect::derivedTable(const QString& query, const QString& alias) const
{
    // PostgreSQL wants a name for every query in a FROM clause; Oracle does
    // not. One made from the text never clashes with a neighbour's.
    if (!alias.isEmpty())
        return u'(' + query + QStringLiteral(") ") + alias;
    return u'(' + query + QStringLiteral(") AS ")
        + quotedIdentifier(QStringLiteral("FROM_%1").arg(qHash(query), 8, 16, QLatin1Char('0')));
}

QString PostgresDialect::nestedArm(const QString& query, int index) const
{
    return QStringLiteral("SELECT * FROM (") + query + QStringLiteral(") AS ") + quotedIdentifier(QStringLiteral("ARM%1").arg(index));
}

QString PostgresDialect::columnType(const QString& oracleType) const
{
    static const QRegularExpression sized(QStringLiteral("^([A-Z][A-Z0-9_ ]*?)(\\((\\d+)(,(\\d+))?\\))?$"));
    const QRegularExpressionMatch m = sized.match(oracleType);
    if (!m.hasMatch())
        return oracleType;
    const QString type = m.captured(1);
    const QString size = m.captured(2);
    if (type == u"NUMBER" || type == u"DECIMAL" || type == u"NUMERIC")
        return QStringLiteral("numeric") + size;
    if (type == u"INTEGER" || type == u"INT" || type == u"SMALLINT")
        return QStringLiteral("numeric(38,0)");
    if (type == u"FLOAT" || type == u"REAL" || type == u"DOUBLE PRECISION" || type == u"BINARY_FLOAT"
        || type == u"BINARY_DOUBLE")
        return QStringLiteral("double precision");
    if (type == u"VARCHAR2" || type == u"VARCHAR" || type == u"NVARCHAR2")
        return QStringLiteral("varchar") + size;
    if (type == u"CHAR" || type == u"NCHAR")
        return QStringLiteral("char") + size;
    if (type == u"CLOB" || type == u"NCLOB" || type == u"LONG")
        return QStringLiteral("text");
    if (type == u"BLOB" || type == u"RAW" || type == u"LONG RAW")
        return QStringLiteral("bytea");
    if (type == u"DATE")
        return QStringLiteral("timestamp(0)");
    if (type == u"TIMESTAMP")
        return QStringLiteral("timestamp") + size;
    return oracleType;
}

QString PostgresDialect::rowid() const
{
    return QStringLiteral("ctid");
}

QString PostgresDialect::routineCall(const QString& name, const QStringList& arguments) const
{
    // A package routine "SCHEMA.PACKAGE.NAME" is the function "PACKAGE.NAME"
    // of the schema: PostgreSQL has no packages.
    const QString schema = name.section(u'.', 0, 0);
    const QString routine = name.section(u'.', 1);
    return quotedIdentifier(schema) + u'.' + quotedIdentifier(routine) + u'(' + arguments.join(QStringLiteral(", "))
        + u')';
}

const PostgresDialect& postgresDialect()
{
    static const PostgresDialect dialect;
    return dialect;
}

} // namespace tavro::db::odbc
