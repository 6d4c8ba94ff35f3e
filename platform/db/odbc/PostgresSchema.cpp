/*
 * Answers the translator's questions about columns, routines and schemas from the PostgreSQL
 * catalog, reached only through the m_catalog callback. The three lookups share one shape: look in
 * a hash, on a miss run one query and store its result, then answer from the hash. Empty and
 * negative results are stored too, so a name that did not exist when first asked for stays unknown
 * until clear() empties the three hashes.
 */
#include "platform/db/odbc/PostgresSchema.h"

namespace tavro::db::odbc {

using oracle::ColumnClass;

namespace {

// Expects the names format_type() gives without a length, such as "timestamp without time zone"
// (hence the prefix test) or "character varying" (hence the search for "char"). A type outside
// these lists, boolean for example, is Unknown.
ColumnClass classOfType(const QString& type)
{
    if (type.startsWith(QLatin1String("timestamp")) || type == QLatin1String("date"))
        return ColumnClass::Date;
    if (type == QLatin1String("numeric") || type == QLatin1String("integer") || type == QLatin1String("bigint")
        || type == QLatin1String("smallint") || type == QLatin1String("double precision")
        || type == QLatin1String("real"))
        return ColumnClass::Number;
    if (type.contains(QLatin1String("char")) || type == QLatin1String("text"))
        return ColumnClass::Text;
    return ColumnClass::Unknown;
}

} // namespace

ColumnClass PostgresSchema::columnClass(const QString& table, const QString& column) const
{
    auto it = m_tables.constFind(table);
    if (it == m_tables.constEnd()) {
        // "SCHEMA.NAME", or a name found on the search path.
        const QString schema = table.contains(u'.') ? table.section(u'.', 0, 0) : QString();
        const QString name = table.section(u'.', -1);
        const QStringList rows = m_catalog(
            schema.isEmpty()
                ? QStringLiteral("SELECT a.attname || '=' || format_type(a.atttypid, NULL) FROM pg_attribute a"
                                 " WHERE a.attrelid = to_regclass(quote_ident(:A)) AND a.attnum > 0"
                                 " AND NOT a.attisdropped")
                : QStringLiteral("SELECT a.attname || '=' || format_type(a.atttypid, NULL) FROM pg_attribute a"
                                 " WHERE a.attrelid = to_regclass(quote_ident(:B) || '.' || quote_ident(:A))"
                                 " AND a.attnum > 0 AND NOT a.attisdropped"),
            name, schema.isEmpty() ? QString() : schema);
        // to_regclass() gives NULL for a missing table, so no row comes back and an empty hash is
        // stored: its columns are then Unknown without a second query.
        QHash<QString, ColumnClass> columns;
        for (const QString& row : rows)
            columns.insert(row.section(u'=', 0, 0), classOfType(row.section(u'=', 1)));
        it = m_tables.insert(table, columns);
    }
    return it->value(column, ColumnClass::Unknown);
}

bool PostgresSchema::isRoutine(const QString& name) const
{
    auto it = m_routines.constFind(name);
    if (it == m_routines.constEnd()) {
        const QStringList rows = m_catalog(
            QStringLiteral("SELECT p.proname FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace"
                           " WHERE n.nspname = :A AND p.proname = :B"),
            name.section(u'.', 0, 0), name.section(u'.', 1));
        // Only a dotted name can be a routine here: "PKG.RUN" asks for RUN in schema PKG, while a
        // bare "RUN" is stored as false.
        it = m_routines.insert(name, name.contains(u'.') && !rows.isEmpty());
    }
    return *it;
}

bool PostgresSchema::isSchema(const QString& name) const
{
    auto it = m_schemas.constFind(name);
    if (it == m_schemas.constEnd()) {
        const QStringList rows =
            m_catalog(QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = :A"), name,
                      QString());
        it = m_schemas.insert(name, !rows.isEmpty());
    }
    return *it;
}

void PostgresSchema::clear()
{
    m_tables.clear();
    m_routines.clear();
    m_schemas.clear();
}

} // namespace tavro::db::odbc
