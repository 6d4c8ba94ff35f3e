// The entry point of the suite that runs the module on both engines: windows
// need a QApplication, the server's settings go into the environment before
// the driver manager is first called, and each test starts as a user
// without saved window settings.

#include "host/common/HostSession.h"
#include "tests/common/FreshUserSettings.h"
#include "tests/odbc/PgTestServer.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir userSettings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userSettings.path()));
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    const bool listing = ::testing::GTEST_FLAG(list_tests);
    if (!listing && !pgtest::loadServerSettings())
        return 1;
    tavro::host::registerPlantBackends();
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserSettings(userSettings.path()));
    return RUN_ALL_TESTS();
}
