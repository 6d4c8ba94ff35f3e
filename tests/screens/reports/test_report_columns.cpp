// Where the figures print: every number of a list (values, totals, product
// codes) right-aligned at the right edge of a column whose heading ends
// there too, with the same headings on every page.

#include "ListFixtures.h"

#include <QRegularExpression>

#include <set>

using namespace reports_test;

namespace {

const Kind kKinds[] = {Kind::Entrada, Kind::Producao, Kind::Reprocesso, Kind::Reimpressao};

long key(double mm)
{
    return std::lround(mm * 1000);
}

TEST(ReportColumns, NumbersSitRightAlignedUnderTheirHeadings)
{
    reporttest::BrazilianFormats formats;
    PlantFixture plant;
    richRows(plant);
    ScreenTexts screen;
    screen.analitico = true;
    const QRegularExpression number(QStringLiteral("^-?[0-9.]+(,[0-9]+)?$"));
    for (const Kind kind : kKinds) {
        SCOPED_TRACE(nameOf(kind));
        auto query = openList(plant, kind, {.local = 1, .formato = QStringLiteral("A")});
        auto report = createReport(kind, query.get(), screen.providers());
        const PageModel model = tavro::report::ReportEngine(*report).generate();
        // The right edges of the first page's right-aligned headings.
        std::set<long> expected;

        for (int i = 0; i < model.pageCount(); ++i) {
            const Page page = model.page(i);
            // The first headings' line and the page footer's top bound the body.
            std::set<long> headingLines;
            double footerTop = page.size.height();
            for (const DrawCommand& c : page.commands) {
                if (c.kind == DrawCommand::Kind::Text && c.text == QStringLiteral("Produto"))
                    headingLines.insert(key(c.rect.top()));
                if (c.kind == DrawCommand::Kind::Text && c.text.startsWith(QStringLiteral("Tavro - ")))
                    footerTop = c.rect.top();
            }
            ASSERT_FALSE(headingLines.empty()) << "page " << page.number;
            const double headingsTop = *headingLines.begin() / 1000.0;
            std::set<long> headings;
            for (const DrawCommand& c : page.commands) {
                if (c.kind == DrawCommand::Kind::Text && headingLines.count(key(c.rect.top()))
                    && (c.alignment & Qt::AlignRight))
                    headings.insert(key(c.rect.right()));
            }
            if (expected.empty()) {
                // A list has a number column besides the product code.
                ASSERT_GE(headings.size(), 2u);
                expected = headings;
            }
            EXPECT_EQ(headings, expected) << "page " << page.number;
            int numbers = 0;
            for (const DrawCommand& c : page.commands) {
                if (c.kind != DrawCommand::Kind::Text || c.rect.top() <= headingsTop || c.rect.top() >= footerTop
                    || !number.match(c.text).hasMatch())
                    continue;
                ++numbers;
                EXPECT_TRUE(c.alignment & Qt::AlignRight) << c.text.toStdString();
                EXPECT_TRUE(expected.count(key(c.rect.right()))) << c.text.toStdString() << " ends at " << c.rect.right();
                EXPECT_FALSE(c.clip) << c.text.toStdString() << " is wider than its column";
            }
            EXPECT_GT(numbers, 0) << "page " << page.number;
        }
    }
}

} // namespace
