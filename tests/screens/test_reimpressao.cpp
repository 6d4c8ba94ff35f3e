// The reprint list: reprinted lots and relabelled lots, each branch with
// its own totals.

#include "ScreenSqlFixture.h"

using namespace screens_test;

namespace {

using Filters = PlantFixture::Filters;
using Lot = PlantFixture::Lot;

// Both ends count as whole days: lot 6 at 14:00 on 12/11 is listed, lot 7 on 13/11 is not.
const Filters kPeriod = {.inicial = nov(10), .final_ = nov(12)};

// Tests add their extra lots before calling this, since the rows come from the opened list. The
// caller owns the query; where it is read only once the temporary is enough, as it lives to the
// end of the full expression.
std::unique_ptr<Query> reimpressao(PlantFixture& plant, const Filters& f = kPeriod)
{
    return plant.openList(sql::qryReimpressao(), sql::List::Reimpressao, f);
}

// The expected texts follow this order: "20001|2|42|82|30|6" is two lots of 42 kg, in a branch of
// 82 kg and 30 pieces, in a list of 6 lot groups.
const QStringList kColumns = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"),
                              QStringLiteral("PESO_TOTAL"), QStringLiteral("QUANTIDADE_PECA_TOTAL"),
                              QStringLiteral("QUANTIDADE_TOTAL")};

// Reprinted (branch 1): lots 1 and 2 of 20001 at 10/11 08:00 on location 1
// (20 kg, 22 kg), lot 6 of 20002 at 14:00 on the final day on location 9
// (10 kg). Relabelled (branch 2): lot 3 of 20001 at 10/11 08:00 on
// location 1 (25 kg). Lot 4 of 20002 (11/11 09:00, location 2, 30 kg) is
// both. Lots 5 (plain production) and 7 (after the period) are neither.
class Reimpressao : public ::testing::Test {
protected:
    void SetUp() override
    {
        plant.lot({.id = 1, .peso = 20, .tara = 1, .pieces = 10, .reprinted = 1});
        plant.lot({.id = 2, .peso = 22, .tara = 1, .pieces = 10, .reprinted = 1});
        plant.lot({.id = 3, .param = 4, .peso = 25, .tara = 1.5, .pieces = 6});
        // Param 4 brings the lot into the relabelled branch and reprinted = 1 into the other, so
        // its 30 kg are part of both 82 kg and 55 kg.
        plant.lot({.id = 4, .product = 4, .param = 4, .location = 2, .when = at(11, 9), .peso = 30, .tara = 2,
                   .pieces = 8, .reprinted = 1});
        plant.lot({.id = 5, .product = 4, .peso = 40});
        plant.lot({.id = 6, .product = 4, .location = 9, .when = at(12, 14), .peso = 10, .tara = 0.5, .pieces = 2,
                   .reprinted = 1});
        plant.lot({.id = 7, .when = at(13), .peso = 50, .reprinted = 1});
    }

    // GoogleTest builds a new fixture object for each test, so lots added inside one test do not
    // change the totals of another.
    PlantFixture plant;
};

TEST_F(Reimpressao, RowsOfTheTwoBranchesKeepTheirOwnTotals)
{
    auto q = reimpressao(plant);
    // Branch 1 weighs 82 kg and 30 pieces, branch 2 55 kg and 14 pieces;
    // six lot groups in all.
    EXPECT_EQ(project(*q, {QStringLiteral("CODIGO_PRODUTO")}),
              (QStringList{QStringLiteral("20001"), QStringLiteral("20001"), QStringLiteral("20002"),
                           QStringLiteral("20002")}));
    // Sorted because only the order of the products is checked above; which branch's row comes
    // first within a product is left open. The reprinted row of 20002 is lots 4 and 6: 30 + 10 =
    // 40 kg.
    EXPECT_EQ(sorted(project(*q, kColumns)),
              (QStringList{QStringLiteral("20001|1|25|55|14|6"), QStringLiteral("20001|2|42|82|30|6"),
                           QStringLiteral("20002|1|30|55|14|6"), QStringLiteral("20002|2|40|82|30|6")}));
    // Unlike the weight totals, this mean spans both branches and counts lot 4 twice: (82 + 55) /
    // 6 = 22.833.
    EXPECT_EQ(distinct(*q, QStringLiteral("MEDIA_LOCAL_PRODUCAO")), QStringList{QStringLiteral("22.833")});
    // These means are per lot of the row: reprinted 20002 has 40 / 2 = 20 kg and a tare of (2 +
    // 0.5) / 2 = 1.25.
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("PESO"), QStringLiteral("MEDIA"),
                                  QStringLiteral("TARA_MEDIA"), QStringLiteral("QUANTIDADE_PECA")})),
              (QStringList{QStringLiteral("20001|25|25|1.5|6"), QStringLiteral("20001|42|21|1|20"),
                           QStringLiteral("20002|30|30|2|8"), QStringLiteral("20002|40|20|1.25|10")}));
    // Without a chosen location the rows mix locations, so the label keeps only its separator.
    EXPECT_EQ(distinct(*q, QStringLiteral("LOCAL_PRODUCAO")), QStringList{QStringLiteral(" - ")});
    EXPECT_EQ(distinct(*q, QStringLiteral("DATA")), QStringList{QStringLiteral("null")});
    EXPECT_EQ(distinct(*q, QStringLiteral("P_EMPRESA")), QStringList{QStringLiteral("Empresa: < Todas >")});
}

TEST_F(Reimpressao, AnalyticGroupsLotsByDay)
{
    // Reprinted lots of 20002 late on 11/11 and just after its midnight.
    plant.lot({.id = 8, .product = 4, .when = at(11, 23, 59, 59), .peso = 12, .reprinted = 1});
    // One second past midnight belongs to the new day: this lot joins lot 6 on 12/11 (10 + 11 = 21
    // kg), while lot 8 joins lot 4 on 11/11 (30 + 12 = 42 kg).
    plant.lot({.id = 9, .product = 4, .when = at(12, 0, 0, 1), .peso = 11, .reprinted = 1});
    Filters f = kPeriod;
    // Format A splits the rows by day, but the branch totals still cover the whole period: 82 + 12
    // + 11 = 105 kg on each reprinted row.
    f.formato = QStringLiteral("A");
    auto q = reimpressao(plant, f);
    EXPECT_EQ(distinct(*q, QStringLiteral("DATA")),
              (QStringList{QStringLiteral("10/11/2026"), QStringLiteral("11/11/2026"),
                           QStringLiteral("12/11/2026")}));
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("DATA"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("QUANTIDADE"),
                                  QStringLiteral("PESO"), QStringLiteral("PESO_TOTAL")})),
              (QStringList{QStringLiteral("10/11/2026|20001|1|25|55"), QStringLiteral("10/11/2026|20001|2|42|105"),
                           QStringLiteral("11/11/2026|20002|1|30|55"), QStringLiteral("11/11/2026|20002|2|42|105"),
                           QStringLiteral("12/11/2026|20002|2|21|105")}));
}

TEST_F(Reimpressao, ChosenLocation)
{
    const QStringList columns = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("LOCAL_PRODUCAO"),
                                 QStringLiteral("ORDENA_LOCAL"), QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"),
                                 QStringLiteral("PESO_TOTAL"), QStringLiteral("MEDIA_LOCAL_PRODUCAO")};
    Filters f = kPeriod;
    // The chosen location narrows the totals too: lots 1 and 2 give 42 kg, lot 3 gives 25 kg, and
    // lot 4's 30 kg on location 2 drop out of both.
    f.local = 1;
    // 67 kg over 3 lots, rounded to 3 decimals.
    EXPECT_EQ(sorted(project(*reimpressao(plant, f), columns)),
              (QStringList{QStringLiteral("20001|1 - SALA 1|1|1|25|25|22.333"),
                           QStringLiteral("20001|1 - SALA 1|1|2|42|42|22.333")}));
    // Alone, the lot of both branches gives equal branch totals: one row.
    f.local = 2;
    // The merged row adds up both appearances of lot 4, 2 lots and 60 kg, while PESO_TOTAL stays
    // at one branch's 30 kg.
    EXPECT_EQ(project(*reimpressao(plant, f), columns), (QStringList{QStringLiteral("20002|2 - SALA 2|2|2|60|30|30")}));
    f.local = 9;
    EXPECT_EQ(project(*reimpressao(plant, f), columns), (QStringList{QStringLiteral("20002|9 - NENHUM|9|1|10|10|10")}));
}

TEST_F(Reimpressao, FiltersAndVisibility)
{
    // Lots 10 and 11 are reprinted within the period, so only visibility can keep them out: this
    // one by its company, the next by its line.
    plant.lot({.id = 10, .store = 301, .table = 104, .line = 5, .peso = 11, .reprinted = 1});
    plant.lot({.id = 11, .table = 103, .line = 3, .peso = 12, .reprinted = 1});
    plant.lot({.id = 12, .product = 5, .store = 201, .table = 101, .line = 2, .peso = 13, .reprinted = 1});
    // Returns a changed copy, so every case starts from the plain period and sets a single filter.
    auto with = [](auto change) {
        Filters f = kPeriod;
        change(f);
        return f;
    };
    const struct {
        const char* name;
        Filters filters;
        QStringList rows;
    } cases[] = {
        {"company 2", with([](Filters& f) { f.empresa = 2; }), {QStringLiteral("21001|1|13|13|10|1")}},
        {"hidden company", with([](Filters& f) { f.empresa = 3; }), {}},
        {"line 2", with([](Filters& f) { f.linha = 2; }), {QStringLiteral("21001|1|13|13|10|1")}},
        {"line not linked", with([](Filters& f) { f.linha = 3; }), {}},
        {"family 20", with([](Filters& f) { f.familia = 20; }), {QStringLiteral("21001|1|13|13|10|1")}},
    };
    // All cases read the same plant; the filters alone make the difference, and an empty list of
    // rows means nothing may be listed.
    for (const auto& c : cases)
        EXPECT_EQ(project(*reimpressao(plant, c.filters), kColumns), c.rows) << c.name;

    Filters f = kPeriod;
    // The heading names the chosen company instead of "< Todas >".
    f.empresa = 2;
    EXPECT_EQ(distinct(*reimpressao(plant, f), QStringLiteral("P_EMPRESA")),
              QStringList{QString::fromUtf8("Empresa:  02 - SÃO JOÃO")});
}

} // namespace
