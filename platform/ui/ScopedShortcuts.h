#pragma once

#include <QKeyCombination>
#include <QHash>
#include <QKeySequence>
#include <QMenu>

#include <functional>

class QKeyEvent;

namespace tavro::ui {

// A context menu of the suite's kind. It pops up on a right click in the
// controls it is attached to, and the shortcuts of its items act while the
// keyboard focus is inside one of those controls: the menus of the focused
// control and of its parents are tried nearest first, up to the window, and
// the first enabled item with the key acts. A disabled item does not act
// (the key goes on as if it had no shortcut).
class PopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit PopupMenu(const QString& name, QWidget* parent);
    ~PopupMenu() override;

    // Makes this the context menu of `owner` (a control has one at most).
    void attachTo(QWidget* owner);
    void detachFrom(QWidget* owner);

    // An item; its shortcut is shown beside the caption and acts as above.
    QAction* addItem(const QString& name, const QString& caption, const QKeySequence& shortcut = QKeySequence());
    QAction* addSeparatorItem(const QString& name);

    // The enabled item (submenus included) that `key` triggers, or null.
    QAction* findShortcut(QKeyCombination key) const;

private:
    QHash<const QWidget*, QMetaObject::Connection> m_popupConnections;
};

// The context menu attached to `owner`, or null.
PopupMenu* popupMenuOf(const QWidget* owner);

// The key of a key event as shortcuts compare it: the keypad's Enter is
// Return, and the keypad flag is dropped.
QKeyCombination shortcutKey(const QKeyEvent* event);

// Keys a window sees before its focused control, after the context-menu
// shortcuts had their turn. The preview returns true to swallow the key. It
// runs inside the event guard; it is dropped with the window.
using KeyPreview = std::function<bool(QWidget* focus, QKeyEvent* event)>;
void setKeyPreview(QWidget* window, KeyPreview preview);

} // namespace tavro::ui
