// The entry point of the test programs that build widgets, paint or measure
// text: they need a QApplication before anything else, as the host has one,
// and reach plant database files as the programs do.

#include "host/plantdb/PlantDb.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Test discovery runs the binary without the tests' environment.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tavro::plantdb::registerEmbeddedPlant();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
