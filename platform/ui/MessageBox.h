#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace tavro::ui {

enum class MessageIcon { None, Information, Warning, Error, Question };

// A standard message box: the icon asked for and one OK button. Returns
// once the user closed it. An empty title takes the application's name;
// without a parent it centres on the active window.
void showMessage(const QString& text, MessageIcon icon, const QString& title = QString(), QWidget* parent = nullptr);

// Where messages go instead of a box, for programs that run windows with
// nobody in front of them (batch runs); an empty handler restores the box.
using MessageHandler = std::function<void(const QString& text, MessageIcon icon, const QString& title)>;
void setMessageHandler(MessageHandler handler);

} // namespace tavro::ui
