#pragma once

#include <QApplication>
#include <QCursor>

namespace tavro::ui {

// Shows a busy mouse cursor for its lifetime and restores the previous one
// on every way out, exceptions included. Guards nest.
class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor)
        : m_active(QApplication::instance() != nullptr)
    {
        if (m_active)
            QApplication::setOverrideCursor(QCursor(shape));
    }
    ~BusyCursor()
    {
        if (m_active && QApplication::instance())
            QApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_active;
};

} // namespace tavro::ui
