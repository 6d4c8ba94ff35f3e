#pragma once

#include "platform/db/RowOrder.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace tavro::db::oracle {

enum class ColumnClass { Unknown, Number, Text, Date };

// What the translator needs to know about the database it translates for.
class SchemaLookup {
public:
    virtual ~SchemaLookup() = default;
    // table: "SCHEMA.NAME" or "NAME" upper-cased as written in the statement; column upper-cased.
    virtual ColumnClass columnClass(const QString& table, const QString& column) const = 0;
    // Upper-cased dotted name such as "TAVRO.PKG_TAVRO.GET_EMPRESA" or "TAVRO.PERMISSAO_EMPRESA".
    // Procedures count as well: a block may only call names answered with true.
    virtual bool isRoutine(const QString& name) const = 0;
    virtual bool isSchema(const QString& name) const = 0; // "TAVRO", "TAVRO_FIS", ... upper-cased
};

struct TranslatedStep {
    enum class Kind { Sql, Call, SetRole, Commit, Rollback, NoOp };
    Kind kind = Kind::Sql;
    QString sql;               // Kind::Sql: the target's text; parameters as its dialect writes them
    bool returnsRows = false;  // Kind::Sql: a query
    QString routine;           // Kind::Call: upper-cased dotted procedure name
    QStringList arguments;     // Kind::Call: each argument as an expression of the target
    QString role;              // Kind::SetRole
    QString password;          // Kind::SetRole, as written (identifier or quoted)
    // Kind::Sql queries: the class of each result column the translator could
    // tell (computed dates above all, which an engine may not report), by name.
    std::vector<std::pair<QString, ColumnClass>> resultClasses;
    // Kind::Sql queries: the statement's ORDER BY, by result column, where
    // the dialect leaves it to the reader of the rows, and the text without
    // it, which is what then runs.
    std::vector<SortKey> rowOrder;
    QString unorderedSql;
};

struct Translation {
    std::vector<TranslatedStep> steps; // one, except for anonymous blocks and CREATE OR REPLACE VIEW
    QStringList parameters;            // distinct upper-cased parameter names, in order of first appearance
};

// Written into the stored definition of a GLOBAL TEMPORARY table: every
// connection gives itself a private copy of such a table when it opens.
inline constexpr const char* kSessionPrivateMarker = "/* GLOBAL TEMPORARY */";

} // namespace tavro::db::oracle
