#pragma once

#include "platform/db/Backend.h"
#include "platform/db/oracle/OracleTranslator.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace tavro::db::oracle {

// The output side of the Oracle translator: the SQL an engine is written in.
// Parsing, name resolution, the rewrite of (+) joins and the column classes
// are shared; each engine words the result its own way (SqliteDialect beside
// the embedded engine, PostgresDialect beside the server backend). What has
// no wording common to the engines is left to each.
class TargetDialect {
public:
    TargetDialect() = default;
    // Binds typed as their values are: a date bound is a date in arithmetic
    // and comparisons (upper-case names).
    explicit TargetDialect(QHash<QString, ColumnClass> parameterClasses)
        : m_parameterClasses(std::move(parameterClasses))
    {
    }
    virtual ~TargetDialect() = default;

    // A table, column or alias name: bare when the engine reads it back as
    // the same name, else quoted.
    virtual QString name(const QString& text) const = 0;
    // A table of a schema ("TAVRO", "CLIENTES").
    virtual QString schemaObject(const QString& schema, const QString& object) const = 0;
    // A schema's table where a statement reads or writes its rows (not where
    // it is defined, indexed or referenced by a key): a session-private
    // table may keep each session's rows elsewhere.
    virtual QString rowsOf(const QString& schema, const QString& object) const { return schemaObject(schema, object); }
    // A statement that marks a new table as private to each session, run
    // after its CREATE; empty where the CREATE's own marker does it.
    virtual QString sessionPrivateMark(const QString&) const { return QString(); }
    // An index of a schema's table: where the engine wants its name.
    virtual QString indexName(const QString& schema, const QString& index) const { return schemaObject(schema, index); }
    // The name of a result column as Oracle reports it.
    virtual QString outputName(const QString& text) const = 0;
    // An Oracle function the engine provides under its own name.
    virtual QString functionName(const QString& text) const { return name(text); }
    // A call of an Oracle function (upper-case name, translated arguments)
    // that the engine's own function of that name answers differently; empty
    // where it answers as Oracle does.
    virtual QString oracleCall(const QString&, const QStringList&) const { return QString(); }
    // Bind parameter `position` (1-based, distinct names in order of first
    // appearance), written `name` in the statement.
    virtual QString parameter(int position, const QString& name) const = 0;
    // The class of a bind parameter's value, where the engine is told it.
    virtual ColumnClass parameterClass(int, const QString& name) const
    {
        return m_parameterClasses.value(name.toUpper(), ColumnClass::Unknown);
    }

    // A string literal, given as Oracle writes it (in single quotes, each
    // quote inside doubled).
    virtual QString stringLiteral(const QString& oracleLiteral) const = 0;

    // The translation's own operations, each given its operands as text:
    // "||" (nulls skipped, all null gives null), "/" (never truncated), a
    // date's text in the session's format, Oracle's implicit conversions,
    // SYSDATE, USER, NVL, and DECODE's null-matching comparison.
    virtual QString concat(const QStringList& parts) const = 0;
    virtual QString divide(const QString& dividend, const QString& divisor) const = 0;
    virtual QString dateText(const QString& date) const = 0;
    // A number's text as Oracle writes it (".5", "1.5"), where the engine's
    // own differs; empty where TO_CHAR and || write it so.
    virtual QString numberText(const QString&) const { return QString(); }
    virtual QString implicitNumber(const QString& value) const = 0;
    virtual QString implicitDate(const QString& value) const = 0;
    virtual QString sysdate() const = 0;
    virtual QString user() const = 0;
    virtual QString nvl(const QString& value, const QString& otherwise) const = 0;
    virtual QString nullMatches(const QString& a, const QString& b) const = 0;
    // Oracle's NUMBER is decimal. An engine that computes in binary gets each
    // arithmetic expression over numbers whole, as a postfix program over its
    // operands ("$1 $2 - #100 *": operands by position, literals as written,
    // "~" negates), to compute it in decimal and round once; an engine that
    // computes in decimal itself answers empty and gets the operators one by
    // one (divide, arithmetic).
    virtual QString decimalArithmetic(const QString& program, const QStringList& operands) const = 0;
    // The argument of AVG: an engine whose average keeps fewer digits than
    // Oracle's 38 widens it.
    virtual QString averaged(const QString& argument) const { return argument; }
    // "a + b", "a - b", "a * b" with the operands' classes: dates count in
    // days as Oracle's do.
    virtual QString arithmetic(const QString& left, ColumnClass leftClass, const QString& op, const QString& right,
                               ColumnClass rightClass, ColumnClass resultClass) const = 0;
    // What stands between the preserved tables of a FROM list whose outer
    // joins follow them: the ON clause of a later join names any of them.
    virtual QString preservedTableSeparator() const { return QStringLiteral(", "); }
    // "subject LIKE pattern [ESCAPE escape]" (escape may be empty) for a
    // literal pattern of more than 50,000 characters; empty where the
    // engine's own LIKE takes it.
    virtual QString longLike(const QString&, const QString&, const QString&) const { return QString(); }
    // Whether a query's own ORDER BY over its result columns is left to
    // whoever reads the rows (TranslatedStep::rowOrder), where the engine's
    // sorter costs more than the reader's; the engine sorts by default.
    virtual bool leavesOrderToReader() const { return false; }
    // Oracle's one-row table DUAL, before its alias.
    virtual QString dualTable() const = 0;
    // A query in a FROM clause, with its alias as written (or empty).
    virtual QString derivedTable(const QString& query, const QString& alias) const
    {
        return u'(' + query + u')' + (alias.isEmpty() ? QString() : u' ' + alias);
    }
    // A parenthesised query as one arm of a UNION, INTERSECT or EXCEPT.
    virtual QString nestedArm(const QString& query, int index) const = 0;
    // A column's declared type, as Oracle writes it ("NUMBER(15,3)").
    virtual QString columnType(const QString& oracleType) const { return oracleType; }
    // Oracle's ROWID pseudo-column.
    virtual QString rowid() const = 0;
    // A stored function called from SQL ("TAVRO.PKG.NAME").
    virtual QString routineCall(const QString& name, const QStringList& arguments) const = 0;

private:
    QHash<QString, ColumnClass> m_parameterClasses;
};

// The class of a bound value, the classes of a statement's binds, and those
// classes as part of a statement cache's key: one text translates anew for
// binds of other classes.
ColumnClass classOfValue(const Variant& v);
QHash<QString, ColumnClass> bindClasses(const ParamValues& params);
QString bindSignature(const ParamValues& params);

// Translates one Oracle statement (or anonymous block) into `dialect`.
// Throws DatabaseError with the server's wording for anything it cannot
// accept.
Translation translateOracle(QStringView oracleSql, const SchemaLookup& schema, const TargetDialect& dialect);

} // namespace tavro::db::oracle
