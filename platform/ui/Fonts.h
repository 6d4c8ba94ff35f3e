#pragma once

#include <QFont>
#include <QString>

namespace tavro::ui {

// The Windows families the forms name are not on Linux: map them once to
// metric-compatible ones ("MS Sans Serif" and "Arial" to "Liberation Sans").
// formFont and the widgets of this library call it; code that builds a
// QFont of those families itself calls it first.
void installFontSubstitutions();

// A font of the forms' families, in points, with the substitutions in place.
QFont formFont(const QString& family, int pointSize, bool bold = false, bool italic = false);

} // namespace tavro::ui
