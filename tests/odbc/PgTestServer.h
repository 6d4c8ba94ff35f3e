#pragma once

#include "platform/db/odbc/OdbcConnection.h"

#include <QString>
#include <QStringList>

#include <memory>

// The throwaway PostgreSQL server the tests run on (tools/pg-test-server):
// its settings arrive in a state file named by TAVRO_PG_TEST_STATE (under
// ctest) or in the environment (under "pg-test-server run").
namespace pgtest {

// Reads the state into the environment, where the ODBC driver manager finds
// its driver registration. False, with the reason on stderr, when there is
// no server.
bool loadServerSettings();

QString connectionString();
QString dsn();
QString adminUser();
QString adminPassword();

// A "NAME=VALUE" list for a session on the test server.
QStringList sessionParams(const QString& user, const QString& password);
QStringList adminParams();

std::unique_ptr<tavro::db::odbc::OdbcConnection> connectAdmin();

// A name no other test process uses at the same time: tests running side by
// side share the one server.
QString uniqueName(const QString& stem);

// A database of its own on the test server, dropped with all it holds when
// the object goes: the plant's schemas have fixed names and other tests use
// the server at the same time. Sessions on it must be closed by then.
class ScratchDatabase {
public:
    ScratchDatabase();
    ~ScratchDatabase();
    ScratchDatabase(const ScratchDatabase&) = delete;
    ScratchDatabase& operator=(const ScratchDatabase&) = delete;

    // The test server's connection string, naming this database.
    const QString& connection() const { return m_connection; }

private:
    std::unique_ptr<tavro::db::odbc::OdbcConnection> m_admin;
    QString m_name;
    QString m_connection;
};

} // namespace pgtest
