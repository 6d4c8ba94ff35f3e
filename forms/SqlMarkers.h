#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tavro::db {
class SqlLines;
}

// The marker comments that delimit the filter and ordering sections of a
// statement edited at run time. Each stands on a line of its own; as
// comments, they leave the statement runnable.
namespace tavro::forms {

// The filter section runs from this line up to the ORDER BY marker line.
inline constexpr QStringView kClausulaWhere = u"/* Clausula WHERE */";
// The ordering section runs from this line to the end of the statement.
inline constexpr QStringView kClausulaOrderBy = u"/* Clausula ORDER BY */";

// Index of the last line containing `marker` (case as written, anywhere in
// the line), or -1.
qsizetype lastMarkerLine(const QStringList& lines, QStringView marker);

// `name` as a quoted identifier: in double quotes, each double quote inside
// doubled, so the name matches exactly as the query delivers it.
QString quotedIdentifier(const QString& name);

// The title-click ordering: everything from the last ORDER BY marker line on
// is dropped (without one, the WHERE marker is appended first), then the
// ORDER BY marker and "ORDER BY" with the quoted field name are appended.
QStringList orderedByField(const QStringList& lines, const QString& fieldName);
void setOrderByField(tavro::db::SqlLines& sql, const QString& fieldName);

} // namespace tavro::forms
