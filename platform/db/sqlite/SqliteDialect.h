#pragma once

#include "platform/db/oracle/TargetDialect.h"

namespace tavro::db::sqlite {

// The module's Oracle statements worded for the embedded SQLite engine: its
// Oracle functions and the translator's helpers are the ones the connection
// registers (OracleFunctions); binds are numbered (?N).
class SqliteDialect : public oracle::TargetDialect {
public:
    SqliteDialect() = default;
    explicit SqliteDialect(QHash<QString, oracle::ColumnClass> parameterClasses)
        : TargetDialect(std::move(parameterClasses))
    {
    }

    QString name(const QString& text) const override;
    QString schemaObject(const QString& schema, const QString& object) const override;
    QString outputName(const QString& text) const override;
    QString parameter(int position, const QString& name) const override;
    QString stringLiteral(const QString& oracleLiteral) const override;
    QString concat(const QStringList& parts) const override;
    QString divide(const QString& dividend, const QString& divisor) const override;
    QString dateText(const QString& date) const override;
    QString implicitNumber(const QString& value) const override;
    QString implicitDate(const QString& value) const override;
    QString sysdate() const override;
    QString user() const override;
    QString nvl(const QString& value, const QString& otherwise) const override;
    QString nullMatches(const QString& a, const QString& b) const override;
    QString decimalArithmetic(const QString& program, const QStringList& operands) const override;
    QString arithmetic(const QString& left, oracle::ColumnClass leftClass, const QString& op, const QString& right,
                       oracle::ColumnClass rightClass, oracle::ColumnClass resultClass) const override;
    QString longLike(const QString& subject, const QString& pattern, const QString& escape) const override;
    // The engine's sorter copies each whole row through a temporary file;
    // the reader, holding every row anyway, orders them by ranks of their
    // keys for a fraction of that.
    bool leavesOrderToReader() const override { return true; }
    QString dualTable() const override { return QStringLiteral("ora_dual"); }
    QString nestedArm(const QString& query, int index) const override;
    QString rowid() const override;
    QString routineCall(const QString& name, const QStringList& arguments) const override;
};

// The embedded engine's dialect with no bind classes.
const SqliteDialect& sqliteDialect();

// Translates one Oracle statement (or anonymous block) into SQLite. Throws
// DatabaseError with the server's wording for anything it cannot accept.
oracle::Translation translateOracle(QStringView oracleSql, const oracle::SchemaLookup& schema);

} // namespace tavro::db::sqlite
