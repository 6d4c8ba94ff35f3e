#pragma once

#include <QString>

#include <optional>

namespace tavro::db {
class Database;
namespace sqlite {
class EmbeddedConnection;
}
}
namespace tavro::plantdb {
struct PlantPasswords;
}

// What a program of the suite does on its own database connection before it
// hands the session to a module: log on, set the role, the national-language
// settings and the company, and leave the session rows the module takes over.
// Shared by tavro-host and tavro-batch.
namespace tavro::host {

// Makes the plant databases reachable: embedded files (with the plant's
// routines) and database servers through ODBC. Programs call it at start-up.
void registerPlantBackends();

// Whether `database` names a database server (an ODBC connection string)
// rather than a file.
bool namesServer(const QString& database);

// `database` as it may be shown, logged or kept: a connection string without
// any password in it.
QString shownDatabase(const QString& database);

// The session user: the name given, else the setting database/user (the demo
// plant's user by default), trimmed and in upper case.
QString sessionUser(const QString& given = QString());

// The session's company and language: the one given, else the settings
// host/default_company and host/language (1 by default).
int sessionCompany(std::optional<int> given = std::nullopt);
int sessionLanguage(std::optional<int> given = std::nullopt);

// The passwords of the site's settings for a plant's users and role (the
// demo user, the supervisor, the role).
plantdb::PlantPasswords sitePasswords();

// Writes a new plant's users and role with the passwords of the site's
// settings.
void setSitePasswords(db::sqlite::EmbeddedConnection& connection, const QString& demoUser);

// Opens `database` on the embedded file or server `path` as `user`, with the password
// from the settings. The database keeps the name the caller gave it.
void openPlantDatabase(db::Database& database, const QString& path, const QString& user);

// The role (its password from the settings), the national-language settings
// and the session's company, as the suite's host sets them; the embedded
// server's clock is shifted by `clockOffsetHours`.
void prepareSession(db::Database& database, int company, double clockOffsetHours = 0);

// The "*BDE*" session rows the module reads and deletes at DBSync. The
// password is not among them, not even inside a connection string: the
// module reads it from the settings.
void writeSessionRows(db::Database& database, const QString& path, const QString& user, int company, int language);

// All of the above in the host's order: opens `path` as `user`, prepares the
// session and writes its rows, so that the session is ready for DBSync.
void openHostSession(db::Database& database, const QString& path, const QString& user, int company, int language,
                     double clockOffsetHours = 0);

} // namespace tavro::host
