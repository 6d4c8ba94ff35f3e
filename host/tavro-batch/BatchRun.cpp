#include "host/tavro-batch/BatchRun.h"

#include "host/common/HostSession.h"
#include "host/common/ProgressLine.h"
#include "host/tavro-batch/BatchOptions.h"
#include "host/tavro-batch/ScreenSession.h"
#include "platform/db/LongWork.h"
#include "platform/db/Query.h"
#include "platform/export/CsvWriter.h"
#include "platform/types/Errors.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/PictureFile.h"
#include "platform/ui/ProgressBox.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPixmap>

#include <cstdio>
#include <memory>
#include <optional>

namespace tavro::batch {

namespace {

using Screen = TF_ConsultaEntradaProducaoDesossa;

// Long searches told on standard error (--progress); without it they run
// as before, on the thread that asked.
void waitOnTerminal(db::LongWork& work)
{
    host::ProgressLine line(true);
    QElapsedTimer clock;
    clock.start();
    auto show = [&](bool now) {
        line.show(QStringLiteral("tavro-batch: %1 %2: %3, %4 s")
                      .arg(work.what(), work.subject(), ui::ProgressBox::rowsText(work.rows()))
                      .arg(clock.elapsed() / 1000),
                  now);
    };
    // Quick searches get their one final line only.
    if (!work.waitFinished(ui::kProgressMoment)) {
        while (!work.waitFinished(std::chrono::milliseconds(100)))
            show(false);
    }
    show(true);
}

void say(const QString& text)
{
    std::fprintf(stderr, "tavro-batch: %s\n", qPrintable(text));
    std::fflush(stderr);
}

db::Query* listOf(Screen& screen, BatchTab tab)
{
    if (tab == BatchTab::Ordens)
        return screen.Q_ItensProduzidos;
    return screen.resultQuery(static_cast<int>(tab));
}


// The outputs asked for, from the list the search left on the active tab.
void writeOutputs(Screen& screen, const BatchOptions& options)
{
    db::Query* list = listOf(screen, options.tab);
    if (!list || !list->isActive()) {
        throw db::Error(options.tab == BatchTab::Ordens
                            ? QStringLiteral("Ordem de produção %1 não encontrada.").arg(*options.order)
                            : QStringLiteral("A lista da aba %1 não foi aberta.").arg(tabName(options.tab)));
    }
    if (!options.gridPngFile.isEmpty())
        ui::writePng(drive::picture(screen).toImage(), options.gridPngFile);
    if (!options.csvFile.isEmpty())
        exporting::writeCsvFile(*list, options.csvFile);
    if (!options.xlsxFile.isEmpty())
        drive::exportList(screen, options.xlsxFile);
    if (!options.chartPngFile.isEmpty())
        drive::chart(screen, options.chartPngFile);
}

} // namespace

int runBatch(const BatchOptions& options)
{
    if (!host::namesServer(options.database) && !QFileInfo::exists(options.database)) {
        say(QStringLiteral("banco de dados não encontrado: %1").arg(options.database));
        return kExitFailed;
    }
    ScreenSession::Login login;
    login.database = options.database;
    login.user = host::sessionUser(options.user);
    login.company = host::sessionCompany();
    login.language = host::sessionLanguage();
    login.paints = false;

    std::unique_ptr<ScreenSession> session;
    try {
        // The screen searches on its own when shown and at most steps of the
        // filling (the final date, the format, the tab...); each of those
        // searches is replaced by the press of "&Localizar" at the end, so
        // only that one runs.
        std::optional<Screen::AutoSearchSuspended> filling(std::in_place);
        session = std::make_unique<ScreenSession>(login);
        if (options.progress)
            db::setLongWorkWaiter(waitOnTerminal);
        // The whole sequence runs as a user would go through it, whatever the
        // screen objects to on the way; nothing is written after an objection.
        Screen& screen = session->screen();
        drive::setFilters(screen, options, session->sessionCompany());
        drive::selectTab(screen, options.tab);
        if (options.tab == BatchTab::Ordens)
            drive::loadOrder(screen, *options.order);
        filling.reset();
        drive::search(screen);
        if (!session->failed())
            writeOutputs(screen, options);
        if (!session->failed() && !(options.pdfFile.isEmpty() && options.archiveFile.isEmpty()))
            drive::print(screen, options.pdfFile, options.archiveFile);
    } catch (const std::exception& e) {
        if (session)
            session->fail(ui::exceptionMessage(e));
        else
            say(ui::exceptionMessage(e));
        return kExitFailed;
    }
    return session->failed() ? kExitFailed : kExitOk;
}

} // namespace tavro::batch
