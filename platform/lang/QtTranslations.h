#pragma once

#include <QLocale>

namespace tavro::lang {

// Qt's own windows (print and file dialogs, standard buttons, the colour and
// font pickers) speak the language of the suite's windows: Qt's translations
// for `locale` from Qt's translations folder (Debian's qt6-translations-l10n),
// installed once in the running application. False when Qt has none for it
// or there is no application yet; Qt's windows then stay in English.
bool installQtTranslations(const QLocale& locale);

// The locale of the suite's windows: Brazilian Portuguese.
QLocale windowLocale();

} // namespace tavro::lang
