#pragma once

#include "platform/db/odbc/OdbcConnection.h"

#include <QMap>
#include <QProcessEnvironment>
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

// The environment a program of the project runs in: the offscreen platform
// and only the database settings given (the test's own TAVRO_DATABASE_* are
// left out).
QProcessEnvironment programEnvironment(const QMap<QString, QString>& settings = {});

// A program run to its end in that environment: its exit code (-1 when it
// did not end within five minutes) and its standard output followed by its
// standard error.
struct ProgramRun {
    int exitCode = -1;
    QString output;
};
ProgramRun runProgram(const QString& program, const QStringList& arguments,
                      const QMap<QString, QString>& settings = {});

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
