// The reprocessing list: its four branches and the per-product grouping.

#include "ScreenSqlFixture.h"

#include <functional>

using namespace screens_test;

namespace {

using Filters = PlantFixture::Filters;
using Lot = PlantFixture::Lot;

// The final day is included up to its end, as the 14:00 cases below check for each of the four
// branches.
const Filters kPeriod = {.inicial = nov(10), .final_ = nov(12)};

// Gives the caller an open list of its own. Lots have to be in the plant before the call, and the
// default filters choose neither company, location, line nor family.
std::unique_ptr<Query> reprocesso(PlantFixture& plant, const Filters& f = kPeriod)
{
    return plant.openList(sql::Q_Reprocesso(), sql::List::Reprocesso, f);
}

// A lot made again from an earlier lot, without order.
Lot semOp(Lot l)
{
    // These assignments overwrite whatever the caller set in the same fields. A case that needs
    // another value has to change the returned lot, as the one without a previous lot does.
    l.param = 3;
    l.table = std::nullopt;
    // The branch without order depends on this link: with it reset, the same lot is not listed.
    l.previous = 900;
    l.production = 0;
    l.reprocessing = 1;
    return l;
}

// A lot produced under an order with the reprocessing parameter.
Lot comOp(Lot l)
{
    // Only the parameter changes, so the table and the production flag keep the values the caller
    // or the fixture gave. A previous lot given by the caller also stays, and that takes the lot
    // off the list.
    l.param = 3;
    return l;
}

// Each case puts a single lot into an empty plant and compares the listed quantity, so 1 means
// listed once and 0 not listed. A lot picked up by two branches would give 2 and fail as well.
TEST(ReprocessoBranches, WhichLotsAreListed)
{
    using Setup = std::function<void(PlantFixture&)>;
    // The lot is captured by value because the function runs in the loop below, after the
    // temporaries that built the table are gone.
    auto lot = [](Lot l) -> Setup { return [l](PlantFixture& p) { p.lot(l); }; };
    auto reversed = [](Lot l, DateTime when) -> Setup { return [l, when](PlantFixture& p) { p.reversedLot(l, when); }; };
    // Lies after the period as well as after the production day, so the cases using it also show
    // that a reversal need not fall within the period.
    const DateTime later = at(13, 9);
    // Cancelled and reversed lots are listed only when that happened on a later calendar day than
    // production. The day counts, not the hours: produced 11/11 09:00 and cancelled 12/11 08:00 is
    // listed after 23 hours, cancelled 11/11 12:00 is not.
    const struct {
        const char* name;
        Setup setup;
        double lots;
    } cases[] = {
        {"without order", lot(semOp({.id = 1, .when = at(11, 9)})), 1},
        {"without order nor previous lot", lot([] { Lot l = semOp({.id = 1}); l.previous.reset(); return l; }()), 0},
        {"without order at 14:00 on the final day", lot(semOp({.id = 1, .when = at(12, 14)})), 1},
        {"without order the day after", lot(semOp({.id = 1, .when = at(13)})), 0},
        {"with order", lot(comOp({.id = 1, .when = at(11, 9)})), 1},
        // Like the branch without order, the whole final day counts.
        {"with order at 14:00 on the final day", lot(comOp({.id = 1, .when = at(12, 14)})), 1},
        {"with order the day after", lot(comOp({.id = 1, .when = at(13)})), 0},
        {"with order at the start of the final day", lot(comOp({.id = 1, .when = at(12)})), 1},
        {"with order under the production parameter", lot({.id = 1, .when = at(11, 9)}), 0},
        {"with order and a previous lot", lot(comOp({.id = 1, .previous = 900, .when = at(11, 9)})), 0},
        {"cancelled on its production day",
         lot(semOp({.id = 1, .when = at(11, 9), .cancelled = 1, .cancelledAt = at(11, 12)})), 0},
        {"cancelled on a later day", lot(semOp({.id = 1, .when = at(11, 9), .cancelled = 1, .cancelledAt = at(12, 8)})),
         1},
        {"with order, cancelled on its production day",
         lot(comOp({.id = 1, .when = at(11, 9), .cancelled = 1, .cancelledAt = at(11, 12)})), 0},
        {"reversed without order on a later day", reversed(semOp({.id = 1, .when = at(11, 9)}), later), 1},
        {"reversed without order the same day", reversed(semOp({.id = 1, .when = at(11, 9)}), at(11, 17)), 0},
        {"reversed without order at 14:00 on the final day", reversed(semOp({.id = 1, .when = at(12, 14)}), later), 1},
        {"reversed with order on a later day", reversed(comOp({.id = 1, .when = at(11, 9)}), later), 1},
        {"reversed with order the same day", reversed(comOp({.id = 1, .when = at(11, 9)}), at(11, 17)), 0},
        {"reversed with order at 14:00 on the final day", reversed(comOp({.id = 1, .when = at(12, 14)}), later), 1},
        {"reversed with order without lot parameter",
         reversed([] { Lot l = comOp({.id = 1, .when = at(11, 9)}); l.param.reset(); return l; }(), later), 0},
        {"line not linked to the user", lot(semOp({.id = 1, .line = 3, .when = at(11, 9)})), 0},
        {"lot without line", lot(semOp({.id = 1, .line = std::nullopt, .when = at(11, 9)})), 0},
        {"hidden company's warehouse", lot(semOp({.id = 1, .store = 301, .when = at(11, 9)})), 0},
    };
    for (const auto& c : cases) {
        // A new plant for each case: the lots all use id 1, and a lot left over from an earlier
        // case would raise the sum.
        PlantFixture plant;
        c.setup(plant);
        // A list without rows sums to 0, which is what the unlisted cases expect. The case name in
        // the message tells which entry failed, as the loop goes on after a mismatch.
        EXPECT_EQ(sum(*reprocesso(plant), QStringLiteral("QUANTIDADE")), c.lots) << c.name;
    }
}

// 20001 (company 1): two lots without order at 11/11 09:00 on location 1
// (20 kg, 21 kg), one with order at 10/11 10:00 on location 2 (22.5 kg);
// 20002: a reversed lot with order at 10/11 11:00 on location 1 (18 kg,
// company 1) and a lot without order at 11/11 15:00 on location 9 (19 kg,
// company 2, line 2); 21001 (family 20): one lot without order (30 kg).
class Reprocesso : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lots 1 to 3 share a product and company but not a branch, so the synthetic list has to
        // join them into one row: 20 + 21 + 22.5 = 63.5 kg.
        plant.lot(semOp({.id = 1, .when = at(11, 9), .peso = 20, .tara = 1, .pieces = 10}));
        plant.lot(semOp({.id = 2, .when = at(11, 9), .peso = 21, .tara = 1.2, .pieces = 11}));
        plant.lot(comOp({.id = 3, .location = 2, .when = at(10, 10), .peso = 22.5, .tara = 0.9, .pieces = 12}));
        // Reversed on 12/11, two days after production, which keeps it listed. Moving the reversal
        // to 10/11 would drop it and change the totals below.
        plant.reversedLot(comOp({.id = 4, .product = 4, .when = at(10, 11), .peso = 18, .tara = 1, .pieces = 5}),
                          at(12, 7));
        // Same product as lot 4 but from company 2's warehouse, which must keep the two in
        // separate rows.
        plant.lot(semOp({.id = 5, .product = 4, .store = 201, .line = 2, .location = 9, .when = at(11, 15),
                         .peso = 19, .tara = 1.1, .pieces = 6}));
        // No tare or pieces given, so the fixture's defaults of 1 kg and 10 pieces enter the
        // expected totals.
        plant.lot(semOp({.id = 6, .product = 5, .location = 2, .when = at(12, 8), .peso = 30}));
    }

    PlantFixture plant;
};

TEST_F(Reprocesso, SyntheticSumsPerProductAndCompany)
{
    // The two rows of 20002 look alike in product and heading, as P_EMPRESA shows the filter and
    // not the row's company. They are compared sorted because their order between themselves is
    // not fixed.
    auto q = reprocesso(plant);
    EXPECT_EQ(project(*q, {QStringLiteral("CODIGO_PRODUTO")}),
              (QStringList{QStringLiteral("20001"), QStringLiteral("20002"), QStringLiteral("20002"),
                           QStringLiteral("21001")}));
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("P_EMPRESA"),
                                  QStringLiteral("QUANTIDADE"), QStringLiteral("QUANTIDADE_PECA"),
                                  QStringLiteral("PESO"), QStringLiteral("TARA_TOTAL"), QStringLiteral("MEDIA"),
                                  QStringLiteral("TARA_MEDIA")})),
              (QStringList{QStringLiteral("20001|Empresa: < Todas >|3|33|63.5|3.1|21.1666666667|1.03333333333"),
                           QStringLiteral("20002|Empresa: < Todas >|1|5|18|1|18|1"),
                           QStringLiteral("20002|Empresa: < Todas >|1|6|19|1.1|19|1.1"),
                           QStringLiteral("21001|Empresa: < Todas >|1|10|30|1|30|1")}));
    // The totals repeat on every row, so one distinct value is expected. They cover all branches
    // together: 63.5 + 18 + 19 + 30 = 130.5 kg and 33 + 5 + 6 + 10 = 54 pieces.
    EXPECT_EQ(distinct(*q, QStringLiteral("QUANTIDADE_TOTAL")), QStringList{QStringLiteral("6")});
    EXPECT_EQ(distinct(*q, QStringLiteral("PESO_TOTAL")), QStringList{QStringLiteral("130.5")});
    EXPECT_EQ(distinct(*q, QStringLiteral("QUANTIDADE_PECA_TOTAL")), QStringList{QStringLiteral("54")});
    // The rows' own pieces must add up to the total, which fails if a lot is repeated or lost in
    // the grouping.
    EXPECT_EQ(sum(*q, QStringLiteral("QUANTIDADE_PECA")), 54);
    // One partition (no location chosen): every lot of the list counts.
    EXPECT_EQ(distinct(*q, QStringLiteral("MEDIA_LOCAL_PRODUCAO")), QStringList{QStringLiteral("21.75")});
    // Synthetic rows join several days, so they carry no date; the same holds for the location
    // columns while no location is chosen.
    EXPECT_EQ(distinct(*q, QStringLiteral("DATA")), QStringList{QStringLiteral("null")});
    for (const char* column : {"ID_LOCAL_PRODUCAO", "DESCRICAO_LOCAL", "ORDENA_LOCAL"})
        EXPECT_EQ(distinct(*q, QString::fromUtf8(column)), QStringList{QStringLiteral("null")}) << column;
    EXPECT_EQ(distinct(*q, QStringLiteral("LOCAL_PRODUCAO")), QStringList{QStringLiteral(" - ")});
    EXPECT_EQ(distinct(*q, QStringLiteral("P_PERIODO")),
              QStringList{QString::fromUtf8("Período: 10/11/2026 à 12/11/2026")});
}

TEST_F(Reprocesso, AnalyticGroupsLotsByDay)
{
    // Lots of 20001 without order at other times of 11/11, and just after
    // its midnight.
    plant.lot(semOp({.id = 7, .when = at(11, 16, 45), .peso = 17}));
    // The last second of 11/11 still belongs to that day, giving 20 + 21 + 17 + 16 = 74 kg in 4
    // lots; lot 9, two seconds later, starts a row on 12/11.
    plant.lot(semOp({.id = 8, .when = at(11, 23, 59, 59), .peso = 16}));
    plant.lot(semOp({.id = 9, .when = at(12, 0, 0, 1), .peso = 15}));
    Filters f = kPeriod;
    f.formato = QStringLiteral("A");
    // Not sorted here: the list itself must come by day and then by product.
    EXPECT_EQ(project(*reprocesso(plant, f), {QStringLiteral("DATA"), QStringLiteral("CODIGO_PRODUTO"),
                                             QStringLiteral("QUANTIDADE"), QStringLiteral("PESO")}),
              (QStringList{QStringLiteral("10/11/2026|20001|1|22.5"), QStringLiteral("10/11/2026|20002|1|18"),
                           QStringLiteral("11/11/2026|20001|4|74"), QStringLiteral("11/11/2026|20002|1|19"),
                           QStringLiteral("12/11/2026|20001|1|15"), QStringLiteral("12/11/2026|21001|1|30")}));
}

TEST_F(Reprocesso, ChosenLocation)
{
    const QStringList columns = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("ID_LOCAL_PRODUCAO"),
                                 QStringLiteral("DESCRICAO_LOCAL"), QStringLiteral("ORDENA_LOCAL"),
                                 QStringLiteral("LOCAL_PRODUCAO"), QStringLiteral("QUANTIDADE"),
                                 QStringLiteral("PESO"), QStringLiteral("MEDIA_LOCAL_PRODUCAO")};
    Filters f = kPeriod;
    // Lots 1 and 2 (41 kg) and the reversed lot 4 (18 kg) are on this location. The mean is taken
    // over the location, not the product, so both rows show 59 / 3.
    f.local = 1;
    // Not rounded: 59 kg over 3 lots.
    EXPECT_EQ(project(*reprocesso(plant, f), columns),
              (QStringList{QStringLiteral("20001|1|SALA 1|1|1 - SALA 1|2|41|19.6666666667"),
                           QStringLiteral("20002|1|SALA 1|1|1 - SALA 1|1|18|19.6666666667")}));
    // Only lot 5 is here, so its 19 kg are both the row's weight and the location's mean.
    f.local = 9;
    EXPECT_EQ(project(*reprocesso(plant, f), columns),
              (QStringList{QStringLiteral("20002|9|NENHUM|9|9 - NENHUM|1|19|19")}));
}

TEST_F(Reprocesso, CompanyLineAndFamilyFilters)
{
    // Takes a copy of the period for each case, so no filter carries over to the next.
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
        {"company 2", with([](Filters& f) { f.empresa = 2; }), {QString::fromUtf8("20002|1|19|Empresa:  02 - SÃO JOÃO")}},
        {"hidden company", with([](Filters& f) { f.empresa = 3; }), {}},
        {"line 2", with([](Filters& f) { f.linha = 2; }), {QStringLiteral("20002|1|19|Empresa: < Todas >")}},
        {"line not linked", with([](Filters& f) { f.linha = 3; }), {}},
        // The family comes from the product's group.
        {"family 20", with([](Filters& f) { f.familia = 20; }), {QStringLiteral("21001|1|30|Empresa: < Todas >")}},
        {"family 10",
         with([](Filters& f) { f.familia = 10; }),
         {QStringLiteral("20001|3|63.5|Empresa: < Todas >"), QStringLiteral("20002|1|18|Empresa: < Todas >"),
          QStringLiteral("20002|1|19|Empresa: < Todas >")}},
    };
    for (const auto& c : cases) {
        // Sorted for the family 10 case, whose two 20002 rows differ only by company and have no
        // fixed order.
        EXPECT_EQ(sorted(project(*reprocesso(plant, c.filters), {QStringLiteral("CODIGO_PRODUTO"),
                                                                 QStringLiteral("QUANTIDADE"), QStringLiteral("PESO"),
                                                                 QStringLiteral("P_EMPRESA")})),
                  c.rows)
            << c.name;
    }
}

} // namespace
