// The entry point of the server tests: the test server's settings go into
// the environment before the driver manager is first called.

#include "host/plantdb/PlantDb.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "tests/odbc/PgTestServer.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && !pgtest::loadServerSettings())
        return 1;
    tavro::plantdb::registerEmbeddedPlant();
    tavro::db::odbc::registerOdbcBackend();
    return RUN_ALL_TESTS();
}
