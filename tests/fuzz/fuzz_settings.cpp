// Settings files from the fuzzer: reading one never crashes, whatever it holds.

#include "platform/settings/Settings.h"

#include "InputFile.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {
InputFile* g_input = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: at exit Qt has already torn down what it would need.
    new QCoreApplication(*argc, *argv);
    static InputFile input(QStringLiteral("tavro.ini"));
    g_input = &input;
    tavro::Settings::setFiles({g_input->path()});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_input->write(data, size))
        return 0;
    for (const char* key : {"database/server", "database/user", "database/password", "host/language",
                            "host/default_company"})
        (void)tavro::Settings::value(QString::fromLatin1(key));
    return 0;
}
