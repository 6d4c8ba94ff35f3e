// Whole pages of the four lists as they print: the common header and
// footer, each list's headings, lines and totals.

#include "ListFixtures.h"

using namespace reports_test;

namespace {

// Holds the plant data, the screen texts and the latest query and report, so a test only adds
// rows, calls fill() and compares the page text. The page is compared line by line, with the cells
// of a line joined by " | ".
class ReportPages : public ::testing::Test {
protected:
    // Opens the list on the rows added so far, builds its report and lays it out in one go. Rows,
    // filters and screen texts must therefore be in place before the call. A second call replaces
    // the query and the report, while a PageModel already returned stays with the caller.
    PageModel fill(Kind kind, const Filters& f, bool perWeighing = false)
    {
        query = openList(plant, kind, f, perWeighing);
        // The report gets a plain pointer and the fixture keeps ownership of the query, which
        // therefore has to stay open while the engine runs.
        report = createReport(kind, query.get(), screen.providers());
        return tavro::report::ReportEngine(*report).generate();
    }

    // Declared ahead of the other members, so it is constructed first and destroyed last. The
    // expected pages rely on its conventions: decimal comma, point for thousands.
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    ScreenTexts screen;
    // Members are destroyed in reverse order, so the report goes before the query it points to.
    // Keep the query declared first.
    std::unique_ptr<Query> query;
    std::unique_ptr<Report> report;
};

// User, issue date and page number are literals here, so the constant fits only a first page
// printed with exactly these values.
const QString kFooter = QString::fromUtf8("Tavro - Sistemas Corporativos - RB | Usuário: DEMO | Emissão: | 15/11/2026 | Pag.: | 1");

// In the family total, R$ is weighted by weight: (306,7 x 2,50 + 98 x 7,00) / 404,7 = 3,59. The
// grand total weights all three rows the same way: 2082,75 / 494,7 = 4,21. Product 10002 prints
// under both families, since a band follows the family of the row and not the product code.
TEST_F(ReportPages, EntradaSinteticoAllLocations)
{
    entradaRows(plant);
    const PageModel model = fill(Kind::Entrada, {});
    // Stops the test on a wrong page count, before page 1 is read.
    ASSERT_EQ(model.pageCount(), 1);
    EXPECT_EQ(model.document.jobName, "Report");
    // QSizeF compares its sides with a small tolerance, so binary rounding of these decimals does
    // not matter.
    EXPECT_EQ(model.document.paperSize, QSizeF(210.079, 296.863));
    // The weight over the quantity of the band (404,7 / 4), not the mean of
    // the rows' averages; the unit values simply added.
    EXPECT_EQ(linesOfPage(model, 1),
              (QStringList{
                  "Entrada da Desossa",
                  "Empresa : < Todas >",
                  QString::fromUtf8("Período : 01/11/2026 à 30/11/2026"),
                  QString::fromUtf8("Linha de Produção: DESOSSA 01"),
                  QString::fromUtf8("Família: <Todas>"),
                  QString::fromUtf8("Família: | TRASEIRO"),
                  "Tara Pesagem | Tara Produto",
                  QString::fromUtf8("Produto | Descrição | Quantidade | Peso | R$ | Média | Gancheira | Carretilha | "
                                    "Balancim | Gancheira | Carretilha | Usuário"),
                  "10001 | TRASEIRO C/ OSSO | 3 | 306,700 | 2,50 | 102,233 | 4,400 | 2,000 | 5,000 | 3,500 | 1,700 | JSILVA",
                  "10002 | DIANTEIRO C/ OSSO | 1 | 98,000 | 7,00 | 98,000 | 1,500 | 0,700 | 2,500 | 1,200 | 0,600 | DEMO",
                  QString::fromUtf8("Total Família | 4 | 404,700 | 3,59 | 101,175 | 5,900 | 2,700 | 7,500 | 4,700 | 2,300"),
                  QString::fromUtf8("Família: | DIANTEIRO"),
                  "Tara Pesagem | Tara Produto",
                  QString::fromUtf8("Produto | Descrição | Quantidade | Peso | R$ | Média | Gancheira | Carretilha | "
                                    "Balancim | Gancheira | Carretilha | Usuário"),
                  "10002 | DIANTEIRO C/ OSSO | 1 | 90,000 | 7,00 | 90,000 | 1,500 | 0,700 | 2,500 | 1,200 | 0,600 | DEMO",
                  QString::fromUtf8("Total Família | 1 | 90,000 | 7,00 | 90,000 | 1,500 | 0,700 | 2,500 | 1,200 | 0,600"),
                  "Total Geral | 5 | 494,700 | 4,21 | 98,940 | 7,400 | 3,400 | 10,000 | 5,900 | 2,900",
                  kFooter,
              }));
}

// With dates shown, each date opens its own location and family bands, even where the family stays
// the same from one day to the next. Location 1 leaves two days of one product, so family and date
// totals carry equal figures, and the grand total adds them: 202,5 + 104,2 = 306,7 over 3 pieces
// gives 102,233.
TEST_F(ReportPages, EntradaAnaliticoOneLocation)
{
    entradaRows(plant);
    // The screen flag steers the report and formato "A" steers the query. They are set separately
    // and have to agree, and the flag must be set before fill() generates the pages.
    screen.analitico = true;
    const PageModel model = fill(Kind::Entrada, {.local = 1, .formato = QStringLiteral("A")});
    ASSERT_EQ(model.pageCount(), 1);
    const std::vector<PrintedLine> lines = printedLines(model);
    QStringList body;
    // Turning the shading into a text prefix lets one list comparison check wording, order and
    // grey bands together.
    for (const PrintedLine& l : lines)
        body << (l.shaded ? QStringLiteral("[grey] ") : QString()) + l.text;
    const QStringList headings = {
        "Tara Pesagem | Tara Produto",
        QString::fromUtf8("Produto | Descrição | Quantidade | Peso | R$ | Média | Gancheira | Carretilha | "
                          "Balancim | Gancheira | Carretilha | Usuário")};
    QStringList expected = {"Entrada da Desossa", "Empresa : < Todas >",
                            QString::fromUtf8("Período : 01/11/2026 à 30/11/2026"),
                            QString::fromUtf8("Linha de Produção: DESOSSA 01"), QString::fromUtf8("Família: <Todas>"),
                            "[grey] Data: | 10/11/2026", QString::fromUtf8("Local Produção: | 1 - SALA 1"),
                            QString::fromUtf8("Família: | TRASEIRO")};
    // Streaming one QStringList into another appends its elements, so headings adds two lines each
    // time. The grey totals start directly with the quantity because a date total has no caption.
    expected << headings
             << "10001 | TRASEIRO C/ OSSO | 2 | 202,500 | 2,50 | 101,250 | 3,000 | 1,400 | 5,000 | 2,400 | 1,200 | JSILVA"
             << QString::fromUtf8("Total Família | 2 | 202,500 | 2,50 | 101,250 | 3,000 | 1,400 | 5,000 | 2,400 | 1,200")
             << "[grey] 2 | 202,500 | 2,50 | 101,250 | 3,000 | 1,400 | 5,000 | 2,400 | 1,200"
             << "[grey] Data: | 11/11/2026" << QString::fromUtf8("Local Produção: | 1 - SALA 1")
             << QString::fromUtf8("Família: | TRASEIRO") << headings
             << "10001 | TRASEIRO C/ OSSO | 1 | 104,200 | 2,50 | 104,200 | 1,400 | 0,600 | 0,000 | 1,100 | 0,500 | JSILVA"
             << QString::fromUtf8("Total Família | 1 | 104,200 | 2,50 | 104,200 | 1,400 | 0,600 | 0,000 | 1,100 | 0,500")
             << "[grey] 1 | 104,200 | 2,50 | 104,200 | 1,400 | 0,600 | 0,000 | 1,100 | 0,500"
             << "Total Geral | 3 | 306,700 | 2,50 | 102,233 | 4,400 | 2,000 | 5,000 | 3,500 | 1,700" << kFooter;
    EXPECT_EQ(body, expected);
}

TEST_F(ReportPages, ProducaoOneFamily)
{
    // The tare does not lower the printed weight: 20 kg with 1 kg tare prints as 20,000. Lots 2
    // and 3 fall on different days but share a product, so they print as one line: 22,5 + 21 =
    // 43,5 kg, 11 + 9 = 20 pieces, average 21,750.
    plant.lot({.id = 1, .when = at(10, 8), .peso = 20, .tara = 1, .pieces = 10});
    plant.lot({.id = 2, .product = 4, .when = at(10, 9), .peso = 22.5, .tara = 1.2, .pieces = 11});
    plant.lot({.id = 3, .product = 4, .when = at(11, 9), .peso = 21, .tara = 0.8, .pieces = 9});
    // Only product 3 gets a cost: 20 kg x 50 = 1.000,00. Product 4 has none, so its unit value and
    // total print as 0,00.
    plant.cost(1, 3, 1, nov(10), 50);
    // Only the heading text comes from here; the rows are chosen by the familia number in the
    // filters.
    screen.familia = QStringLiteral("TRASEIRO");
    const PageModel model = fill(Kind::Producao, {.inicial = nov(10), .final_ = nov(12), .familia = 10});
    ASSERT_EQ(model.pageCount(), 1);
    // 63,5 kg in 3 boxes; the value column is summed, the unit value not.
    EXPECT_EQ(linesOfPage(model, 1),
              (QStringList{
                  QString::fromUtf8("Produção da Desossa"),
                  "Empresa: < Todas >",
                  QString::fromUtf8("Período: 10/11/2026 à 12/11/2026"),
                  QString::fromUtf8("Linha de Produção: DESOSSA 01"),
                  QString::fromUtf8("Família: TRASEIRO"),
                  QString::fromUtf8("Família: | TRASEIRO"),
                  QString::fromUtf8("Produto | Descrição | Caixas | Peças | Peso | Média | R$ | Total"),
                  "20001 | PICANHA | 1 | 10 | 20,000 | 20,000 | 50,00 | 1.000,00",
                  "20002 | ALCATRA | 2 | 20 | 43,500 | 21,750 | 0,00 | 0,00",
                  QString::fromUtf8("Total Família | 3 | 30 | 63,500 | 21,167 | 1.000,00"),
                  "Total Geral | 3 | 30 | 63,500 | 21,167 | 1.000,00",
                  kFooter,
              }));
}

// Both lists are printed from the same plant data, which shows that each one takes only its own
// lots. Their summary line carries no average, so it has one cell fewer than a product line.
TEST_F(ReportPages, ReprocessoAndReimpressaoShareTheirLayout)
{
    // Reprocessed without order (two lots) and reprinted (one lot).
    PlantFixture::Lot reprocessed{.param = 3, .table = std::nullopt, .previous = 900, .when = at(11, 9),
                                  .production = 0, .reprocessing = 1};
    // One Lot is reused with only id, weight and pieces changed, so both lots land on a single
    // line: 20 + 21,5 = 41,5 kg, average 20,750, and 10 + 11 = 21 pieces.
    reprocessed.id = 1;
    reprocessed.peso = 20;
    reprocessed.pieces = 10;
    plant.lot(reprocessed);
    reprocessed.id = 2;
    reprocessed.peso = 21.5;
    reprocessed.pieces = 11;
    plant.lot(reprocessed);
    // No time is given, so the fixture's default has to lie within the period below for the lot to
    // print.
    plant.lot({.id = 3, .product = 4, .peso = 30, .pieces = 8, .reprinted = 1});
    const Filters period{.inicial = nov(10), .final_ = nov(12)};
    const QString headings = QString::fromUtf8("Produto | Descrição | Quantidade | Peso | Média | Peças");

    const PageModel reprocesso = fill(Kind::Reprocesso, period);
    ASSERT_EQ(reprocesso.pageCount(), 1);
    EXPECT_EQ(linesOfPage(reprocesso, 1),
              (QStringList{"Reprocesso da Desossa", "Empresa: < Todas >",
                           QString::fromUtf8("Período: 10/11/2026 à 12/11/2026"),
                           QString::fromUtf8("Linha de Produção: DESOSSA 01"), QString::fromUtf8("Família: <Todas>"),
                           headings, "20001 | PICANHA | 2 | 41,500 | 20,750 | 21", "Total | 2 | 41,500 | 21",
                           kFooter}));

    const PageModel reimpressao = fill(Kind::Reimpressao, period);
    ASSERT_EQ(reimpressao.pageCount(), 1);
    EXPECT_EQ(linesOfPage(reimpressao, 1),
              (QStringList{QString::fromUtf8("Reimpressão da Desossa"), "Empresa: < Todas >",
                           QString::fromUtf8("Período: 10/11/2026 à 12/11/2026"),
                           QString::fromUtf8("Linha de Produção: DESOSSA 01"), QString::fromUtf8("Família: <Todas>"),
                           headings, "20002 | ALCATRA | 1 | 30,000 | 30,000 | 8", "Total | 1 | 30,000 | 8", kFooter}));
}

// An empty list still yields a page, but one without header, headings or footer.
TEST_F(ReportPages, NoRowsGiveOneBlankPage)
{
    const PageModel model = fill(Kind::Producao, {});
    ASSERT_EQ(model.pageCount(), 1);
    // page() counts from 0, whereas linesOfPage() counts from 1.
    EXPECT_TRUE(model.page(0).commands.empty());
}

} // namespace
