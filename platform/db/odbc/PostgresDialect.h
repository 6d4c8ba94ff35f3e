#pragma once

#include "platform/db/oracle/TargetDialect.h"

#include <QHash>
#include <QSet>

namespace tavro::db::odbc {

// The module's Oracle statements worded for PostgreSQL: names as Oracle
// stores them (upper case, quoted), Oracle's null, date and division rules
// written out, the Oracle function library taken from the orafce extension
// (its schema "oracle" first on the session's search path). Bind variables
// stay named (":NAME") so that they are bound by position in order of
// appearance like every statement handed to the driver.
class PostgresDialect : public oracle::TargetDialect {
public:
    PostgresDialect() = default;
    // Binds typed as their values are: PostgreSQL resolves functions and
    // operators by the types of their arguments (upper-case names).
    // `sessionTables`: the session-private tables ("SCHEMA.NAME") whose rows
    // this session keeps in a temporary table of its own.
    explicit PostgresDialect(QHash<QString, oracle::ColumnClass> parameterClasses, QSet<QString> sessionTables = {})
        : TargetDialect(std::move(parameterClasses))
        , m_sessionTables(std::move(sessionTables))
    {
    }

    QString name(const QString& text) const override;
    QString schemaObject(const QString& schema, const QString& object) const override;
    QString rowsOf(const QString& schema, const QString& object) const override;
    QString sessionPrivateMark(const QString& table) const override;
    QString indexName(const QString& schema, const QString& index) const override;
    QString outputName(const QString& text) const override;
    QString functionName(const QString& text) const override;
    QString oracleCall(const QString& name, const QStringList& args) const override;
    QString numberText(const QString& number) const override;
    QString parameter(int position, const QString& name) const override;
    QString stringLiteral(const QString& oracleLiteral) const override;
    QString concat(const QStringList& parts) const override;
    QString divide(const QString& dividend, const QString& divisor) const override;
    QString averaged(const QString& argument) const override;
    // PostgreSQL's numeric is decimal already.
    QString decimalArithmetic(const QString&, const QStringList&) const override { return QString(); }
    QString dateText(const QString& date) const override;
    QString implicitNumber(const QString& value) const override;
    QString implicitDate(const QString& value) const override;
    QString sysdate() const override;
    QString user() const override;
    QString nvl(const QString& value, const QString& otherwise) const override;
    QString nullMatches(const QString& a, const QString& b) const override;
    QString arithmetic(const QString& left, oracle::ColumnClass leftClass, const QString& op, const QString& right,
                       oracle::ColumnClass rightClass, oracle::ColumnClass resultClass) const override;
    QString preservedTableSeparator() const override;
    QString derivedTable(const QString& query, const QString& alias) const override;
    // DUMMY as Oracle names it: the column is quoted wherever it is named.
    QString dualTable() const override { return QStringLiteral("(SELECT 'X' AS \"DUMMY\")"); }
    QString longLike(const QString&, const QString&, const QString&) const override { return QString(); }
    QString nestedArm(const QString& query, int index) const override;
    QString columnType(const QString& oracleType) const override;
    QString rowid() const override;
    QString routineCall(const QString& name, const QStringList& arguments) const override;

private:
    QSet<QString> m_sessionTables;
};

// How a session-private table is marked in the catalog (its comment), and the
// name of a session's own copy of it in its temporary schema.
inline constexpr const char* kSessionPrivateComment = "GLOBAL TEMPORARY";
QString sessionCopyName(const QString& schema, const QString& object);

const PostgresDialect& postgresDialect();

} // namespace tavro::db::odbc
