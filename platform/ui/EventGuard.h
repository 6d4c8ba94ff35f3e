#pragma once

#include <QObject>

#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

// Qt must never see an exception leave an event handler. Every handler of
// the module's windows (slots and the bodies of overridden event functions)
// runs inside runGuarded: a silent abort is dropped, any other failure goes
// to the one application-wide handler.
namespace tavro::ui {

using ExceptionHandler = std::function<void(QObject* sender, const std::exception& error)>;

// Installs the application-wide handler; an empty one restores the default
// (a critical message box with the message and one OK button).
void setExceptionHandler(ExceptionHandler handler);
bool hasExceptionHandler();

// What the guard does with a failure: drops tavro::db::Abort, hands anything
// else to the installed handler. Never throws: when the handler itself
// fails, the original message is shown in the default message box.
void handleException(QObject* sender, const std::exception& error) noexcept;

// The default handling: the message in a critical message box.
void showExceptionMessage(const std::exception& error);
// The text of a failure: the message of a tavro::db::Error, else what().
QString exceptionMessage(const std::exception& error);

// Runs `handler`, routing its failures as above. True when it returned
// normally.
bool runGuarded(QObject* sender, const std::function<void()>& handler) noexcept;

// Whether a handler takes the signal's arguments `Args` or none.
template <class Handler, class Context, class... Args>
inline constexpr bool guardedHandlerFits = std::is_member_function_pointer_v<Handler>
    ? (std::is_invocable_v<Handler, Context*, Args...> || std::is_invocable_v<Handler, Context*>)
    : (std::is_invocable_v<Handler, Args...> || std::is_invocable_v<Handler>);

// Calls a handler with the signal's arguments, or with none when it takes none.
template <class Handler, class Context, class... Args>
void callGuardedHandler(const Handler& handler, Context* context, Args&&... args)
{
    if constexpr (std::is_member_function_pointer_v<Handler>) {
        if constexpr (std::is_invocable_v<Handler, Context*, Args...>)
            std::invoke(handler, context, std::forward<Args>(args)...);
        else
            std::invoke(handler, context);
    } else {
        if constexpr (std::is_invocable_v<Handler, Args...>)
            std::invoke(handler, std::forward<Args>(args)...);
        else
            std::invoke(handler);
    }
}

// Connects `signal` to `handler` run inside the guard, with `sender` as the
// sender. The handler takes the signal's arguments or none; a member
// function is called on `context`.
template <class Sender, class Signal, class Context, class Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, Context* context, Handler handler)
{
    static_assert(std::is_base_of_v<QObject, Context>);
    // The constraint lets Qt probe the slot with fewer arguments than the
    // signal has without instantiating a body that cannot take them.
    return QObject::connect(sender, signal, context, [sender, context, handler](auto&&... args)
        requires guardedHandlerFits<Handler, Context, decltype(args)...>
    {
        runGuarded(sender, [&] { callGuardedHandler(handler, context, std::forward<decltype(args)>(args)...); });
    });
}

} // namespace tavro::ui
