#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <vector>

// The module's application object: owner of the shared dialogs, the data
// module and the screens. Windows cannot be children of a plain QObject, so
// ownership is kept here: whatever is still owned goes when this object goes,
// newest first. Failures of event handlers go to the event guard's one
// application-wide handler (platform/ui/EventGuard.h).
class ModuleApplication : public QObject {
    Q_OBJECT
public:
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

private:
    std::vector<QPointer<QObject>> m_owned;
    QPointer<QWidget> m_handle;
};
