#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tavro::db::odbc {

// The SQL a server of each kind is spoken to in. Oracle takes the module's
// statements as written; PostgreSQL gets them translated.
enum class SqlDialect { Oracle, PostgreSQL, Other };

// The dialect of a server from the name its driver reports (SQL_DBMS_NAME).
SqlDialect dialectOfDbmsName(QStringView dbmsName);
QString dialectName(SqlDialect dialect);

// A statement as ODBC takes it: each :name or :1 parameter becomes a "?"
// marker, and the names of the markers in order of appearance, a name used
// twice listed twice (ODBC binds by position only).
struct PositionalStatement {
    QString text;
    QStringList bindNames;
};
PositionalStatement positionalStatement(QStringView sql);

// The connection string with every password entry ("PWD", "PASSWORD") left
// out: what may be shown or logged of it.
QString connectionStringForDisplay(QStringView connection);

// The connection string with the user and password appended as attributes,
// so that no character of theirs can end it and any name the server takes
// logs on.
QString connectionStringWithLogin(QStringView connection, const QString& user, const QString& password);

// The connection string with PostgreSQL's driver set to read a result in
// blocks of `kStreamRows` rows from a server-side cursor (UseDeclareFetch,
// Fetch) rather than hold it whole before the first row is read; each is
// added only where the string sets none of it (by its name or its short
// form). A string naming another driver is left as it is; a data source
// gets them too, which drivers that do not know them ignore.
QString connectionStringWithCursorMode(QStringView connection);
inline constexpr int kStreamRows = 10240; // 20 blocks of the cursor's largest (512 rows)

// Writes over a text that held a password, then empties it.
void wipe(QString& text);

} // namespace tavro::db::odbc
