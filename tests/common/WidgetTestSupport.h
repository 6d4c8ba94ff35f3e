#pragma once

#include "platform/types/FormatSettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

// Brazilian separators for one test (decimal ",", thousands "."), whatever
// the machine's locale; the old ones come back afterwards.
class BrazilianSeparators {
public:
    BrazilianSeparators()
        : m_saved(tavro::db::FormatSettings::global())
    {
        tavro::db::FormatSettings& fs = tavro::db::FormatSettings::global();
        fs.decimalSeparator = QLatin1Char(',');
        fs.thousandSeparator = QLatin1Char('.');
    }
    ~BrazilianSeparators() { tavro::db::FormatSettings::global() = m_saved; }

private:
    tavro::db::FormatSettings m_saved;
};

// Shows a window and makes it the active one, so that focus changes behave
// as on a desktop.
inline void showActive(QWidget* window)
{
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// Acts on every modal window that comes up while it lives; by default it
// closes it as a user would (a message box by its OK button).
class ModalWatcher : public QObject {
public:
    using Action = std::function<void(QWidget* modal)>;

    explicit ModalWatcher(Action action = {})
        : m_action(std::move(action))
    {
        schedule();
    }
    ~ModalWatcher() override { m_armed = false; }

    // The windows seen (they may be gone by now: compare, do not use).
    const QList<QWidget*>& seen() const { return m_seenWidgets; }
    int count() const { return static_cast<int>(m_seenWidgets.size()); }
    // Texts of the message boxes seen.
    const QStringList& messages() const { return m_messages; }

    static void close(QWidget* w)
    {
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
                ok->click();
                return;
            }
        }
        w->close();
    }

private:
    void schedule()
    {
        QTimer::singleShot(5, this, [this] { poll(); });
    }
    void poll()
    {
        if (!m_armed)
            return;
        if (QWidget* w = QApplication::activeModalWidget(); w && w->isVisible() && w != m_lastHandled) {
            m_lastHandled = w;
            m_seenWidgets.append(w);
            if (auto* box = qobject_cast<QMessageBox*>(w))
                m_messages.append(box->text());
            QPointer<QWidget> handled(w);
            if (m_action)
                m_action(w);
            else
                close(w);
            // Closed now: the same window may come up again.
            if (!handled || !handled->isVisible())
                m_lastHandled = nullptr;
        } else if (!w) {
            m_lastHandled = nullptr;
        }
        schedule();
    }

    Action m_action;
    bool m_armed = true;
    QWidget* m_lastHandled = nullptr;
    QList<QWidget*> m_seenWidgets;
    QStringList m_messages;
};

// Pictures of the windows, for looking at them; outside the repository.
inline QString shotPath(const QString& name)
{
    const QString dir = qEnvironmentVariableIsSet("TAVRO_SHOTS") ? qEnvironmentVariable("TAVRO_SHOTS")
                                                                  : QDir::tempPath() + QStringLiteral("/shots/forms");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}
