#pragma once

#include "platform/db/Backend.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace tavro::db::oracle {
struct Translation;
}

namespace tavro::db::odbc {

class OdbcConnection;
class PostgresSchema;

// What a session on PostgreSQL adds to its ODBC connection: the settings
// the translated statements are written for, the catalog the translator
// reads, the session's own copies of the session-private tables, and SET
// ROLE with the role's password checked by a logon as the role.
class PostgresSession {
public:
    // `connection` runs the session's statements; `connectionString` (no
    // password in it) reaches the same server for a role's logon.
    PostgresSession(OdbcConnection& connection, QString connectionString);
    ~PostgresSession();

    // The session's settings, once after the logon.
    void start();
    // Before the logoff: drops the session's temporary functions and tables
    // now. The server would drop them only some time after the logoff, and a
    // role dropped right after its last session must not find them.
    void finish();
    // Gives the session its own copy of each session-private table it does
    // not have yet; true when it made one (statements prepared before name
    // the stored table).
    bool makeSessionTables();
    // SET ROLE ... IDENTIFIED BY: the role's password checked by the server
    // at a logon as the role, then the role set.
    void setRole(const QString& role, const QString& password);
    // PostgreSQL's text of a module statement, its binds typed as `params`.
    oracle::Translation translation(const QString& sql, const ParamValues& params) const;
    // Forgets what was read of the catalog: after the schema changed.
    void clearSchemaCache();

private:
    std::unique_ptr<BackendCursor> openNativeCursor(const QString& sql, const ParamValues& params);
    qint64 executeNative(const QString& sql, const ParamValues& params);
    QStringList catalogRows(const QString& sql, const QString& a, const QString& b);

    OdbcConnection& m_odbc;
    QString m_connection; // without any password
    std::unique_ptr<PostgresSchema> m_schema;
    QSet<QString> m_sessionTables; // "SCHEMA.NAME" with a copy of this session's
};

} // namespace tavro::db::odbc
