// Every total line of the four lists checked against the rows of the list
// it prints: family totals (entry and production), grey date totals
// ("Analítico") and the summary, each a sum over its own rows, and the
// average the band's weight over its quantity held to four decimals.

#include "ListFixtures.h"

#include <cmath>

using namespace reports_test;

namespace {

// One cell of a total line. The column name is both the field read from the query and the key for
// sumOf(). With neither flag set, the cell is a plain sum.
struct Figure {
    const char* column;
    const char* format;
    bool average = false;  // weight over quantity
    bool weighted = false; // the weight-weighted average of a unit price
};

// What the totals of one list consist of. The figures stand in printing order, because
// Band::line() writes them from first to last.
struct ListTotals {
    Kind kind;
    bool families;
    // Also the text by which printedTotals() recognises the summary line, so it must match the
    // printed caption exactly.
    const char* summaryCaption;
    std::vector<Figure> figures;
};

// The part after the semicolon formats negative values, here with a leading minus. The separators
// come from the global FormatSettings.
const char* const kCount = "#,0;-#,0";
const char* const kWeight = "#,0.000;-#,0.000";
const char* const kMoney = "#,0.00;-#,0.00";

// A list with an average or weighted figure must also name PESO, and for the average QUANTIDADE,
// since those are worked out from the sums of the same band.
const ListTotals kLists[] = {
    {Kind::Entrada, true, "Total Geral",
     {{"QUANTIDADE", kCount}, {"PESO", kWeight}, {"VALOR_UNITARIO", kMoney, false, true}, {"MEDIA", kWeight, true},
      {"TARA_GANCHEIRA", kWeight}, {"TARA_CARRETILHA", kWeight}, {"TARA_BALANCIM", kWeight},
      {"TARA_GANCHEIRA_PRODUTO", kWeight}, {"TARA_CARRETILHA_PRODUTO", kWeight}}},
    {Kind::Producao, true, "Total Geral",
     {{"QUANTIDADE", kCount}, {"QUANTIDADE_PECA", kCount}, {"PESO", kWeight}, {"MEDIA", kWeight, true},
      {"VALOR_TOTAL_ITEM", kMoney}}},
    {Kind::Reprocesso, false, "Total", {{"QUANTIDADE", kCount}, {"PESO", kWeight}, {"QUANTIDADE_PECA", kCount}}},
    {Kind::Reimpressao, false, "Total", {{"QUANTIDADE", kCount}, {"PESO", kWeight}, {"QUANTIDADE_PECA", kCount}}},
};

// Running sums of one band.
class Band {
public:
    explicit Band(const ListTotals& list) : m_list(list), m_sums(list.figures.size(), 0.0) {}

    // Adds the current record without moving the cursor, so one row can go into several bands. A
    // weighted price is stored as price x weight: 2.5 x 306.7 + 7 x 98 = 1452.75, which line()
    // divides by 404.7 to get 3.59.
    void add(Query& q)
    {
        const double peso = q.fieldByName(QStringLiteral("PESO")).asFloat();
        for (size_t i = 0; i < m_list.figures.size(); ++i) {
            const Figure& f = m_list.figures[i];
            const double value = f.average ? 0.0 : q.fieldByName(QString::fromLatin1(f.column)).asFloat();
            m_sums[i] += f.weighted ? value * peso : value;
        }
    }

    // Yields 0 for a column the list does not name, so a misspelt name shows up as a wrong figure
    // and not as an error.
    double sumOf(const char* column) const
    {
        for (size_t i = 0; i < m_list.figures.size(); ++i) {
            if (qstrcmp(m_list.figures[i].column, column) == 0)
                return m_sums[i];
        }
        return 0.0;
    }

    // An empty caption adds no cell at all, which is how the date totals print.
    QString line(const QString& caption) const
    {
        const auto& fs = tavro::db::FormatSettings::global();
        QStringList texts;
        if (!caption.isEmpty())
            texts << caption;
        for (size_t i = 0; i < m_list.figures.size(); ++i) {
            const Figure& f = m_list.figures[i];
            double value = m_sums[i];
            // Rounding comes before formatting: 306.7 / 3 becomes 102.2333 and prints as 102,233.
            // A weighted price over zero weight counts as 0.
            if (f.average)
                value = std::round(sumOf("PESO") / sumOf("QUANTIDADE") * 10000.0) / 10000.0;
            else if (f.weighted)
                value = sumOf("PESO") != 0.0 ? value / sumOf("PESO") : 0.0;
            texts << fs.formatFloat(QString::fromLatin1(f.format), value);
        }
        return texts.join(QStringLiteral(" | "));
    }

private:
    // Only a reference is kept, so the ListTotals must outlive the band; the entries of kLists do.
    const ListTotals& m_list;
    std::vector<double> m_sums;
};

// The total lines the rows call for, in printing order; date totals marked.
QStringList expectedTotals(Query& q, const ListTotals& list, bool analitico)
{
    const QString familyCaption = QString::fromUtf8("Total Família");
    QStringList out;
    // An empty optional means no open band. Band holds a reference and cannot be assigned, so a
    // fresh one is started with reset() and emplace().
    std::optional<Band> date;
    std::optional<Band> family;
    Band all(list);
    QString lastDate;
    QString lastFamily;
    auto closeFamily = [&] {
        if (family)
            out << family->line(familyCaption);
        family.reset();
    };
    // Closes the family first, because its total prints above that of the date. The band also ends
    // in the synthetic form, only without a line.
    auto closeDate = [&] {
        closeFamily();
        if (date && analitico)
            out << QStringLiteral("[grey] ") + date->line({});
        date.reset();
    };
    // The report has already run over this query, so it is rewound first.
    for (q.first(); !q.eof(); q.next()) {
        const QString d = text(q.fieldByName(QStringLiteral("DATA")).value());
        // A new location closes the family too.
        const QString f = list.families ? text(q.fieldByName(QStringLiteral("ID_LOCAL_PRODUCAO")).value()) + '/'
                + text(q.fieldByName(QStringLiteral("CODIGO_FAMILIA")).value())
                                        : QString();
        // A new date closes the family even if its key is unchanged, as when TRASEIRO ends one day
        // and starts the next.
        if (date && d != lastDate)
            closeDate();
        else if (family && f != lastFamily)
            closeFamily();
        if (!date)
            date.emplace(list);
        if (list.families && !family)
            family.emplace(list);
        lastDate = d;
        lastFamily = f;
        date->add(q);
        if (family)
            family->add(q);
        // The grand total is summed from the rows themselves and not from the closed bands, so an
        // error in a band cannot carry over into it.
        all.add(q);
    }
    // No further row follows to trigger the closing of the last bands.
    closeDate();
    out << all.line(QString::fromLatin1(list.summaryCaption));
    return out;
}

QStringList printedTotals(const PageModel& model, const ListTotals& list)
{
    QStringList out;
    for (const PrintedLine& l : printedLines(model)) {
        // Date headings and date totals are both grey; only the heading starts with "Data: | ".
        if (l.shaded && !l.text.startsWith(QStringLiteral("Data: | ")))
            out << QStringLiteral("[grey] ") + l.text;
        else if (l.text.startsWith(QString::fromUtf8("Total Família | "))
                 || l.text.startsWith(QString::fromLatin1(list.summaryCaption) + QStringLiteral(" | ")))
            out << l.text;
    }
    return out;
}

// Runs 20 combinations: four lists, with and without dates, with and without a location, plus the
// per-weighing form of the entry list.
TEST(ReportTotals, EveryTotalLineIsTheSumOfItsRows)
{
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    richRows(plant);
    ScreenTexts screen;
    for (const ListTotals& list : kLists) {
        for (bool analitico : {false, true}) {
            for (int local : {0, 1}) {
                for (bool perWeighing : {false, true}) {
                    if (perWeighing && list.kind != Kind::Entrada)
                        continue;
                    SCOPED_TRACE(testing::Message() << nameOf(list.kind) << " analitico=" << analitico
                                                    << " local=" << local << " perWeighing=" << perWeighing);
                    screen.analitico = analitico;
                    const Filters f{.local = local, .formato = analitico ? QStringLiteral("A") : QStringLiteral("S")};
                    auto query = openList(plant, list.kind, f, perWeighing);
                    // expectedTotals() writes a summary line even without rows, while an empty
                    // list can print a blank page, so the comparison needs at least one row.
                    ASSERT_FALSE(query->eof());
                    auto report = createReport(list.kind, query.get(), screen.providers());
                    const PageModel model = tavro::report::ReportEngine(*report).generate();
                    // Moves the query's cursor, which no longer affects the finished page model.
                    const QStringList expected = expectedTotals(*query, list, analitico);
                    EXPECT_EQ(printedTotals(model, list), expected);
                }
            }
        }
    }
}

} // namespace
