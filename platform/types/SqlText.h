#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// Statement text as code writes and rewrites it: literals and identifiers,
// the marker lines around a statement's filter and ordering sections, and
// the rewrites of those sections. No widget and no database here: what goes
// in is text, what comes out is text.
namespace tavro::db {

// The marker comments, each on a line of its own. As comments they leave the
// statement runnable.
// The filter section runs from this line up to the ORDER BY marker line.
inline constexpr QStringView kClausulaWhere = u"/* Clausula WHERE */";
// The ordering section runs from this line to the end of the statement.
inline constexpr QStringView kClausulaOrderBy = u"/* Clausula ORDER BY */";

// What lastMarkerLine answers when no line holds the marker.
inline constexpr qsizetype kNoMarkerLine = -1;

// Index of the last line containing `marker` (case as written, anywhere in
// the line), or kNoMarkerLine.
qsizetype lastMarkerLine(const QStringList& lines, QStringView marker);

// `name` as a quoted identifier: in double quotes, each double quote inside
// doubled, so the name matches exactly as the query delivers it.
QString quotedIdentifier(const QString& name);

// `value` as a string literal: in single quotes, each single quote doubled.
// Text typed by a user reaches a statement only this way or bound.
QString sqlStringLiteral(const QString& value);

// `value` as a number literal with a point as decimal mark whatever the
// locale, so that it never reads as two arguments of a call.
QString sqlNumberLiteral(double value);

// "SET ROLE <role> IDENTIFIED BY "<password>"". SET ROLE takes no bind
// variables, so the password goes in as a quoted identifier; one holding a
// double quote could end that identifier and is refused with Error.
QString setRoleStatement(QStringView role, const QString& password);

// "=", "<", "<=", ">", ">=", "<>": the operators that go into a statement as
// they are; every operator list of a word search ends with them.
const QStringList& comparisonOperators();

// The predicate of a word search: LIKE for "Contendo", "Iniciado" and
// "Finalizado", else the operator itself, then the trimmed value as a literal
// and one trailing blank. An operator outside the lists compares with "=".
QString predicado(const QString& operador, const QString& valor);

// How a word search treats letter case: Upper(...) or Lower(...) around the
// column with the value folded alike, or the column and value as they are.
enum class CaseChoice { Upper, Lower, Exact };

// "WHERE <column> <predicate>" with the column as a quoted identifier.
QString filterLine(const QString& column, const QString& operador, const QString& value, CaseChoice choice);

// The search's filter rewrite: the WHERE marker and the line after it, up to
// the ORDER BY marker, give way to the WHERE marker and `filter`; the
// ORDER BY marker and what follows it stay. Without the WHERE marker the
// filter section goes in just before the ORDER BY marker, or at the end when
// that is missing too; nothing of the statement is dropped.
QStringList withFilterLine(const QStringList& lines, const QString& filter);

// The ordering rewrite of a title click: everything from the last ORDER BY
// marker line on is dropped (without one, the WHERE marker is appended
// first), then the ORDER BY marker and "ORDER BY" with the quoted field name
// are appended. Always ascending; the filter section stays.
QStringList orderedByField(const QStringList& lines, const QString& fieldName);

// The whole-text reordering of a statement without markers: the text is
// split at the first "where" and the first "order by" (any case), the order
// clause goes, the filter stays, and the field's ascending order becomes
// descending when the statement already ends in it (and back again). The
// result is one line.
QString reorderedStatement(const QString& statement, const QString& fieldName);

} // namespace tavro::db
