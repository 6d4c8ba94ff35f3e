#pragma once

#include "platform/ui/EventGuard.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <vector>

// The module's application object: owner of the shared dialogs, the data
// module and the screens, and the module's application-wide exception
// handling. Windows cannot be children of a plain QObject, so ownership is
// kept here: whatever is still owned goes when this object goes, newest
// first.
class ModuleApplication : public QObject {
    Q_OBJECT
public:
    using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

    explicit ModuleApplication(QObject* parent = nullptr);
    ~ModuleApplication() override;

    // The module's one instance, while it exists.
    static ModuleApplication* instance();

    // Takes ownership. An owned object deleted elsewhere simply drops out.
    void own(QObject* object);
    bool owns(const QObject* object) const;
    QList<QObject*> ownedObjects() const;

    // Creates a T owned by this object and stores it in `reference` before
    // the object's creation handler (FormCreate or DataModuleCreate) runs,
    // so that the handler and whatever it calls already reach it there.
    template <class T>
    T* createForm(T*& reference)
    {
        T* object = new T();
        own(object);
        reference = object;
        if constexpr (requires { object->FormCreate(); })
            object->FormCreate();
        else if constexpr (requires { object->DataModuleCreate(); })
            object->DataModuleCreate();
        return object;
    }

    // The hidden top-level window, made on the first call.
    QWidget* ensureHandle();
    QWidget* handle() const { return m_handle; }

    // The application-wide handler; without one, failures are shown in a
    // plain message box.
    void setOnException(ExceptionHandler handler) { m_onException = std::move(handler); }
    bool hasExceptionHandler() const { return static_cast<bool>(m_onException); }

    // What the event dispatcher does with a failure of a handler: a silent
    // abort is dropped, anything else goes to the handler.
    void handleException(QObject* sender, const std::exception& error);
    // The platform's own report of a failure: a message box with the text.
    static void showException(const std::exception& error);
    static QString messageOf(const std::exception& error);

    // Runs an event handler inside the windows' event guard, whose failures
    // come here once start-up has handed this object's handling to it.
    template <class F>
    void dispatch(QObject* sender, F&& handler)
    {
        tavro::ui::runGuarded(sender, std::function<void()>(std::forward<F>(handler)));
    }

private:
    std::vector<QPointer<QObject>> m_owned;
    QPointer<QWidget> m_handle;
    ExceptionHandler m_onException;
};

// Handles a failure as the event guard does: through the module's
// application object once start-up ran, else with the platform's message box.
void handleModuleException(QObject* sender, const std::exception& error);
