// Times the search of each tab of the deboning query screen, run through the
// real screen off screen as a user runs it, on a year of a busy plant (all
// companies, the whole year, both formats), beside the same statement with
// the same values executed directly on the engine (every row and cell read)
// and the tab's reference scan: the same joins and filters over the same
// rows, summing one column and grouping nothing. The entry tab runs twice:
// grouped ("entrada") and with one row per weighing ("pesagens", its
// reference returning each weighing with its joins' columns).
//
//   bench_screen_search [--plant FILE] [--runs N]
//
// "search" is the press of "&Localizar" until the screen is idle again (the
// list opened, positioned, the grids regrouped and painted); "to end" is what
// the screen's list then takes to read its remaining rows, as a user
// scrolling to the last one would; the ratio is both against the reference.
// Times are processor time of the process. The orders tab times the load of
// its busiest order (leaving the order-number edit). The plant (scale 12,
// seed 1) is the one `tavro-plantdb create --scale 12` writes, generated when
// missing; the demo user logs on with the site's password.

#include "bench/BenchSupport.h"
#include "bench/ReferenceScans.h"
#include "host/common/RuntimeFolder.h"
#include "host/plantdb/PlantDb.h"
#include "host/tavro-batch/BatchOptions.h"
#include "host/tavro-batch/ScreenSession.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/types/DateTime.h"
#include "platform/types/Errors.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <vector>

using namespace tavro;
using bench::ensurePlant;
using bench::median;
using bench::seconds;
using batch::BatchTab;
using db::DateTime;
using db::Variant;

namespace {

// The statement and values the screen's list was last opened with, read on
// the engine to the last cell.
struct Direct {
    QString sql;
    db::ParamValues params;
};

Direct asOpened(db::Query& list)
{
    Direct d;
    d.sql = list.sql().text();
    for (int i = 0; i < list.paramCount(); ++i)
        d.params.push_back({list.param(i).name(), list.param(i).value()});
    return d;
}

qint64 readAll(db::sqlite::EmbeddedConnection& engine, const Direct& d)
{
    auto cursor = engine.openCursor(d.sql, d.params);
    const int columns = cursor->columnCount();
    qint64 rows = 0;
    volatile double sink = 0;
    while (cursor->next()) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            switch (cursor->cellType(c)) {
            case db::BackendCursor::CellType::Integer:
                sink = sink + double(cursor->cellInteger(c));
                break;
            case db::BackendCursor::CellType::Real:
                sink = sink + cursor->cellReal(c);
                break;
            case db::BackendCursor::CellType::Text:
                sink = sink + double(cursor->cellText(c).size());
                break;
            case db::BackendCursor::CellType::Null:
                break;
            }
        }
    }
    return rows;
}

// Median time of `runs` direct reads, after one that is not timed.
double engineMedian(db::sqlite::EmbeddedConnection& engine, const Direct& d, int runs, qint64* rows = nullptr)
{
    const qint64 count = readAll(engine, d);
    if (rows)
        *rows = count;
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        bench::CpuTimer timer;
        readAll(engine, d);
        times.push_back(timer.seconds());
    }
    return median(times);
}

struct Line {
    const char* name;
    BatchTab tab;
    QString (*reference)();
    bool perWeighing = false;
};

// The tab's reference scan with the values its list was opened with.
Direct referenceOf(const Line& line, const Direct& list)
{
    Direct d = list;
    d.sql = line.reference();
    return d;
}

} // namespace

int main(int argc, char* argv[])
{
    if (tavro::bench::printedUsage(argc, argv,
                                   "usage: bench_screen_search [--plant FILE] [--runs N]\n  each list of the screen (the entry tab also per weighing) over the plant's whole period against its reference scan (processor time, median of N runs)"))
        return 0;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    tavro::host::providePrivateRuntimeFolder(); // standard error for results and failures only
    QApplication app(argc, argv);
    tavro::plantdb::registerEmbeddedPlant();
    QString path = bench::defaultBusyPlantPath();
    int runs = 3;
    QStringList args = app.arguments().mid(1);
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == u"--plant" && !args.isEmpty())
            path = args.takeFirst();
        else if (option == u"--runs" && !args.isEmpty())
            runs = qMax(1, args.takeFirst().toInt());
    }

    plantdb::PlantOptions plant;
    plant.scale = 12;
    try {
        ensurePlant(path, plant);
        const plantdb::PlantPeriod period = plantdb::plantPeriod(plant);

        batch::ScreenSession::Login login;
        login.database = path;
        login.user = plant.demoUser;
        login.company = plantdb::kMainCompany;
        QElapsedTimer opening;
        opening.start();
        batch::ScreenSession session(login);
        const double shown = seconds(opening);
        TF_ConsultaEntradaProducaoDesossa& screen = session.screen();
        auto& engine = *session.database().session()->backendAs<db::sqlite::EmbeddedConnection>();

        std::printf("%s to %s, all companies; screen shown in %.2f s; processor time, median of %d runs\n",
                    qPrintable(period.first.toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(period.last.toString(QStringLiteral("dd/MM/yyyy"))),
                    shown, runs);
        std::printf("  %-12s %3s %9s %11s %11s %11s %11s %7s\n", "tab", "fmt", "rows", "search (s)", "to end (s)",
                    "engine (s)", "scan (s)", "ratio");

        const Line lines[] = {
            {"entrada", BatchTab::Entrada, &bench::referenceEntrada},
            {"pesagens", BatchTab::Entrada, &bench::referenceEntradaPesagens, true},
            {"producao", BatchTab::Producao, &bench::referenceProducao},
            {"reprocesso", BatchTab::Reprocesso, &bench::referenceReprocesso},
            {"reimpressao", BatchTab::Reimpressao, &bench::referenceReimpressao},
        };
        for (const QChar format : {QLatin1Char('S'), QLatin1Char('A')}) {
            for (const Line& line : lines) {
                batch::BatchOptions filters;
                filters.company = 0;
                filters.from = period.first.toString(QStringLiteral("dd/MM/yyyy"));
                filters.to = period.last.toString(QStringLiteral("dd/MM/yyyy"));
                filters.format = format;
                filters.perWeighing = line.perWeighing;
                batch::drive::setFilters(screen, filters, login.company);
                if (session.failed())
                    throw db::Error(QStringLiteral("the screen refused the filters"));
                batch::drive::selectTab(screen, line.tab); // a change searches: translation and preparation, not timed
                batch::drive::search(screen);
                db::Query& list = *screen.resultQuery(static_cast<int>(line.tab));
                std::vector<double> searches;
                for (int i = 0; i < runs; ++i) {
                    bench::CpuTimer timer;
                    batch::drive::search(screen);
                    searches.push_back(timer.seconds());
                }
                bench::CpuTimer toEnd;
                const int rows = list.recordCount();
                batch::drive::settle();
                const double rest = toEnd.seconds();

                const Direct opened = asOpened(list);
                qint64 directRows = 0;
                const double e = engineMedian(engine, opened, runs, &directRows);
                const double r = engineMedian(engine, referenceOf(line, opened), runs);
                const double s = median(searches);
                std::printf("  %-12s %3c %9d %11.3f %11.3f %11.3f %11.3f %7.2f%s\n", line.name, format.toLatin1(), rows,
                            s, rest, e, r, r > 0 ? (s + rest) / r : 0.0,
                            directRows == rows ? "" : "  (row counts differ)");
                std::fflush(stdout);
                if (session.failed())
                    throw db::Error(session.messages().join(QLatin1Char('\n')));
            }
        }

        // The orders tab: the load of the busiest order, alternating with
        // another one (the same number again would not reload).
        const QString perOrder = QStringLiteral(
            "(SELECT ID_TABELA_PCP, COUNT(*) N FROM TAVRO_PCP.LOTE_ENTRADA WHERE ID_TABELA_PCP IS NOT NULL "
            "GROUP BY ID_TABELA_PCP)");
        const Variant most = engine.queryValue(QStringLiteral("SELECT MAX(N) FROM ") + perOrder);
        const qint64 order = engine
                                 .queryValue(QStringLiteral("SELECT MIN(ID_TABELA_PCP) FROM ") + perOrder
                                                 + QStringLiteral(" WHERE N = :N"),
                                             {{QStringLiteral("N"), most}})
                                 .toInt64();
        const qint64 other = engine
                                 .queryValue(QStringLiteral("SELECT MIN(ID_TABELA_PCP) FROM TAVRO_PCP.TABELA_PCP "
                                                            "WHERE ID_TABELA_PCP <> :O"),
                                             {{QStringLiteral("O"), Variant(order)}})
                                 .toInt64();
        batch::drive::selectTab(screen, BatchTab::Ordens);
        std::vector<double> loads;
        for (int i = 0; i <= runs; ++i) {
            batch::drive::loadOrder(screen, other);
            bench::CpuTimer timer;
            batch::drive::loadOrder(screen, order);
            if (i > 0) // the first load prepares the statement
                loads.push_back(timer.seconds());
        }
        db::Query& items = *screen.Q_ItensProduzidos;
        const int itemRows = items.recordCount();
        const double e = engineMedian(engine, asOpened(items), runs);
        const double l = median(loads);
        std::printf("  %-12s %3s %9d %11.3f %11s %11.3f %11s %7s   (order %lld; engine ratio %.2f)\n", "ordens", "-",
                    itemRows, l, "-", e, "-", "-", static_cast<long long>(order), e > 0 ? l / e : 0.0);
        if (session.failed())
            throw db::Error(session.messages().join(QLatin1Char('\n')));
    } catch (const std::exception& e) {
        const auto* error = dynamic_cast<const db::Error*>(&e);
        std::fprintf(stderr, "bench_screen_search: %s\n", error ? qPrintable(error->message()) : e.what());
        return 1;
    }
    return 0;
}
