#include "platform/ui/EventGuard.h"

#include "platform/types/Errors.h"
#include "platform/ui/MessageBox.h"

#include <QCoreApplication>

namespace tavro::ui {

namespace {

ExceptionHandler& installedHandler()
{
    static ExceptionHandler handler;
    return handler;
}

// A failure that is not a std::exception still has to be reported.
class UnknownFailure : public std::exception {
public:
    const char* what() const noexcept override { return "Erro desconhecido."; }
};

} // namespace

void setExceptionHandler(ExceptionHandler handler)
{
    installedHandler() = std::move(handler);
}

bool hasExceptionHandler()
{
    return static_cast<bool>(installedHandler());
}

QString exceptionMessage(const std::exception& error)
{
    if (const auto* e = dynamic_cast<const tavro::db::Error*>(&error))
        return e->message();
    return QString::fromUtf8(error.what());
}

void showExceptionMessage(const std::exception& error)
{
    showMessage(exceptionMessage(error), MessageIcon::Error, QCoreApplication::applicationName());
}

void handleException(QObject* sender, const std::exception& error) noexcept
{
    if (dynamic_cast<const tavro::db::Abort*>(&error))
        return;
    try {
        // A copy: the handler may replace itself while it runs.
        const ExceptionHandler handler = installedHandler();
        if (handler)
            handler(sender, error);
        else
            showExceptionMessage(error);
        return;
    } catch (const tavro::db::Abort&) {
        return;
    } catch (...) {
        // The handler itself failed: the raw message still reaches the user.
        try {
            showExceptionMessage(error);
        } catch (...) {
        }
    }
}

bool runGuarded(QObject* sender, const std::function<void()>& handler) noexcept
{
    try {
        handler();
        return true;
    } catch (const std::exception& e) {
        handleException(sender, e);
    } catch (...) {
        handleException(sender, UnknownFailure());
    }
    return false;
}

} // namespace tavro::ui
