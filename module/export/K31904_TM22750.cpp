// The shared library's only visible code: the three entry points, and the
// start-up and shut-down bound to loading and unloading the library.

#include "module/K31904_TM22750.h"

#include "module/Lifecycle.h"

#include <QtGlobal>

#include <exception>

#define TAVRO_EXPORT __attribute__((visibility("default")))

namespace {

// Start-up runs when the library is loaded, shut-down when it is unloaded
// (or at process exit).
struct LibraryLifetime {
    LibraryLifetime()
    {
        try {
            tavro::module::startUp();
        } catch (const std::exception& e) {
            // Nothing can be thrown out of a library load; the entry points
            // report the module as not loaded.
            qCritical("K31904_TM22750: %s", e.what());
        }
    }
    ~LibraryLifetime() { tavro::module::shutDown(); }
};

LibraryLifetime g_lifetime;

} // namespace

extern "C" {

TAVRO_EXPORT void DBSync(void* reserved1, tavro::db::Session* handle, void* reserved3)
{
    tavro::module::dbSync(reserved1, handle, reserved3);
}

TAVRO_EXPORT void Ex_F_ConsultaEntradaProducaoDesossa(void* reserved, unsigned char modal)
{
    tavro::module::openScreen(reserved, modal);
}

TAVRO_EXPORT void LibExit(void)
{
    tavro::module::libExit();
}

} // extern "C"
