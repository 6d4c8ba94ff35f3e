// The entry point of the test programs that build widgets, paint or measure
// text: they need a QApplication before anything else, as the host has one,
// and reach plant database files as the programs do.

#include "host/plantdb/PlantDb.h"
#include "tests/common/FreshUserSettings.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir userSettings;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(userSettings.path()));
    QApplication app(argc, argv);
    tavro::plantdb::registerEmbeddedPlant();
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshUserSettings(userSettings.path()));
    return RUN_ALL_TESTS();
}
