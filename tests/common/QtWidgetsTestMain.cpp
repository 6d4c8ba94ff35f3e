// The entry point of the test programs that build widgets, paint or measure
// text: they need a QApplication before anything else, as the host has one,
// and reach plant database files as the programs do.

#include "host/plantdb/PlantDb.h"
#include "tests/common/WindowTestMain.h"

int main(int argc, char** argv)
{
    return runWindowTests(argc, argv, [] {
        tavro::plantdb::registerEmbeddedPlant();
        return true;
    });
}
