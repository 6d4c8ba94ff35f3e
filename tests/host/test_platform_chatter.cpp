// The filter of the offscreen plugin's warnings: those go, everything else
// reaches the handler that was there before.

#include "host/common/PlatformChatter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

QStringList passed;

void record(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    passed << QStringLiteral("%1 %2").arg(type).arg(message);
}

TEST(PlatformChatter, OnlyTheOffscreenPluginsWarningsAreDropped)
{
    const QtMessageHandler before = qInstallMessageHandler(record);
    tavro::host::muteOffscreenPlatformWarnings();
    qWarning("This plugin does not support raise()");
    qWarning("This plugin does not support grabbing the keyboard");
    qWarning("This plugin does not support propagateSizeHints()");
    qWarning("This plugin does not support setting window opacity");
    qWarning("QPainter::begin: Paint device returned engine == 0");
    qCritical("This plugin does not support raise()");
    qInfo("This plugin does not support raise() but says so for information");
    qInstallMessageHandler(before);

    EXPECT_EQ(passed, (QStringList{
                          QStringLiteral("%1 This plugin does not support setting window opacity").arg(QtWarningMsg),
                          QStringLiteral("%1 QPainter::begin: Paint device returned engine == 0").arg(QtWarningMsg),
                          QStringLiteral("%1 This plugin does not support raise()").arg(QtCriticalMsg),
                          QStringLiteral("%1 This plugin does not support raise() but says so for information").arg(QtInfoMsg),
                      }));
}

} // namespace
