#pragma once

// Entry points of the deboning production query module (libK31904_TM22750.so).
//
// The host loads the library (its start-up runs at load: it creates a
// QApplication when the process has none, the shared dialogs and the data
// module), writes the session rows, calls DBSync with its own database
// session, calls Ex_F_ConsultaEntradaProducaoDesossa as often as the user
// opens the screen, calls LibExit once and unloads the library. Every call
// comes on the thread that owns the QApplication.
//
// The host must be C++ and must catch tavro::db::Error (and std::exception)
// around each call: failures reach it as exceptions, as the entry points
// catch nothing.

namespace tavro::db {
class Session;
}

extern "C" {

// Hands the host's session to the module (adopted, never closed), takes over
// the session rows the host wrote ("*BDE*" rows of tavro.tavro_session, which
// are deleted) as the connection's parameters and sets the language from
// their LANGUAGE entry. The first and third arguments are not used.
void DBSync(void* reserved1, tavro::db::Session* handle, void* reserved3);

// Opens a new query screen. Non-zero `modal`: checks the server clock
// against the computer's first, returns when the screen is closed, and the
// screen is destroyed; zero: shows it and returns at once (the host's event
// loop then runs it). The first argument is not used.
void Ex_F_ConsultaEntradaProducaoDesossa(void* reserved, unsigned char modal);

// Destroys the shared dialogs and the data module before the host unloads
// the library. Screens still open stay until the unload.
void LibExit(void);

} // extern "C"

// For dlsym.
using DBSyncProc = void (*)(void*, tavro::db::Session*, void*);
using Ex_F_ConsultaEntradaProducaoDesossaProc = void (*)(void*, unsigned char);
using LibExitProc = void (*)();
