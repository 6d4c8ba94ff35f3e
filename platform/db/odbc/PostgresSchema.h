#pragma once

#include "platform/db/oracle/OracleTranslator.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace tavro::db::odbc {

// What the translator needs to know about a PostgreSQL database, read from
// its catalog once per name and kept for the session: the classes of the
// columns (for Oracle's implicit conversions), which names are routines and
// which are schemas. Names are looked up as Oracle stores them.
class PostgresSchema : public oracle::SchemaLookup {
public:
    // Runs a catalog query (its binds named :A and :B, either may be
    // missing from the text) and returns the
    // first column of every row.
    using Catalog = std::function<QStringList(const QString& sql, const QString& a, const QString& b)>;

    explicit PostgresSchema(Catalog catalog) : m_catalog(std::move(catalog)) {}

    oracle::ColumnClass columnClass(const QString& table, const QString& column) const override;
    bool isRoutine(const QString& name) const override;
    bool isSchema(const QString& name) const override;

    // Forgets what was read (after the schema changed).
    void clear();

private:
    Catalog m_catalog;
    mutable QHash<QString, QHash<QString, oracle::ColumnClass>> m_tables;
    mutable QHash<QString, bool> m_routines;
    mutable QHash<QString, bool> m_schemas;
};

} // namespace tavro::db::odbc
