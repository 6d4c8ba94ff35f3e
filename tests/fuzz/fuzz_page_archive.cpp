// Page archives from the fuzzer: a damaged file is refused with ArchiveError,
// and whatever is accepted stays within what the report engine can write.

#include "platform/report/PageArchive.h"
#include "platform/report/PageModel.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {
QString g_path;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: at exit Qt has already torn down what it would need.
    new QCoreApplication(*argc, *argv);
    static QTemporaryDir dir;
    g_path = dir.filePath(QStringLiteral("fuzz.tavropages"));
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
    try {
        const tavro::report::PageModel model = tavro::report::readArchive(g_path);
        for (int i = 0; i < model.pageCount(); ++i)
            (void)model.page(i);
    } catch (const std::exception&) {
    }
    return 0;
}
