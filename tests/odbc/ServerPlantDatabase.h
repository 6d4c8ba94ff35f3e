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
        : m_demoUser(demoUser)
        , m_plantAdmin(openAdmin())
    {
        tavro::plantdb::ServerPlantOptions options;
        options.rows = rows;
        options.plant.demoUser = demoUser;
        options.passwords = {kDemoPassword, QString(), kRolePassword};
        tavro::plantdb::createServerPlant(*m_plantAdmin, options);
    }

    ServerPlantDatabase(const ServerPlantDatabase&) = delete;
    ServerPlantDatabase& operator=(const ServerPlantDatabase&) = delete;

    const QString& connection() const { return m_database.connection(); }
    tavro::db::odbc::OdbcConnection& admin() { return *m_plantAdmin; }
    // Another administrator's session on the plant's database.
    std::unique_ptr<tavro::db::odbc::OdbcConnection> openAdmin() const
    {
        return tavro::db::odbc::OdbcConnection::open({connection(), adminUser(), adminPassword(), {}});
    }

    // A session of the demo user, registered under `name`.
    void open(tavro::db::Database& database, const QString& name)
    {
        database.setDatabaseName(name);
        database.setParams({QStringLiteral("SERVER NAME=") + connection(), QStringLiteral("USER NAME=") + m_demoUser,
                            QStringLiteral("PASSWORD=") + kDemoPassword});
        database.open();
    }

private:
    ScratchDatabase m_database; // dropped after the session below closes
    QString m_demoUser;
    std::unique_ptr<tavro::db::odbc::OdbcConnection> m_plantAdmin;
};

} // namespace pgtest
