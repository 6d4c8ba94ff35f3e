// Settings files from the fuzzer: reading one never crashes, whatever it holds.

#include "platform/settings/Settings.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace {
QString g_path;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: at exit Qt has already torn down what it would need.
    new QCoreApplication(*argc, *argv);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("tavro.ini"));
    tavro::Settings::setFiles({g_path});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(g_path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    for (const char* key : {"database/server", "database/user", "database/password", "host/language",
                            "host/default_company"})
        (void)tavro::Settings::value(QString::fromLatin1(key));
    return 0;
}
