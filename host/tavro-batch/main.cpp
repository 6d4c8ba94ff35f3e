// tavro-batch: the deboning production query screen without anybody in front
// of it, for schedulers and end-to-end tests. It opens the plant database as
// the host does, starts the module, opens the real screen off screen, sets the
// filters and runs the search of one tab as a user would, and writes what it
// is asked for: the tab's list (CSV, or the grid's workbook), pictures of the
// screen and of the tab's chart, the tab's report (PDF, page archive).

#include "host/common/ProgramStart.h"
#include "host/tavro-batch/BatchOptions.h"
#include "host/tavro-batch/BatchRun.h"

using namespace tavro;

int main(int argc, char** argv)
{
    // The screen is never meant to be seen: unless told otherwise, no display
    // is used even where there is one.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    batch::BatchOptions options;
    if (const auto status = host::readCommandLine(argc, argv, "tavro-batch", batch::batchUsage(),
                                                  [&](const QStringList& arguments) { options = batch::parseBatchOptions(arguments); }))
        return *status;

    const std::unique_ptr<QApplication> app = host::startApplication(argc, argv, options.settingsFile);
    return batch::runBatch(options);
}
