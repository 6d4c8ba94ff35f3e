// Oracle's format models without an engine: the implicit conversions
// between numbers and text, and the date helpers a dialect reads texts with.

#include "platform/db/oracle/OracleFormat.h"
#include "platform/types/DateTime.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

using tavro::db::DateTime;
using namespace tavro::db::oracle;

namespace {

double day(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0)
{
    return DateTime::fromDateTime(y, m, d, hh, mi, ss).days();
}

TEST(OracleNumberText, ImplicitConversionsBothWays)
{
    NlsSettings dot;
    NlsSettings comma;
    comma.decimalSeparator = QLatin1Char(',');
    comma.groupSeparator = QLatin1Char('.');

    EXPECT_EQ(oracleNumberToText(0.5, dot), ".5");
    EXPECT_EQ(oracleNumberToText(-0.5, dot), "-.5");
    EXPECT_EQ(oracleNumberToText(100, dot), "100");
    EXPECT_EQ(oracleNumberToText(1.0 / 3, dot), ".333333333333333");
    EXPECT_EQ(oracleNumberToText(0.00001, dot), ".00001");
    EXPECT_EQ(oracleNumberToText(2.675, comma), "2,675");
    EXPECT_EQ(oracleNumberToText(1e100, dot), "1E+100");

    struct NumberCase {
        const char* text;
        const NlsSettings& nls;
        std::optional<double> expected;
    };
    const std::vector<NumberCase> cases = {
        {" 12 ", dot, 12}, {"-1.5", dot, -1.5}, {"+3", dot, 3}, {"1e3", dot, 1000},
        {"1.5E-2", dot, 0.015}, {".5", dot, 0.5}, {"5.", dot, 5}, {"-.5", dot, -0.5},
        {"1,5", comma, 1.5}, {"1.5", comma, std::nullopt}, {"1,5", dot, std::nullopt},
        {"", dot, std::nullopt}, {"   ", dot, std::nullopt}, {"abc", dot, std::nullopt},
        {"1.2.3", dot, std::nullopt}, {"1e", dot, std::nullopt}, {"--1", dot, std::nullopt},
        {"1 2", dot, std::nullopt}, {".", dot, std::nullopt}, {"1.234,5", comma, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto v = oracleTextToNumber(QString::fromUtf8(c.text), c.nls);
        ASSERT_EQ(v.has_value(), c.expected.has_value());
        if (v) {
            EXPECT_DOUBLE_EQ(*v, *c.expected);
        }
    }
}

// A month before 01/01/0001 lands on a year Oracle has not (nor Qt: year 0):
// no day count at all, refused as out of range rather than computed from an
// invalid date.
TEST(OracleDateText, MonthsBeforeTheFirstYearAreNoDate)
{
    EXPECT_TRUE(std::isnan(addOracleMonths(day(1, 1, 1), -1)));
    EXPECT_TRUE(std::isnan(addOracleMonths(day(1, 1, 31, 12), -12)));
    EXPECT_EQ(addOracleMonths(day(1, 2, 1), -1), day(1, 1, 1));
}

TEST(OracleDateText, PublicHelpersRoundTrip)
{
    const double d = day(2026, 12, 15, 23, 59, 59);
    EXPECT_EQ(oracleDateToText(d, u"DD/MM/YYYY HH24:MI:SS"), "15/12/2026 23:59:59");
    EXPECT_EQ(oracleTextToDate(u"15/12/2026 23:59:59", u"DD/MM/YYYY HH24:MI:SS"), d);
    EXPECT_EQ(oracleTextToDate(u"15/12/2026", u"DD/MM/YYYY HH24:MI:SS"), day(2026, 12, 15));
    EXPECT_FALSE(oracleTextToDate(u"31/02/2026", u"DD/MM/YYYY").has_value());
    EXPECT_FALSE(oracleTextToDate(u"15/12/2026 junk", u"DD/MM/YYYY").has_value());
    EXPECT_EQ(oracleDateToText(d, u"not a model"), "");
    // Before the epoch the time of day still runs forward from midnight.
    EXPECT_EQ(oracleDateToText(-1.25, u"DD/MM/YYYY HH24:MI"), "29/12/1899 06:00");
    EXPECT_EQ(oracleTextToDate(u"29/12/1899 06:00", u"DD/MM/YYYY HH24:MI"), -1.25);
}

} // namespace
