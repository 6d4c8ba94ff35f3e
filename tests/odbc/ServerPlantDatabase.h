#pragma once

#include "host/plantdb/ServerPlant.h"
#include "platform/db/Database.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "tests/odbc/PgTestServer.h"

#include <QString>

#include <memory>

// The plant in a database of its own on the test server, created as
// tavro-plantdb creates it and dropped afterwards. Its roles (TAVRO_USER, the
// demo user) are the cluster's: tests that use it run one at a time.
namespace pgtest {

inline const QString kRolePassword = QStringLiteral("papel secreto 42");
inline const QString kDemoPassword = QStringLiteral("demo;senha}=1");

class ServerPlantDatabase {
public:
    explicit ServerPlantDatabase(tavro::plantdb::ServerRows rows, const QString& demoUser = QStringLiteral("DEMO"))
        : m_admin(connectAdmin())
        , m_name(uniqueName(QStringLiteral("planta")).toLower())
        , m_demoUser(demoUser)
    {
        m_admin->executeNative(QStringLiteral("CREATE DATABASE %1").arg(m_name), {});
        m_connection = connectionString();
        m_connection.replace(QStringLiteral("DATABASE=tavro"), QStringLiteral("DATABASE=") + m_name);
        tavro::db::odbc::OdbcConnection::Options logon{m_connection, adminUser(), adminPassword(), {}};
        m_plantAdmin = tavro::db::odbc::OdbcConnection::open(logon);
        tavro::plantdb::ServerPlantOptions options;
        options.rows = rows;
        options.plant.demoUser = demoUser;
        options.passwords = {kDemoPassword, QString(), kRolePassword};
        tavro::plantdb::createServerPlant(*m_plantAdmin, options);
    }

    ~ServerPlantDatabase()
    {
        m_plantAdmin.reset();
        m_admin->executeNative(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(m_name), {});
    }

    ServerPlantDatabase(const ServerPlantDatabase&) = delete;
    ServerPlantDatabase& operator=(const ServerPlantDatabase&) = delete;

    const QString& connection() const { return m_connection; }
    tavro::db::odbc::OdbcConnection& admin() { return *m_plantAdmin; }
    // Another administrator's session on the plant's database.
    std::unique_ptr<tavro::db::odbc::OdbcConnection> openAdmin() const
    {
        return tavro::db::odbc::OdbcConnection::open({m_connection, adminUser(), adminPassword(), {}});
    }

    // A session of the demo user, registered under `name`.
    void open(tavro::db::Database& database, const QString& name)
    {
        database.setDatabaseName(name);
        database.setParams({QStringLiteral("SERVER NAME=") + m_connection, QStringLiteral("USER NAME=") + m_demoUser,
                            QStringLiteral("PASSWORD=") + kDemoPassword});
        database.open();
    }

private:
    std::unique_ptr<tavro::db::odbc::OdbcConnection> m_admin;
    QString m_name;
    QString m_demoUser;
    QString m_connection;
    std::unique_ptr<tavro::db::odbc::OdbcConnection> m_plantAdmin;
};

} // namespace pgtest
