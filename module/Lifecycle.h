#pragma once

#include "platform/types/DateTime.h"

namespace tavro::db {
class Session;
}

// Start-up, entry points and shut-down of the module, as the exported
// functions run them.
namespace tavro::module {

// Load: a QApplication when the process has none, the application object,
// the four search dialogs, the error dialog and the data module (in that
// order, none shown, the connection closed), and the short date format.
void startUp();
// Unload: the application object with whatever it still owns (screens left
// open included), then the QApplication if start-up made it.
void shutDown();
bool isStarted();

void dbSync(void* reserved1, tavro::db::Session* handle, void* reserved3);
void openScreen(void* reserved, unsigned char modal);
void libExit();

// The modal screen is refused when the clocks differ by more than 3 hours.
inline constexpr double kMaxClockDifferenceDays = 0.125;
bool serverClockDiffers(tavro::db::DateTime server, tavro::db::DateTime local);

} // namespace tavro::module
