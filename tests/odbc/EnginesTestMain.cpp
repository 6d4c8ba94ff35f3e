// The entry point of the suite that runs the module on both engines: windows
// need a QApplication, the server's settings go into the environment before
// the driver manager is first called, and each test starts as a user
// without saved window settings.

#include "host/common/HostSession.h"
#include "tests/common/WindowTestMain.h"
#include "tests/odbc/PgTestServer.h"

int main(int argc, char** argv)
{
    return runWindowTests(argc, argv, [] {
        const bool listing = ::testing::GTEST_FLAG(list_tests);
        if (!listing && !pgtest::loadServerSettings())
            return false;
        tavro::host::registerPlantBackends();
        return true;
    });
}
