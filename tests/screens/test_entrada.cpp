// The two entry statements: weighings grouped per product and user, and one
// row per weighing.

#include "ScreenSqlFixture.h"

using namespace screens_test;

namespace {

using Filters = PlantFixture::Filters;

// Orders 500 and 501 (company 1, line 1, family 10) on 10/11 and 11/11,
// 502 (company 2, line 2, family 20); 503 has no family, 504 is on the line
// DEMO is not linked to, 505 belongs to the hidden company, 506 is after
// the period. Weighings 1-6 count: product 10001 by JSILVA on locations 1,
// 1, 9 (no row) and 1 (11/11), by DEMO without location; 10002 by DEMO.
class Entrada : public ::testing::Test {
protected:
    // Runs before each test on a new fixture object, so costs or rows added by one test do not
    // reach the next. Orders come first, then the weighings that refer to them by number, then the
    // costs.
    void SetUp() override
    {
        plant.order(500, 1, 100, nov(10));
        plant.order(501, 1, 100, nov(11));
        plant.order(502, 2, 101, nov(10));
        plant.order(503, 1, 102, nov(10));
        plant.order(504, 1, 103, nov(10));
        plant.order(505, 3, 104, nov(10));
        // Differs from order 500 only in number and date. Its weighing keeps the same default time
        // as weighing 1 yet is not listed, so it is the order's date that the period filters.
        plant.order(506, 1, 100, QDate(2026, 12, 1));

        // The six that count weigh 100 + 102 + 98 + 96 + 104 + 90 = 590, the figure the tests
        // expect in PESO_TOTAL.
        plant.weighing({.id = 1, .order = 500, .peso = 100});
        plant.weighing({.id = 2, .order = 500, .peso = 102});
        plant.weighing({.id = 3, .order = 500, .location = std::nullopt, .peso = 98, .user = "DEMO"});
        // Location 9 has no row of its own, yet the weighing must not drop out of the list; its
        // description then reads NENHUM.
        plant.weighing({.id = 4, .order = 500, .location = 9, .peso = 96});
        // Its tares differ from the defaults so that a sum can be told from a multiple. For JSILVA
        // the hook tare is 3 x 1.5 + 1.4 = 5.9, and the beam tare is 3 x 2.5 + 0 = 7.5.
        plant.weighing({.id = 5, .order = 501, .when = at(11, 6), .peso = 104, .gancheira = 1.4, .carretilha = 0.6,
                        .balancim = 0, .gancheiraProduto = 1.1, .carretilhaProduto = 0.5});
        plant.weighing({.id = 6, .order = 502, .product = 2, .location = 2, .peso = 90, .user = "DEMO"});
        // Weighings 7 to 10 each fail for one reason of their own. One that slipped through would
        // raise the total of 590 and the count of 6.
        plant.weighing({.id = 7, .order = 503, .peso = 95});
        plant.weighing({.id = 8, .order = 504, .peso = 101});
        plant.weighing({.id = 9, .order = 505, .peso = 99});
        plant.weighing({.id = 10, .order = 506, .peso = 97});

        // Product 1 costs 2.5 and 3.5 in the period (10.0 before it);
        // product 2 only after it.
        plant.cost(1, 1, 1, nov(10), 2.5);
        // Averages with cost 1 to (2.5 + 3.5) / 2 = 3, although its third argument is different.
        // Had the cost of 10.0 been taken in, the value would be 5.33.
        plant.cost(2, 1, 2, nov(20), 3.5);
        plant.cost(3, 1, 1, QDate(2026, 10, 1), 10.0);
        plant.cost(4, 2, 1, QDate(2026, 12, 1), 7.0);
    }

    // Every call opens a new query, so moving through one result does not disturb another.
    std::unique_ptr<Query> grouped(const Filters& f) { return plant.openList(sql::Q_EntradaAgrupado(), sql::List::Entrada, f); }
    // Runs a different statement with the same list kind and filters as grouped(), which lets a
    // test hold the two against each other.
    std::unique_ptr<Query> perWeighing(const Filters& f)
    {
        return plant.openList(sql::Q_EntradaAnalitico(), sql::List::Entrada, f);
    }

    PlantFixture plant;
};

// The order matters: FiltersAndVisibility reads the quantity from position 2 and the product and
// user from positions 0 and 1.
const QStringList kMain = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("USUARIO"), QStringLiteral("QUANTIDADE"),
                           QStringLiteral("PESO")};

TEST_F(Entrada, SyntheticGroupsPerProductAndUserOverThePeriod)
{
    auto q = grouped({});
    // The row order is checked on the product alone, since two users share 10001 and their order
    // is left open. That is why the full rows are sorted before comparing.
    EXPECT_EQ(project(*q, {QStringLiteral("CODIGO_PRODUTO")}),
              (QStringList{QStringLiteral("10001"), QStringLiteral("10001"), QStringLiteral("10002")}));
    // JSILVA has weighings 1, 2, 4 and 5: 100 + 102 + 96 + 104 = 402, and 402 / 4 = 100.5. Product
    // 10002 has no cost in the period and gets 0, not null.
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("USUARIO"),
                                  QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"), QStringLiteral("MEDIA"),
                                  QStringLiteral("VALOR_UNITARIO"), QStringLiteral("CODIGO_FAMILIA"),
                                  QStringLiteral("DESCRICAO_FAMILIA")})),
              (QStringList{QStringLiteral("10001|DEMO|1|98|98|3|10|TRASEIRO"),
                           QStringLiteral("10001|JSILVA|4|402|100.5|3|10|TRASEIRO"),
                           QStringLiteral("10002|DEMO|1|90|90|0|20|DIANTEIRO")}));
    // Tares are summed per row; the beam tare comes as delivered.
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("USUARIO"), QStringLiteral("TARA_GANCHEIRA"),
                                  QStringLiteral("TARA_CARRETILHA"), QStringLiteral("TARA_BALANCIM"),
                                  QStringLiteral("TARA_GANCHEIRA_PRODUTO"), QStringLiteral("TARA_CARRETILHA_PRODUTO"),
                                  QStringLiteral("CODIGO_PRODUTO")})),
              (QStringList{QStringLiteral("DEMO|1.5|0.7|2.5|1.2|0.6|10001"), QStringLiteral("DEMO|1.5|0.7|2.5|1.2|0.6|10002"),
                           QStringLiteral("JSILVA|5.9|2.7|7.5|4.7|2.3|10001")}));
    // Date, location and report headings are the same on every row.
    EXPECT_EQ(distinct(*q, QStringLiteral("DATA")), QStringList{QStringLiteral("null")});
    // Without a chosen location the rows of all locations are merged, so these columns are null
    // and LOCAL_PRODUCAO keeps only its separator.
    for (const char* column : {"ID_LOCAL_PRODUCAO", "DESCRICAO_LOCAL", "ORDENA_LOCAL"})
        EXPECT_EQ(distinct(*q, QString::fromUtf8(column)), QStringList{QStringLiteral("null")}) << column;
    EXPECT_EQ(distinct(*q, QStringLiteral("LOCAL_PRODUCAO")), QStringList{QStringLiteral(" - ")});
    // The totals cover the whole list and repeat on every row; they are not the sums of the row's
    // own group.
    EXPECT_EQ(distinct(*q, QStringLiteral("PESO_TOTAL")), QStringList{QStringLiteral("590")});
    EXPECT_EQ(distinct(*q, QStringLiteral("QUANTIDADE_TOTAL")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(distinct(*q, QStringLiteral("P_EMPRESA")), QStringList{QStringLiteral("Empresa : < Todas >")});
    EXPECT_EQ(distinct(*q, QStringLiteral("P_PERIODO")),
              QStringList{QString::fromUtf8("Período : 01/11/2026 à 30/11/2026")});
}

// Splitting by date breaks JSILVA's 4 weighings of 402 kg into 3 of 298 kg and 1 of 104 kg, while
// the list totals stay at 590 and 6.
TEST_F(Entrada, AnalyticGroupsPerOrderDateAsWell)
{
    auto q = grouped({.formato = QStringLiteral("A")});
    // Unsorted on purpose, to pin the printing order: date first, then product.
    EXPECT_EQ(project(*q, {QStringLiteral("DATA"), QStringLiteral("CODIGO_PRODUTO")}),
              (QStringList{QStringLiteral("10/11/2026|10001"), QStringLiteral("10/11/2026|10001"),
                           QStringLiteral("10/11/2026|10002"), QStringLiteral("11/11/2026|10001")}));
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("DATA"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("USUARIO"),
                                  QStringLiteral("QUANTIDADE"), QStringLiteral("PESO")})),
              (QStringList{QStringLiteral("10/11/2026|10001|DEMO|1|98"), QStringLiteral("10/11/2026|10001|JSILVA|3|298"),
                           QStringLiteral("10/11/2026|10002|DEMO|1|90"),
                           QStringLiteral("11/11/2026|10001|JSILVA|1|104")}));
    EXPECT_EQ(distinct(*q, QStringLiteral("PESO_TOTAL")), QStringList{QStringLiteral("590")});
    EXPECT_EQ(distinct(*q, QStringLiteral("QUANTIDADE_TOTAL")), QStringList{QStringLiteral("6")});
}

TEST_F(Entrada, ChosenLocationListsOnlyItsWeighings)
{
    // The loop picks cells out of the expected rows by position: 2 is the quantity, 7 the location
    // text, 8 the total weight. Moving a column means changing those numbers too.
    const QStringList columns = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("USUARIO"),
                                 QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"),
                                 QStringLiteral("ID_LOCAL_PRODUCAO"), QStringLiteral("DESCRICAO_LOCAL"),
                                 QStringLiteral("ORDENA_LOCAL"), QStringLiteral("LOCAL_PRODUCAO"),
                                 QStringLiteral("PESO_TOTAL"), QStringLiteral("QUANTIDADE_TOTAL")};
    const struct {
        int local;
        QStringList rows;
    } cases[] = {
        // The weighing without location never matches a location.
        {1, {QStringLiteral("10001|JSILVA|3|306|1|SALA 1|1|1 - SALA 1|306|3")}},
        {2, {QStringLiteral("10002|DEMO|1|90|2|SALA 2|2|2 - SALA 2|90|1")}},
        {9, {QStringLiteral("10001|JSILVA|1|96|9|NENHUM|9|9 - NENHUM|96|1")}},
        {5, {}},
    };
    // For location 1 the expected row is 100 + 102 + 104 = 306 kg from 3 weighings. The totals
    // follow the location as well, so 306 and 3 replace 590 and 6.
    for (const auto& c : cases) {
        // The temporary query lives until the end of the full expression, long enough for
        // project() to read it.
        EXPECT_EQ(project(*grouped({.local = c.local}), columns), c.rows) << "grouped, location " << c.local;
        // The per-weighing list agrees on the location columns and totals.
        auto w = perWeighing({.local = c.local});
        // Each case has at most one grouped row, so its quantity is the number of rows the
        // per-weighing list must return.
        EXPECT_EQ(w->recordCount(), c.rows.isEmpty() ? 0 : c.rows.first().section(QLatin1Char('|'), 2, 2).toInt())
            << "per weighing, location " << c.local;
        // first() needs a non-empty list, and location 5 has no rows to compare.
        if (!c.rows.isEmpty()) {
            EXPECT_EQ(distinct(*w, QStringLiteral("LOCAL_PRODUCAO")),
                      QStringList{c.rows.first().section(QLatin1Char('|'), 7, 7)});
            EXPECT_EQ(distinct(*w, QStringLiteral("PESO_TOTAL")),
                      QStringList{c.rows.first().section(QLatin1Char('|'), 8, 8)});
        }
    }
}

TEST_F(Entrada, FiltersAndVisibility)
{
    const QStringList jsilvaAndDemo = {QStringLiteral("10001|DEMO|1|98"), QStringLiteral("10001|JSILVA|4|402")};
    const struct {
        const char* name;
        Filters filters;
        QStringList rows;
    } cases[] = {
        {"company 1", {.empresa = 1}, jsilvaAndDemo},
        {"company 2", {.empresa = 2}, {QStringLiteral("10002|DEMO|1|90")}},
        {"hidden company", {.empresa = 3}, {}},
        {"line 1", {.linha = 1}, jsilvaAndDemo},
        {"line 2", {.linha = 2}, {QStringLiteral("10002|DEMO|1|90")}},
        {"line not linked to the user", {.linha = 3}, {}},
        {"family 10", {.familia = 10}, jsilvaAndDemo},
        {"family 20", {.familia = 20}, {QStringLiteral("10002|DEMO|1|90")}},
        {"family without weighings", {.familia = 30}, {}},
        {"one day", {.inicial = nov(11), .final_ = nov(11)}, {QStringLiteral("10001|JSILVA|1|104")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(project(*grouped(c.filters), kMain)), c.rows) << c.name;
        // Unfolds the grouped rows into what the other statement must give: "10001|JSILVA|4|402"
        // becomes four times "10001|JSILVA". The two statements are thus held to the same filters.
        QStringList perRow;
        for (const QString& row : c.rows) {
            const int n = row.section(QLatin1Char('|'), 2, 2).toInt();
            for (int i = 0; i < n; ++i)
                perRow << row.section(QLatin1Char('|'), 0, 1);
        }
        EXPECT_EQ(sorted(project(*perWeighing(c.filters), {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("USUARIO")})),
                  sorted(perRow))
            << c.name << ", per weighing";
    }
}

// Each statement is tried with a different company. The number is padded to two digits and follows
// two blanks, unlike the single blank in "Empresa : < Todas >".
TEST_F(Entrada, CompanyHeadingNamesTheChosenCompany)
{
    EXPECT_EQ(distinct(*grouped({.empresa = 2}), QStringLiteral("P_EMPRESA")),
              QStringList{QString::fromUtf8("Empresa :  02 - SÃO JOÃO")});
    EXPECT_EQ(distinct(*perWeighing({.empresa = 1}), QStringLiteral("P_EMPRESA")),
              QStringList{QStringLiteral("Empresa :  01 - BOA VISTA")});
}

// Each row counts as quantity 1, so its average equals its weight.
TEST_F(Entrada, PerWeighingListsEachWeighing)
{
    auto q = perWeighing({.formato = QStringLiteral("A")});
    EXPECT_EQ(project(*q, {QStringLiteral("DATA"), QStringLiteral("CODIGO_PRODUTO")}),
              (QStringList{QStringLiteral("10/11/2026|10001"), QStringLiteral("10/11/2026|10001"),
                           QStringLiteral("10/11/2026|10001"), QStringLiteral("10/11/2026|10001"),
                           QStringLiteral("10/11/2026|10002"), QStringLiteral("11/11/2026|10001")}));
    // The rows are sorted as text, which puts 96 after 102.
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("DATA"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("USUARIO"),
                                  QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"), QStringLiteral("MEDIA"),
                                  QStringLiteral("TARA_BALANCIM"), QStringLiteral("VALOR_UNITARIO")})),
              (QStringList{QStringLiteral("10/11/2026|10001|DEMO|1|98|98|2.5|3"),
                           QStringLiteral("10/11/2026|10001|JSILVA|1|100|100|2.5|3"),
                           QStringLiteral("10/11/2026|10001|JSILVA|1|102|102|2.5|3"),
                           QStringLiteral("10/11/2026|10001|JSILVA|1|96|96|2.5|3"),
                           QStringLiteral("10/11/2026|10002|DEMO|1|90|90|2.5|0"),
                           QStringLiteral("11/11/2026|10001|JSILVA|1|104|104|0|3")}));
    EXPECT_EQ(distinct(*q, QStringLiteral("PESO_TOTAL")), QStringList{QStringLiteral("590")});
    EXPECT_EQ(distinct(*q, QStringLiteral("QUANTIDADE_TOTAL")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(distinct(*q, QStringLiteral("LOCAL_PRODUCAO")), QStringList{QStringLiteral(" - ")});

    // One row per weighing does not bring the date by itself; DATA is filled only with formato
    // "A".
    EXPECT_EQ(distinct(*perWeighing({}), QStringLiteral("DATA")), QStringList{QStringLiteral("null")});
}

// The value depends on product and period and not on the user, so both rows of 10001 show the same
// figure.
TEST_F(Entrada, UnitValueAveragesTheProductsCostsInThePeriod)
{
    // Becomes the only cost of product 2 inside the default period, so its value is 4.25; taking
    // in the later 7.0 would give 5.625.
    plant.cost(5, 2, 1, nov(15), 4.25);
    const struct {
        Filters filters;
        QStringList values;
    } cases[] = {
        {{}, {QStringLiteral("10001|3"), QStringLiteral("10001|3"), QStringLiteral("10002|4.25")}},
        // Only the cost of 10/11 lies in a period of one day.
        {{.inicial = nov(10), .final_ = nov(10)}, {QStringLiteral("10001|2.5"), QStringLiteral("10001|2.5"),
                                                   QStringLiteral("10002|0")}},
    };
    // In the one-day case product 2 is still listed by its weighing, but with value 0, since its
    // costs all lie on other days.
    for (const auto& c : cases) {
        EXPECT_EQ(sorted(project(*grouped(c.filters), {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("VALOR_UNITARIO")})),
                  c.values);
    }
}

} // namespace
