#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace tavro::host {

// Off screen, Qt's platform plugin warns about every window request it cannot
// honour, each time a screen or a message box opens; nobody can act on that,
// and it buries the program's own messages. Those warnings are dropped; every
// other message goes where it went before.
inline void muteOffscreenPlatformWarnings()
{
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        static const QLatin1StringView chatter[] = {
            QLatin1StringView("This plugin does not support raise()"),
            QLatin1StringView("This plugin does not support grabbing the keyboard"),
            QLatin1StringView("This plugin does not support propagateSizeHints()"),
        };
        if (type == QtWarningMsg) {
            for (QLatin1StringView text : chatter) {
                if (message == text)
                    return;
            }
        }
        if (previous)
            previous(type, context, message);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
    });
}

} // namespace tavro::host
