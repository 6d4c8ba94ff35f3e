// The groups of the four lists: grey date bars only for "Analítico", the
// location header only when one location was searched, the production
// list's page per family, headers repeated on a continued page, and the
// screen's texts read at every generation.

#include "ListFixtures.h"

using namespace reports_test;

namespace {

// Rows for every list on 10/11 and 11/11, locations 1 and 2.
void allLists(PlantFixture& plant)
{
    entradaRows(plant);
    // Lots on both dates give the production list a block for each day.
    plant.lot({.id = 1, .when = at(10, 8), .peso = 20, .pieces = 10});
    plant.lot({.id = 2, .location = 2, .when = at(11, 9), .peso = 21, .pieces = 9});
    // Reprocessing lots have no table and point to a previous lot. One per date, so that list also
    // gets two date blocks.
    plant.lot({.id = 3, .param = 3, .table = std::nullopt, .previous = 900, .when = at(10, 9), .production = 0,
               .reprocessing = 1});
    plant.lot({.id = 4, .param = 3, .table = std::nullopt, .previous = 900, .when = at(11, 9), .production = 0,
               .reprocessing = 1});
    // The reprint list draws on the lots marked as reprinted, again one on each date.
    plant.lot({.id = 5, .product = 4, .when = at(10, 10), .peso = 30, .pieces = 8, .reprinted = 1});
    plant.lot({.id = 6, .product = 4, .when = at(11, 10), .peso = 31, .pieces = 8, .reprinted = 1});
}

// Runs all 16 combinations of four lists, with and without dates, with and without a location
// filter, and counts the header lines in the printed text.
TEST(ReportGroups, DateBarsForAnaliticoAndLocationHeaderForOneLocation)
{
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    allLists(plant);
    ScreenTexts screen;
    for (Kind kind : {Kind::Entrada, Kind::Producao, Kind::Reprocesso, Kind::Reimpressao}) {
        for (bool analitico : {false, true}) {
            for (int local : {0, 1}) {
                SCOPED_TRACE(testing::Message() << nameOf(kind) << " analitico=" << analitico << " local=" << local);
                // The screen flag steers the report's date bars while `formato` goes to the
                // statement, so both are set from the same value.
                screen.analitico = analitico;
                auto query = openList(plant, kind,
                                      {.local = local, .formato = analitico ? QStringLiteral("A") : QStringLiteral("S")});
                // An empty list would print no bars and no location headers, and the combinations
                // that expect zero would pass without proving anything.
                ASSERT_FALSE(query->eof());
                auto report = createReport(kind, query.get(), screen.providers());
                const std::vector<PrintedLine> lines = printedLines(tavro::report::ReportEngine(*report).generate());
                int dateBars = 0;
                int dateTotals = 0;
                int locations = 0;
                for (const PrintedLine& l : lines) {
                    // Only date blocks use grey bars, so a shaded line is either the header, known
                    // by its prefix, or the block's totals.
                    if (l.shaded && l.text.startsWith(QStringLiteral("Data: | ")))
                        ++dateBars;
                    else if (l.shaded)
                        ++dateTotals;
                    // With location 1 and two dates the expected count is 2; without dates it is
                    // max(0, 1) = 1; with no location searched it is 0.
                    if (l.text.startsWith(QString::fromUtf8("Local Produção:")))
                        ++locations;
                }
                if (analitico) {
                    EXPECT_GE(dateBars, 2);
                    // Each block opens with one header and closes with one totals bar. This relies
                    // on no date block running onto another page, where its header would be
                    // printed again.
                    EXPECT_EQ(dateTotals, dateBars);
                } else {
                    EXPECT_EQ(dateBars + dateTotals, 0);
                }
                // One location header per date block (a single one without dates).
                EXPECT_EQ(locations, local == 0 ? 0 : std::max(dateBars, 1));
            }
        }
    }
}

// Three families, the second and third each on a page of their own, on
// two dates.
class ProducaoPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        plant.lot({.id = 1, .when = at(10, 8), .peso = 20, .pieces = 10});
        plant.lot({.id = 2, .product = 5, .store = 201, .table = 101, .line = 2, .when = at(10, 8), .peso = 30,
                   .pieces = 4});
        // The third family comes from a product weighing instead of a lot, so the list must merge
        // both sources. Its date is the later one.
        plant.productWeighing({.id = 1, .when = at(11, 9), .peso = 12, .pieces = 2});
    }

    // Gives one entry per page, with the families of a page joined by commas. Comparing the result
    // with a list therefore checks the number of pages too: two families on one page would show as
    // "A,B", a page with none as an empty entry.
    QStringList familiesPerPage(const PageModel& model)
    {
        QStringList pages;
        for (int p = 1; p <= model.pageCount(); ++p) {
            QStringList families;
            for (const QString& line : linesOfPage(model, p)) {
                // 11 is the length of the prefix "Família: | ", leaving just the name.
                if (line.startsWith(QString::fromUtf8("Família: | ")))
                    families << line.mid(11);
            }
            pages << families.join(QLatin1Char(','));
        }
        return pages;
    }

    // Query and report are locals of each test, so they are gone before the plant and the screen
    // texts they refer to.
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    ScreenTexts screen;
};

TEST_F(ProducaoPages, EachFamilyAfterTheFirstStartsAPage)
{
    // `analitico` stays false here, so page breaks come from the family alone although the rows
    // lie on two dates.
    auto query = openList(plant, Kind::Producao, {.inicial = nov(10), .final_ = nov(12)});
    auto report = createReport(Kind::Producao, query.get(), screen.providers());
    const PageModel model = tavro::report::ReportEngine(*report).generate();
    EXPECT_EQ(familiesPerPage(model), (QStringList{"TRASEIRO", "DIANTEIRO", QString::fromUtf8("MIÚDOS")}));
    for (int p = 1; p <= model.pageCount(); ++p) {
        const QStringList lines = linesOfPage(model, p);
        // Right under the page header, and the page numbers run on.
        EXPECT_TRUE(lines.value(5).startsWith(QString::fromUtf8("Família: | "))) << p;
        EXPECT_TRUE(lines.last().endsWith(QStringLiteral("Pag.: | ") + QString::number(p))) << p;
        // A family's total stands on the family's own page, while the grand total below appears on
        // the last page.
        EXPECT_EQ(countStartingWith(lines, QString::fromUtf8("Total Família")), 1) << p;
    }
    EXPECT_EQ(countStartingWith(linesOfPage(model, 3), QStringLiteral("Total Geral")), 1);
}

TEST_F(ProducaoPages, AnaliticoNewDateStartsAPageToo)
{
    screen.analitico = true;
    auto query = openList(plant, Kind::Producao,
                          {.inicial = nov(10), .final_ = nov(12), .formato = QStringLiteral("A")});
    auto report = createReport(Kind::Producao, query.get(), screen.providers());
    const PageModel model = tavro::report::ReportEngine(*report).generate();
    // 10/11 holds TRASEIRO and DIANTEIRO; MIÚDOS is weighed on 11/11. A date
    // block is a day, whatever the lots' times of day.
    EXPECT_EQ(familiesPerPage(model), (QStringList{"TRASEIRO", "DIANTEIRO", QString::fromUtf8("MIÚDOS")}));
    // The first two pages carry the same date because the second family's page break falls inside
    // the 10/11 block, whose header is repeated.
    EXPECT_EQ(linesOfPage(model, 1).value(5), "Data: | 10/11/2026");
    EXPECT_EQ(linesOfPage(model, 2).value(5), "Data: | 10/11/2026");
    EXPECT_EQ(linesOfPage(model, 3).value(5), "Data: | 11/11/2026");
    // The first date's grey totals close its block on the second page.
    const QStringList second = linesOfPage(model, 2);
    // The last line is the page footer, so the totals are the one before it: 2 lots, 10 + 4 = 14
    // pieces, 20 + 30 = 50 kg and an average of 50 / 2 = 25 kg.
    EXPECT_EQ(second.value(second.size() - 2), "2 | 14 | 50,000 | 25,000 | 0,00");
}

TEST(ReportGroups, ContinuedPageRepeatsDateLocationAndFamilyHeaders)
{
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    plant.order(500, 1, 100, nov(10));
    // Splitting `i` into minutes and seconds keeps the times valid and distinct: weighing 80 is at
    // 06:01:20. The weights run from 101 to 180 kg.
    for (int i = 1; i <= 80; ++i)
        plant.weighing({.id = i, .order = 500, .when = at(10, 6, i / 60, i % 60), .peso = 100.0 + i});
    ScreenTexts screen;
    screen.analitico = true;
    // The last argument picks the per-weighing statement, which gives one line for each of the 80
    // weighings and so fills more than a page.
    auto query = openList(plant, Kind::Entrada, {.local = 1, .formato = QStringLiteral("A")}, true);
    auto report = createReport(Kind::Entrada, query.get(), screen.providers());
    const PageModel model = tavro::report::ReportEngine(*report).generate();
    // Asserted because the checks below compare exactly a first and a second page.
    ASSERT_EQ(model.pageCount(), 2);
    const QStringList first = linesOfPage(model, 1);
    const QStringList second = linesOfPage(model, 2);
    const QStringList header = {"Data: | 10/11/2026", QString::fromUtf8("Local Produção: | 1 - SALA 1"),
                                QString::fromUtf8("Família: | TRASEIRO"), "Tara Pesagem | Tara Produto",
                                QString::fromUtf8("Produto | Descrição | Quantidade | Peso | R$ | Média | Gancheira | "
                                                  "Carretilha | Balancim | Gancheira | Carretilha | Usuário")};
    // The first five lines are the page header, and the next five are the date, location and
    // family headers with the two lines of column headings.
    EXPECT_EQ(first.mid(5, 5), header);
    EXPECT_EQ(second.mid(0, 5), first.mid(0, 5)); // the page header
    EXPECT_EQ(second.mid(5, 5), header);
    // Every weighing printed once, one per line; the totals after the last.
    EXPECT_EQ(countStartingWith(first, QStringLiteral("10001 | ")) + countStartingWith(second, QStringLiteral("10001 | ")),
              80);
    // The total covers the rows of both pages: 80 × 100 + (1 + … + 80) = 8000 + 3240 = 11240 kg.
    // Being absent from the first page shows that a page break does not close the group.
    EXPECT_EQ(countStartingWith(second, QString::fromUtf8("Total Família | 80 | 11.240,000")), 1);
    EXPECT_EQ(countStartingWith(first, QString::fromUtf8("Total Família")), 0);
}

TEST(ReportGroups, ScreenTextsAreReadAtEveryGeneration)
{
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    allLists(plant);
    ScreenTexts screen;
    // The statement is opened with "A" once and not touched again, so the date bars that appear
    // later can come only from the screen flag.
    auto query = openList(plant, Kind::Reprocesso, {.formato = QStringLiteral("A")});
    auto report = createReport(Kind::Reprocesso, query.get(), screen.providers());
    const QStringList before = allLines(tavro::report::ReportEngine(*report).generate());
    EXPECT_TRUE(before.contains(QString::fromUtf8("Família: <Todas>")));
    EXPECT_EQ(countStartingWith(before, QStringLiteral("Data: | ")), 0);

    // Changed on the same object the callbacks point to, without rebuilding query or report. Texts
    // copied when the report was created would still print the old values.
    screen.linha = QStringLiteral("DESOSSA 02");
    screen.familia = QStringLiteral("DIANTEIRO");
    screen.analitico = true;
    const QStringList after = allLines(tavro::report::ReportEngine(*report).generate());
    EXPECT_TRUE(after.contains(QString::fromUtf8("Linha de Produção: DESOSSA 02")));
    EXPECT_TRUE(after.contains(QString::fromUtf8("Família: DIANTEIRO")));
    EXPECT_FALSE(after.contains(QString::fromUtf8("Família: <Todas>")));
    // One bar for 10/11 and one for 11/11. It also shows that a second generation goes through the
    // query's rows again from the start.
    EXPECT_EQ(countStartingWith(after, QStringLiteral("Data: | ")), 2);
    EXPECT_TRUE(after.last().contains(QString::fromUtf8("Usuário: DEMO")));
}

} // namespace
