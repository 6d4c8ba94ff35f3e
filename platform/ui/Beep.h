#pragma once

#include <QtGlobal>

namespace tavro::ui {

// The system beep of refused input. Counted, so that tests can tell whether
// a keystroke beeped.
void beep();
quint64 beepCount();

} // namespace tavro::ui
