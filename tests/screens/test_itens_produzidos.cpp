// The items of one production order: programmed, produced and expedited
// quantities with their balances.

#include "ScreenSqlFixture.h"

#include "platform/types/FormatSettings.h"

using namespace screens_test;

namespace {

using Item = PlantFixture::Item;

// Order 100 (line 1, family 10):
//   1001 20001 in boxes, active: produced lots 1-3 and 6 (3 on location 2,
//     6 booked to table 101), lot 4 of another product; expedited 1, 4, 6;
//     lot 5 is not production
//   1002 20002 by weight, concluded: 25 kg (expedited, location 1) and
//     24.5 kg (location 2); lot 9 is not production
//   1003 21001 in boxes, paused, only a label date; no lots
//   1004 40001 by weight, active, 1500 kg programmed; no lots
class ItensProduzidos : public ::testing::Test {
protected:
    // Creates the items before the lots that refer to them by number. Lots that must not count are
    // mixed in with the others, so a condition dropped from the statement changes a figure.
    void SetUp() override
    {
        // Unit "U" is shown as CX and counted in boxes, "P" as KG and summed by weight.
        plant.item({.id = 1001, .product = 3, .programmed = 10, .unit = "U", .situation = "A"});
        plant.item({.id = 1002, .product = 4, .programmed = 500, .unit = "P", .situation = "C"});
        // Without a production date, DATA_PRODUCAO stays null and DATA_PRODUCAO_ETIQUETA takes the
        // day of the label, without its time.
        plant.item({.id = 1003, .product = 5, .programmed = 5, .unit = "U", .situation = "P",
                    .production = std::nullopt, .label = at(11, 15)});
        // Without lots the whole programmed quantity is still to be produced, and 1500 is large
        // enough to show the thousands separator.
        plant.item({.id = 1004, .product = 9, .programmed = 1500, .unit = "P", .situation = "A"});

        plant.lot({.id = 1, .item = 1001, .expedited = 1});
        plant.lot({.id = 2, .item = 1001});
        plant.lot({.id = 3, .item = 1001, .location = 2});
        // Counts as produced but not as expedited, because its product is not that of the item.
        // Lot 6 fares the same through its table.
        plant.lot({.id = 4, .product = 4, .item = 1001, .expedited = 1});
        plant.lot({.id = 5, .item = 1001, .production = 0, .expedited = 1});
        plant.lot({.id = 6, .table = 101, .item = 1001, .expedited = 1});
        plant.lot({.id = 7, .product = 4, .item = 1002, .peso = 25, .expedited = 1});
        plant.lot({.id = 8, .product = 4, .item = 1002, .location = 2, .peso = 24.5});
        // Its 99 kg would stand out at once: the produced weight has to stay at 25 + 24.5 = 49.5.
        plant.lot({.id = 9, .product = 4, .item = 1002, .peso = 99, .production = 0});
    }

    PlantFixture plant;
};

// The expected rows list their cells in exactly this order, so a column added or moved here
// changes every one of them.
const QStringList kColumns = {
    QStringLiteral("CODIGO_PRODUTO"),        QStringLiteral("UNIDADE_MEDIDA"),
    QStringLiteral("QUANTIDADE_PRODUZIR"),   QStringLiteral("QUANTIDADE_PRODUZIDA_U"),
    QStringLiteral("QUANTIDADE_PRODUZIDA_P"), QStringLiteral("QUANTIDADE_CAIXAS"),
    QStringLiteral("QTDE_EXPEDIDA_U"),       QStringLiteral("QTDE_EXPEDIDA_P"),
    QStringLiteral("QUANTIDADE_PRODUZIDA"),  QStringLiteral("QUANTIDADE_EXPEDIDA"),
    QString::fromUtf8("Diferença"),          QStringLiteral("QUANTIDADE_PRODUZIDA_GERAL"),
    QStringLiteral("SALDO_PRODUCAO"),        QStringLiteral("SALDO_EXPEDICAO")};

// Item 1001 has lots 1, 2, 3, 4 and 6 produced and only lot 1 expedited, so 10 - 5 = 5 remain to
// produce and 5 - 1 = 4 to expedite. Item 1002 gives 500 - 49.5 = 450.5 and 49.5 - 25 = 24.5. The
// box text of weight items ends in a blank, which belongs to the expected value.
TEST_F(ItensProduzidos, BoxesAndWeightsProducedAndExpedited)
{
    auto q = plant.openItems(100);
    // Boxes items count lots, weight items sum them; expedited boxes need
    // the item's product and table as well.
    EXPECT_EQ(sorted(project(*q, kColumns)),
              (QStringList{QStringLiteral("20001|CX|10|5|0|5|1|0|5|1|5|( 5 Cx)|5|4"),
                           QStringLiteral("20002|KG|500|0|49.5|2|0|25|49.5|25|450.5|( 2 Cx) |450.5|24.5"),
                           QStringLiteral("21001|CX|5|0|0|0|0|0|0|0|5|( 0 Cx)|5|0"),
                           QStringLiteral("40001|KG|1500|0|0|0|0|0|0|0|1500|( 0 Cx) |1500|0")}));
    EXPECT_EQ(sorted(project(*q, {QStringLiteral("ID_ITEM_TABELA_PCP"), QStringLiteral("SITUACAO"),
                                  QStringLiteral("DESCRICAO_SITUACAO"), QStringLiteral("DATA_PRODUCAO"),
                                  QStringLiteral("DATA_ETIQUETA"), QStringLiteral("DATA_PRODUCAO_ETIQUETA"),
                                  QStringLiteral("DESCRICAO_PRODUTO")})),
              (QStringList{QStringLiteral("1001|A|Ativo|10/11/2026|10/11/2026|10/11/2026|PICANHA"),
                           QString::fromUtf8("1002|C|Concluído|10/11/2026|10/11/2026|10/11/2026|ALCATRA"),
                           QString::fromUtf8("1003|P|Pausa|null|11/11/2026 15:00:00|11/11/2026|ACÉM"),
                           QStringLiteral("1004|A|Ativo|10/11/2026|10/11/2026|10/11/2026|CARNE INDUSTRIAL")}));
}

// The location narrows the lots and not the items, so those without lots there still appear with
// zeros.
TEST_F(ItensProduzidos, ChosenLocationCountsOnlyItsLots)
{
    const QStringList columns = {QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("QUANTIDADE_CAIXAS"),
                                 QStringLiteral("QUANTIDADE_PRODUZIDA"), QStringLiteral("QUANTIDADE_EXPEDIDA"),
                                 QStringLiteral("QUANTIDADE_PRODUZIDA_GERAL")};
    // Lots 1, 2, 4 and 6 remain for the first item, lot 7 for the second.
    EXPECT_EQ(sorted(project(*plant.openItems(100, 1), columns)),
              (QStringList{QStringLiteral("20001|4|4|1|( 4 Cx)"), QStringLiteral("20002|1|25|25|( 1 Cx) "),
                           QStringLiteral("21001|0|0|0|( 0 Cx)"), QStringLiteral("40001|0|0|0|( 0 Cx) ")}));
    // Only lots 3 and 8 are left. Neither has been expedited, hence the zeros.
    EXPECT_EQ(sorted(project(*plant.openItems(100, 2), columns)),
              (QStringList{QStringLiteral("20001|1|1|0|( 1 Cx)"), QStringLiteral("20002|1|24.5|0|( 1 Cx) "),
                           QStringLiteral("21001|0|0|0|( 0 Cx)"), QStringLiteral("40001|0|0|0|( 0 Cx) ")}));
}

TEST_F(ItensProduzidos, LineAndFamilyDecideWhetherTheOrderShows)
{
    // These two tables have no item in SetUp. Each needs one here, or the empty results for 102
    // and 103 would prove nothing.
    plant.item({.id = 1020, .table = 102, .product = 3});
    plant.item({.id = 1030, .table = 103, .product = 3});
    // Zero for line or family means no restriction. A count of 4 is the full set of items of order
    // 100, so line and family admit or drop an order as a whole.
    const struct {
        const char* name;
        double order;
        double linha;
        double familia;
        int rows;
    } cases[] = {
        {"all", 100, 0, 0, 4},
        {"its line", 100, 1, 0, 4},
        {"another line", 100, 2, 0, 0},
        {"its family", 100, 0, 10, 4},
        {"another family", 100, 0, 20, 0},
        {"order without family, all families", 102, 0, 0, 1},
        {"order without family, one family", 102, 0, 10, 0},
        {"order of a line not linked to the user", 103, 0, 0, 0},
        {"no such order", 999, 0, 0, 0},
    };
    // The second argument is the location, held at 0 so that only line and family vary.
    for (const auto& c : cases)
        EXPECT_EQ(plant.openItems(c.order, 0, c.linha, c.familia)->recordCount(), c.rows) << c.name;
}

TEST_F(ItensProduzidos, DisplayFormatsShowThreeDecimals)
{
    tavro::db::FormatSettings& settings = tavro::db::FormatSettings::global();
    // The settings are shared by the whole process. The destructor puts the saved copy back on
    // every way out, including the early return of a failed ASSERT_TRUE, so other tests keep their
    // formats.
    struct Restore {
        tavro::db::FormatSettings& target;
        const tavro::db::FormatSettings saved;
        ~Restore() { target = saved; }
    } restore{settings, settings};
    // Changed only after Restore has taken its copy, and before displayText() is called.
    settings.decimalSeparator = QLatin1Char(',');
    settings.thousandSeparator = QLatin1Char('.');
    settings.dateSeparator = QLatin1Char('/');
    settings.shortDateFormat = QStringLiteral("dd/mm/yyyy");
    auto q = plant.openItems(100);
    // Moves the cursor to item 1004. If the row is not found the test ends here, since the fields
    // below would belong to another item.
    ASSERT_TRUE(q->locate(QStringLiteral("CODIGO_PRODUTO"), Variant(QStringLiteral("40001"))));
    QStringList shown;
    // The names are in lower case here and in upper case elsewhere, so the field lookup must
    // ignore case.
    for (const char* column : {"quantidade_produzir", "quantidade_produzida", "saldo_producao",
                               "quantidade_expedida", "saldo_expedicao", "data_producao_etiqueta"})
        shown << q->fieldByName(QString::fromUtf8(column)).displayText();
    // Nothing has been produced, so the balance equals the programmed 1.500,000, and zero
    // quantities also show three decimals.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("1.500,000"), QStringLiteral("0,000"), QStringLiteral("1.500,000"),
                                  QStringLiteral("0,000"), QStringLiteral("0,000"), QStringLiteral("10/11/2026")}));
}

} // namespace
