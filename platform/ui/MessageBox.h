#pragma once

#include <QString>

class QWidget;

namespace tavro::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };

// A standard message box: the icon asked for and one OK button. Returns
// once the user closed it. An empty title takes the application's name;
// without a parent it centres on the active window.
void showMessage(const QString& text, MessageIcon icon, const QString& title = QString(), QWidget* parent = nullptr);

} // namespace tavro::ui
