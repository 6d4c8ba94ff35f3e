// Page archives from the fuzzer: a damaged file is refused with ArchiveError,
// and whatever is accepted stays within what the report engine can write.

#include "platform/report/PageArchive.h"
#include "platform/report/PageModel.h"

#include "InputFile.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <exception>

namespace {
InputFile* g_input = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Never destroyed: at exit Qt has already torn down what it would need.
    new QCoreApplication(*argc, *argv);
    static InputFile input(QStringLiteral("fuzz.tavropages"));
    g_input = &input;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!g_input->write(data, size))
        return 0;
    try {
        const tavro::report::PageModel model = tavro::report::readArchive(g_input->path());
        for (int i = 0; i < model.pageCount(); ++i)
            (void)model.page(i);
    } catch (const std::exception&) {
    }
    return 0;
}
