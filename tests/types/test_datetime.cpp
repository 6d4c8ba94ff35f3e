/*
 * Checks DateTime, a point in time held as a fractional count of days in which 0.0 is midnight on
 * 30 December 1899. A parameterized suite takes each table row both ways, from calendar fields to
 * the count and from the count back to fields. Single tests then cover the places where count and
 * calendar are easy to mix up: negative counts, rounding to milliseconds, and fields that name no
 * real date or time. Comparisons of whole DateTime values rely on its equality operator, and
 * failures print through PrintTo.
 */
#include "platform/types/DateTime.h"
#include "platform/types/Errors.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

namespace tavro::db {
// Sits in DateTime's own namespace because GoogleTest finds PrintTo by argument-dependent lookup.
// The raw count is printed beside the calendar text, so two values that show the same fields but
// differ in their counts can be told apart.
static void PrintTo(DateTime value, std::ostream* os)
{
    *os << value.toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString()
        << " (" << value.days() << ")";
}
} // namespace tavro::db

namespace {

using tavro::db::ConversionError;
using tavro::db::DateTime;

struct RoundTrip {
    // Becomes the last part of the test name, so it must be unique in the table and hold no spaces
    // or punctuation.
    const char* name;
    int year, month, day, hour, minute, second, msec;
    double days;
};

class DateTimeRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// Fields to day count and back, with the day count the suite stores.
TEST_P(DateTimeRoundTrip, FieldsAndDayCountAgree)
{
    const RoundTrip& c = GetParam();
    const DateTime dt = DateTime::fromDateTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.msec);
    // The tolerance of 1e-9 days is about 86 microseconds, far below the 1.16e-8 days of one
    // millisecond, so a result that is one millisecond off still fails.
    EXPECT_NEAR(dt.days(), c.days, 1e-9);
    EXPECT_EQ(dt.date(), QDate(c.year, c.month, c.day));
    EXPECT_EQ(dt.time(), QTime(c.hour, c.minute, c.second, c.msec));

    // Starts again from the stored count instead of reusing dt, so an error in fromDateTime cannot
    // cancel out one in the reading of fields.
    const DateTime back(c.days);
    EXPECT_EQ(back.date(), QDate(c.year, c.month, c.day));
    EXPECT_EQ(back.time(), QTime(c.hour, c.minute, c.second, c.msec));
    EXPECT_EQ(back.datePart().date(), QDate(c.year, c.month, c.day));
    EXPECT_EQ(back.datePart().time(), QTime(0, 0));
    EXPECT_EQ(back.hasTime(), c.hour || c.minute || c.second || c.msec);
}

// The fraction is the elapsed part of the day: 06:00 is 0.25, and 23:59:59 is 86399/86400. For a
// negative count the whole part names the day and the fraction is added as time, so -1.25 is 06:00
// on 29 December 1899, not 18:00 on the 28th.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeRoundTrip,
    ::testing::Values(
        RoundTrip{"Epoch", 1899, 12, 30, 0, 0, 0, 0, 0.0},
        RoundTrip{"DateOnly", 2026, 3, 15, 0, 0, 0, 0, 46096.0},
        RoundTrip{"Noon", 2026, 3, 15, 12, 0, 0, 0, 46096.5},
        RoundTrip{"LastSecondOfDay", 2026, 3, 15, 23, 59, 59, 0, 46096.0 + 86399.0 / 86400.0},
        RoundTrip{"LeapDay", 2024, 2, 29, 6, 0, 0, 0, 45351.25},
        RoundTrip{"DayBeforeEpoch", 1899, 12, 29, 0, 0, 0, 0, -1.0},
        // Negative counts: the fraction still runs forward from midnight.
        RoundTrip{"NegativeWithTime", 1899, 12, 29, 6, 0, 0, 0, -1.25},
        RoundTrip{"FarPast", 1800, 1, 1, 18, 0, 0, 0, -36522.75},
        RoundTrip{"Milliseconds", 2000, 1, 1, 0, 0, 0, 1, 36526.0 + 1.0 / 86400000.0}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return std::string(info.param.name); });

TEST(DateTime, DatePartKeepsTheDayOfNegativeCounts)
{
    // Dropping the fraction goes toward zero here. Taking the floor would turn -1.25 into -2.0, a
    // day too early, and -0.5 into -1.0, although -0.5 is noon on day zero.
    EXPECT_EQ(DateTime(-1.25).datePart(), DateTime(-1.0));
    EXPECT_EQ(DateTime(-0.5).datePart(), DateTime(0.0));
    EXPECT_EQ(DateTime(46096.99).datePart(), DateTime(46096.0));
    EXPECT_FALSE(DateTime(-1.0).hasTime());
    EXPECT_TRUE(DateTime(-0.5).hasTime());
}

// A time that rounds up to the next millisecond past 23:59:59.999 is the
// next midnight: the date moves on and no 24:00 time appears.
TEST(DateTime, MillisecondRoundingCarriesIntoTheNextDay)
{
    // Near 46096 a double resolves less than a microsecond of a day, so the 0.4 milliseconds
    // missing to midnight survive in the count.
    const double almostMidnight = 46096.0 + (86399999.6 / 86400000.0); // 23:59:59.9996
    const DateTime dt(almostMidnight);
    EXPECT_EQ(dt.date(), QDate(2026, 3, 16));
    EXPECT_EQ(dt.time(), QTime(0, 0));
    // The raw count still has a fraction, so hasTime and datePart must work from the rounded value
    // to agree with date() and time().
    EXPECT_FALSE(dt.hasTime());
    EXPECT_EQ(dt.datePart(), DateTime(46097.0));
    EXPECT_EQ(dt.toQDateTime(), QDateTime(QDate(2026, 3, 16), QTime(0, 0)));

    const DateTime justBefore(46096.0 + (86399999.4 / 86400000.0)); // 23:59:59.9994
    EXPECT_EQ(justBefore.date(), QDate(2026, 3, 15));
    EXPECT_EQ(justBefore.time(), QTime(23, 59, 59, 999));

    // Before the epoch the count still rounds to the nearest millisecond:
    // just short of -2.0 is the midnight that -2.0 stands for.
    const DateTime negative(-1.0 - (86399999.6 / 86400000.0));
    // Splitting before rounding would read day -1 at 23:59:59.9996 and carry forward to 30
    // December. Rounding the count itself reaches -2.0, which is 28 December.
    EXPECT_EQ(negative.date(), QDate(1899, 12, 28));
    EXPECT_EQ(negative.time(), QTime(0, 0));
    EXPECT_EQ(negative.datePart(), DateTime(-2.0));
}

TEST(DateTime, QtConversions)
{
    const QDateTime q(QDate(2024, 2, 29), QTime(13, 45, 30, 250));
    const DateTime dt = DateTime::fromQDateTime(q);
    EXPECT_EQ(dt.toQDateTime(), q);
    EXPECT_EQ(DateTime::fromQDate(QDate(2024, 2, 29)), DateTime::fromDate(2024, 2, 29));
    // A time without a date falls on day zero, so 18:00 is simply 18/24.
    EXPECT_EQ(DateTime::fromTime(18, 0, 0), DateTime(0.75));
}

// Values out of range are refused instead of being carried over: 29 February 2023 does not become
// 1 March, and hour 24 does not become the next midnight. A null QDate is refused in the same way.
TEST(DateTime, NonexistentDatesAndTimesAreRefused)
{
    EXPECT_THROW(DateTime::fromDate(2023, 2, 29), ConversionError);
    EXPECT_THROW(DateTime::fromDate(2026, 13, 1), ConversionError);
    EXPECT_THROW(DateTime::fromDateTime(2026, 1, 1, 24, 0, 0), ConversionError);
    EXPECT_THROW(DateTime::fromTime(12, 60, 0), ConversionError);
    EXPECT_THROW(DateTime::fromQDate(QDate()), ConversionError);
}

TEST(DateTime, OrdersByDayCount)
{
    // The first pair lies on both sides of the epoch, -1 against 0; the second differs only in the
    // fraction.
    EXPECT_LT(DateTime::fromDate(1899, 12, 29), DateTime::fromDate(1899, 12, 30));
    EXPECT_LT(DateTime::fromDateTime(2026, 3, 15, 8, 0, 0), DateTime::fromDateTime(2026, 3, 15, 9, 0, 0));
}

} // namespace
