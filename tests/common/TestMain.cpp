// The entry point of the test programs without widgets. QProcess and the
// engine's queries want an application object, and plant database files are
// reached as the programs reach them, registered at start-up.

#include "host/plantdb/PlantDb.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    tavro::plantdb::registerEmbeddedPlant();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
