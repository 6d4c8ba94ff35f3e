/*
 * Checks FormatSettings, which turns numbers, dates and times into text and back under a given set
 * of separators and patterns. The settings come from a QLocale or are filled in by hand through
 * the brazil and english helpers, so the results do not hang on the locale of the machine. Number
 * patterns run through a parameterized table, while the reading side is tested with accepted and
 * refused texts. Refusals are compared by their full message, which conversionMessage takes from
 * the ConversionError. The last test covers roundToScaled, a free function that rounds to a scaled
 * integer.
 */
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using tavro::db::ConversionError;
using tavro::db::DateTime;
using tavro::db::FormatSettings;

// Gives UTF-8 in a std::string, so results compare with the narrow literals in the tables,
// including the accented Portuguese messages.
std::string s(const QString& text)
{
    return text.toStdString();
}

FormatSettings brazil()
{
    return FormatSettings::fromLocale(QLocale(QLocale::Portuguese, QLocale::Brazil));
}

// Only three fields are set; the others keep the defaults of FormatSettings. The date tests below
// therefore rely on a slash as the default date separator.
FormatSettings english()
{
    FormatSettings fs;
    fs.decimalSeparator = QLatin1Char('.');
    fs.thousandSeparator = QLatin1Char(',');
    fs.shortDateFormat = QStringLiteral("m/d/yyyy");
    return fs;
}

// The message of the ConversionError that `call` throws, or "" if none.
template <typename Call>
std::string conversionMessage(Call call)
{
    // Other exception types pass through and fail the test. When nothing is thrown the empty
    // string matches none of the expected messages, so a missing refusal fails too.
    try {
        call();
    } catch (const ConversionError& e) {
        return s(e.message());
    }
    return {};
}

TEST(FormatSettingsLocale, BrazilianLocale)
{
    const FormatSettings fs = brazil();
    EXPECT_EQ(fs.decimalSeparator, QLatin1Char(','));
    EXPECT_EQ(fs.thousandSeparator, QLatin1Char('.'));
    EXPECT_EQ(fs.dateSeparator, QLatin1Char('/'));
    EXPECT_EQ(fs.timeSeparator, QLatin1Char(':'));
    // Months are written mm and minutes nn, which keeps the two apart within one pattern language.
    EXPECT_EQ(s(fs.shortDateFormat), "dd/mm/yyyy");
    EXPECT_EQ(s(fs.longTimeFormat), "hh:nn:ss");
}

TEST(FormatSettingsLocale, SeparatorsAndDateFormatFollowTheLocale)
{
    // The German date uses dots, yet the stored pattern has slashes; the dot is kept only in
    // dateSeparator and put in when formatting. Changing the separator thus needs no change to the
    // pattern.
    const FormatSettings de = FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(de.dateSeparator, QLatin1Char('.'));
    EXPECT_EQ(s(de.shortDateFormat), "dd/mm/yy"); // "/" stands for the separator
    EXPECT_EQ(s(de.formatDate(DateTime::fromDate(2026, 3, 5))), "05.03.26");

    const FormatSettings us = FormatSettings::fromLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(us.decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(us.thousandSeparator, QLatin1Char(','));
    EXPECT_EQ(s(us.shortDateFormat), "m/d/yy");

    // A space-like group separator is the locale's own and stays.
    const QLocale fr(QLocale::French, QLocale::France);
    const FormatSettings frs = FormatSettings::fromLocale(fr);
    // Compared with what QLocale reports instead of a fixed character, so the test holds whichever
    // kind of space the locale data uses.
    EXPECT_EQ(frs.thousandSeparator, fr.groupSeparator().at(0));
    const QString g = fr.groupSeparator();
    EXPECT_EQ(frs.formatFloat(u"#,0", 1234567), QLatin1String("1") + g + QLatin1String("234") + g + QLatin1String("567"));

    // The C locale names the month in its short date: dates stay numeric.
    const FormatSettings c = FormatSettings::fromLocale(QLocale::c());
    EXPECT_EQ(c.dateSeparator, QLatin1Char('/'));
    // With no numeric short date to take over, the pattern falls back to day, month, four-digit
    // year.
    EXPECT_EQ(s(c.formatDate(DateTime::fromDate(2026, 3, 5))), "05/03/2026");
}

struct FloatCase {
    // Up to three sections separated by semicolons: positive, negative, zero. A negative section
    // writes its own sign, so "(0.00)" shows -3.5 as "(3,50)"; if it is empty or absent, the first
    // section is used with a minus in front of the whole text, literals included, as in
    // "-Total:1.234.567".
    const char* pattern;
    double value;
    const char* expected;
};

// Found by argument-dependent lookup; without it GoogleTest would dump the raw bytes of the
// struct, pointers and all.
void PrintTo(const FloatCase& c, std::ostream* os)
{
    *os << '"' << c.pattern << "\" " << c.value;
}

// The instantiation below passes no name generator, so its tests are numbered by position; a row
// put in the middle renumbers those after it.
class FormatFloatBrazil : public ::testing::TestWithParam<FloatCase> {};

TEST_P(FormatFloatBrazil, Formats)
{
    const FloatCase& c = GetParam();
    // In the pattern the point and the comma are fixed marks for the decimal place and for
    // grouping. The characters written come from the settings, so here they appear swapped.
    EXPECT_EQ(s(brazil().formatFloat(QString::fromUtf8(c.pattern), c.value)), c.expected);
}

// Rounding works on the decimal form: 2.675 is stored slightly below that value, yet gives "2,68".
// The sign and section follow the rounded result, so -0.004 at two places counts as zero. Digits
// beyond the placeholders go in at the first one, which is why 12345 under "00-00" gives "123-45".
// In scientific patterns the integer placeholders set how many digits stand before the point:
// "00.00E+00" turns 1234.5 into 12.345 times 10^2 and rounds to "12,35E+02".
INSTANTIATE_TEST_SUITE_P(
    Patterns, FormatFloatBrazil,
    ::testing::Values(
        // Grid footers and reports.
        FloatCase{"#,0.000;-#,0.000", 1234.5, "1.234,500"},
        FloatCase{"#,0.000;-#,0.000", -1234.5, "-1.234,500"},
        FloatCase{"#,0.000;-#,0.000", 0, "0,000"},
        FloatCase{"#,0.000;-#,0.000", -0.0004, "0,000"}, // rounds to zero: no sign
        FloatCase{"#,0.000;-#,0.000", 1234567.8915, "1.234.567,892"},
        FloatCase{"#,0.000", 0, "0,000"},
        FloatCase{"#,0.000", -0.4, "-0,400"},
        FloatCase{"##,###,##0.000", 1234567.891, "1.234.567,891"},
        FloatCase{"##,###,##0.000", 0, "0,000"},
        FloatCase{"##,###,##0.000", 0.5, "0,500"},
        FloatCase{"##,###,##0.000", -1234.5, "-1.234,500"},
        FloatCase{"##,###,##0.000", 123456789.5, "123.456.789,500"},   // more digits than placeholders
        FloatCase{"##,###,##0.000", 98765432109.1, "98.765.432.109,100"},
        FloatCase{"##,###,##0.0", 2.25, "2,3"},
        FloatCase{"##,###,##0.0", 1000000, "1.000.000,0"},
        FloatCase{"##,###,##0", 1234567.5, "1.234.568"},
        FloatCase{"##,###,##0", 999.5, "1.000"},
        FloatCase{"Total:,0", 1234567, "Total:1.234.567"},
        FloatCase{"Total:,0", -1234567, "-Total:1.234.567"},
        FloatCase{"Total:,0", 0, "Total:0"},
        // Halves go away from zero on the decimal form of the value.
        FloatCase{"0", 0.5, "1"},
        FloatCase{"0", 1.5, "2"},
        FloatCase{"0", 2.5, "3"},
        FloatCase{"0", -0.5, "-1"},
        FloatCase{"0", -0.4, "0"},
        FloatCase{"0", 12345678, "12345678"},
        FloatCase{"0.00", 2.675, "2,68"},
        FloatCase{"0.00", -2.675, "-2,68"},
        FloatCase{"0.00", 0.125, "0,13"},
        FloatCase{"0.00", 1.005, "1,01"},
        FloatCase{"0.00", 0.1 + 0.2, "0,30"},
        FloatCase{"09", 5, "59"},            // the 9 is a literal
        FloatCase{"09", 12, "129"},
        FloatCase{"09", 0, "09"},
        // Optional digits.
        FloatCase{"#", 0, ""},
        FloatCase{"#.##", 0.5, ",5"},
        FloatCase{"#.##", 5, "5"},
        FloatCase{"0.0#", 1.5, "1,5"},
        FloatCase{"0.0#", 1.257, "1,26"},
        FloatCase{"#,00000", 5, "00.005"},
        FloatCase{"00-00", 12345, "123-45"},
        // Sections.
        FloatCase{"0.00;(0.00);'zero'", 0, "zero"},
        FloatCase{"0.00;(0.00);'zero'", 0.004, "zero"},
        FloatCase{"0.00;(0.00);'zero'", -0.004, "zero"},
        FloatCase{"0.00;(0.00);'zero'", -3.5, "(3,50)"},
        FloatCase{"0.00;(0.00);'zero'", 3.5, "3,50"},
        FloatCase{"0.00;;'zero'", -3.5, "-3,50"},    // empty negative section
        FloatCase{"0.00;(0.00)", -0.001, "0,00"},
        // Literals and scientific notation.
        FloatCase{"0' kg'", 5, "5 kg"},
        FloatCase{"\"R$ \"#,0.00", 1234.5, "R$ 1.234,50"},
        FloatCase{"0.00E+00", 1234.5, "1,23E+03"},
        FloatCase{"0.00E+00", 0.000123, "1,23E-04"},
        FloatCase{"0.00E+00", -1234.5, "-1,23E+03"},
        FloatCase{"0.00E+00", 0, "0,00E+00"},
        FloatCase{"0.0e-0", 1234.5, "1,2e3"},
        FloatCase{"00.00E+00", 1234.5, "12,35E+02"},
        // No placeholders, no pattern.
        FloatCase{"abc", 5, "abc"},
        FloatCase{"", 1234.5, "1234,5"},
        FloatCase{"", -0.25, "-0,25"}));

TEST(FormatFloat, SeparatorsFollowTheSettings)
{
    const FormatSettings en = english();
    EXPECT_EQ(s(en.formatFloat(u"#,0.000;-#,0.000", -1234.5)), "-1,234.500");
    EXPECT_EQ(s(en.formatFloat(u"##,###,##0.000", 1234567.891)), "1,234,567.891");
    EXPECT_EQ(s(en.formatFloat(u"Total:,0", 1234567)), "Total:1,234,567");
    EXPECT_EQ(s(en.formatFloat(u"0.00", 2.675)), "2.68");

    FormatSettings spaced = brazil();
    // U+202F is the narrow no-break space, a separator outside ASCII.
    spaced.thousandSeparator = QChar(0x202F);
    EXPECT_EQ(spaced.formatFloat(u"#,0.00", 1234567.5), QStringView(u"1\u202F234\u202F567,50").toString());
    FormatSettings ungrouped = brazil();
    // A null character switches grouping off, even though the pattern asks for it.
    ungrouped.thousandSeparator = QChar();
    EXPECT_EQ(s(ungrouped.formatFloat(u"#,0.00", 1234567.5)), "1234567,50");
}

// These values bypass the pattern: the two decimals asked for have no effect, and only infinity
// carries a sign.
TEST(FormatFloat, NotANumberAndInfinity)
{
    const FormatSettings fs = brazil();
    EXPECT_EQ(s(fs.formatFloat(u"0.00", std::numeric_limits<double>::quiet_NaN())), "NAN");
    EXPECT_EQ(s(fs.formatFloat(u"0.00", std::numeric_limits<double>::infinity())), "INF");
    EXPECT_EQ(s(fs.formatFloat(u"0.00", -std::numeric_limits<double>::infinity())), "-INF");
    EXPECT_EQ(s(fs.floatToStr(std::numeric_limits<double>::quiet_NaN())), "NAN");
}

TEST(FloatToStr, GeneralFormat)
{
    const FormatSettings fs = brazil();
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {0, "0"},
        {-0.0, "0"},
        {100, "100"},
        {1234.5, "1234,5"},
        {-0.5, "-0,5"},
        {0.1 + 0.2, "0,3"},
        {1.0 / 3.0, "0,333333333333333"},
        {2.0 / 3.0, "0,666666666666667"},
        {1234567.891, "1234567,891"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {1e20, "1E20"},
        {1234567890123456789.0, "1,23456789012346E18"},
        {0.0001, "0,0001"},
        {0.00001, "1E-5"},
        {1.5e-7, "1,5E-7"},
        {-1e-10, "-1E-10"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(s(fs.floatToStr(c.value)), c.expected) << c.value;
    EXPECT_EQ(s(english().floatToStr(1.5e-7)), "1.5E-7");
}

// Blanks around the number are allowed, blanks inside are not. Group separators are refused, so
// "1.234,5" fails although formatFloat can write it, and "NAN" and "INF" are not read back either.
// Too small a number becomes zero, whereas too large a one is an error.
TEST(StrToFloat, ReadsTheDecimalSeparatorOnly)
{
    const FormatSettings fs = brazil();
    const struct {
        const char* text;
        double value;
    } good[] = {
        {"12,5", 12.5},
        {" -3 ", -3},
        {"+1,5E3", 1500},
        {"2,5e-1", 0.25},
        {",5", 0.5},
        {"7,", 7},
        {"1e-400", 0},
    };
    for (const auto& c : good) {
        EXPECT_DOUBLE_EQ(fs.strToFloat(QString::fromUtf8(c.text)), c.value) << c.text;
        // Starts at a value no row expects, so a call that returns true without storing a result
        // is noticed.
        double v = -1;
        EXPECT_TRUE(fs.tryStrToFloat(QString::fromUtf8(c.text), v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
    for (const char* bad : {"abc", "", "   ", "1.234,5", "12.5", "1,2,3", "1E", "-", ",", "1e400", "12 5", "NAN", "INF", "0x10"}) {
        // On failure the output argument must keep what the caller put there.
        double v = 42;
        EXPECT_FALSE(fs.tryStrToFloat(QString::fromUtf8(bad), v)) << bad;
        EXPECT_EQ(v, 42) << bad;
        // The message quotes the text as it was given, blanks included, so the row of three spaces
        // expects three spaces between the quotes.
        EXPECT_EQ(conversionMessage([&] { fs.strToFloat(QString::fromUtf8(bad)); }),
                  std::string("'") + bad + "' não é um valor numérico válido");
    }
    EXPECT_DOUBLE_EQ(english().strToFloat(u"12.5"), 12.5);
    EXPECT_THROW(english().strToFloat(u"12,5"), ConversionError);
}

// Both ends of the 64-bit range are read exactly, and one step beyond either end is refused
// instead of wrapping around. Exponents and group separators are refused even where the value
// would be whole, as in "1e3" and "1.000".
TEST(StrToInt, DigitsAndSignOnly)
{
    const FormatSettings fs = brazil();
    EXPECT_EQ(fs.strToInt(u"42"), 42);
    EXPECT_EQ(fs.strToInt(u" -7 "), -7);
    EXPECT_EQ(fs.strToInt(u"+0"), 0);
    EXPECT_EQ(fs.strToInt(u"9223372036854775807"), std::numeric_limits<qint64>::max());
    EXPECT_EQ(fs.strToInt(u"-9223372036854775808"), std::numeric_limits<qint64>::min());
    EXPECT_EQ(conversionMessage([&] { fs.strToInt(u"12,5"); }), "'12,5' não é um valor inteiro válido");
    for (const char* bad : {"", "+", "-", "1e3", "1.000", "9223372036854775808", "-9223372036854775809", "12a"})
        EXPECT_EQ(conversionMessage([&] { fs.strToInt(QString::fromUtf8(bad)); }),
                  std::string("'") + bad + "' não é um valor inteiro válido");
}

TEST(StrToDate, FollowsTheShortDateFormat)
{
    const FormatSettings fs = brazil();
    EXPECT_EQ(fs.strToDate(u"15/03/2026"), DateTime::fromDate(2026, 3, 15));
    // Days and months may have one digit although the pattern says dd and mm, and the Brazilian
    // order makes this 1 February.
    EXPECT_EQ(fs.strToDate(u" 1/2/2026 "), DateTime::fromDate(2026, 2, 1));
    EXPECT_EQ(fs.strToDate(u"29/02/2024"), DateTime::fromDate(2024, 2, 29));
    EXPECT_EQ(fs.strToDate(u"30/12/1899"), DateTime(0.0));
    // Two-digit years: 26 is 2026 for any current year from 1977 to 2075.
    EXPECT_EQ(fs.strToDate(u"15/03/26"), DateTime::fromDate(2026, 3, 15));

    EXPECT_EQ(english().strToDate(u"3/15/2026"), DateTime::fromDate(2026, 3, 15));
    FormatSettings iso = brazil();
    // The slash in the pattern stands for the separator set on the next line, so the same pattern
    // reads and writes dates with hyphens.
    iso.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    iso.dateSeparator = QLatin1Char('-');
    EXPECT_EQ(iso.strToDate(u"2026-03-15"), DateTime::fromDate(2026, 3, 15));
    EXPECT_EQ(s(iso.formatDate(DateTime::fromDate(2026, 3, 15))), "2026-03-15");

    EXPECT_EQ(conversionMessage([&] { fs.strToDate(u"32/13/2026"); }), "'32/13/2026' não é uma data válida");
    // The pattern must cover the whole text: a time or a fourth part after the date is refused, as
    // is a foreign separator. Day zero and year zero are refused as dates that do not exist, with
    // the same message as a malformed text.
    for (const char* bad : {"29/02/2023", "15-03-2026", "15/03/2026 10:00", "abc", "", "15/03/2026/1", "00/01/2026", "15/03/0000"})
        EXPECT_EQ(conversionMessage([&] { fs.strToDate(QString::fromUtf8(bad)); }),
                  std::string("'") + bad + "' não é uma data válida");
}

// The window runs from 50 years before the current year to 49 after it, so each two-digit year
// fits exactly once. For 2026 it covers 1976 to 2075: 76 gives 1976 and 75 gives 2075. The current
// year is an argument here, which keeps the test independent of the clock.
TEST(StrToDate, TwoDigitYearWindow)
{
    const FormatSettings fs = brazil();
    EXPECT_EQ(fs.expandTwoDigitYear(26, 2026), 2026);
    EXPECT_EQ(fs.expandTwoDigitYear(76, 2026), 1976);
    EXPECT_EQ(fs.expandTwoDigitYear(75, 2026), 2075);
    EXPECT_EQ(fs.expandTwoDigitYear(0, 2026), 2000);
    // In 2049 the window opens at 1999; one year later it opens at 2000, and 99 moves on to 2099.
    EXPECT_EQ(fs.expandTwoDigitYear(99, 2049), 1999);
    EXPECT_EQ(fs.expandTwoDigitYear(99, 2050), 2099);
    EXPECT_EQ(fs.expandTwoDigitYear(0, 2051), 2100);
}

// A date alone means midnight, and a time alone falls on day zero. Seconds may be left out but
// minutes may not, so "15/03/2026 10" is refused, as is a colon with nothing after it. An error in
// either half is reported with the date and time message and the entire text.
TEST(StrToDateTime, OptionalTimeAfterABlank)
{
    const FormatSettings fs = brazil();
    EXPECT_EQ(fs.strToDateTime(u"15/03/2026"), DateTime::fromDate(2026, 3, 15));
    EXPECT_EQ(fs.strToDateTime(u"15/03/2026 10:30"), DateTime::fromDateTime(2026, 3, 15, 10, 30, 0));
    EXPECT_EQ(fs.strToDateTime(u"15/03/2026  23:59:59"), DateTime::fromDateTime(2026, 3, 15, 23, 59, 59));
    EXPECT_EQ(fs.strToDateTime(u"10:30"), DateTime::fromTime(10, 30, 0));
    for (const char* bad : {"15/03/2026 25:00", "15/03/2026x", "15/03/2026 10", "15/03/2026 10:30:", "32/01/2026 10:00", "10:61"})
        EXPECT_EQ(conversionMessage([&] { fs.strToDateTime(QString::fromUtf8(bad)); }),
                  std::string("'") + bad + "' não é uma data e hora válida");
}

TEST(FormatDateTime, DelphiTokens)
{
    const FormatSettings fs = brazil();
    // Every field but the year and milliseconds has one digit, so a missing leading zero is
    // visible, and day and month differ, so a swap is too.
    const DateTime dt = DateTime::fromDateTime(2026, 3, 5, 8, 7, 9, 45);
    EXPECT_EQ(s(fs.formatDate(dt)), "05/03/2026");
    EXPECT_EQ(s(fs.formatTime(dt)), "08:07:09");
    EXPECT_EQ(s(fs.dateTimeToStr(dt)), "05/03/2026 08:07:09");
    // Without a time of day, dateTimeToStr writes the date alone and no 00:00:00.
    EXPECT_EQ(s(fs.dateTimeToStr(dt.datePart())), "05/03/2026");
    // Single letters write no leading zero, while zzz always pads to three digits, here 045.
    EXPECT_EQ(s(fs.formatDateTime(u"d/m/yy h:n:s.zzz", dt)), "5/3/26 8:7:9.045");
    EXPECT_EQ(s(fs.formatDateTime(u"hh:mm", dt)), "08:07"); // m after an hour is minutes
    // Tokens work in either case, and the quotes keep the T as literal text.
    EXPECT_EQ(s(fs.formatDateTime(u"YYYY-MM-DD'T'hh:nn", dt)), "2026-03-05T08:07");

    FormatSettings dashed = fs;
    dashed.dateSeparator = QLatin1Char('-');
    dashed.timeSeparator = QLatin1Char('.');
    EXPECT_EQ(s(dashed.dateTimeToStr(dt)), "05-03-2026 08.07.09");
}

TEST(RoundToScaled, DecimalHalvesAwayFromZero)
{
    EXPECT_EQ(tavro::db::roundToScaled(2.675, 2), 268);
    EXPECT_EQ(tavro::db::roundToScaled(-2.675, 2), -268);
    EXPECT_EQ(tavro::db::roundToScaled(2.00005, 4), 20001);
    EXPECT_EQ(tavro::db::roundToScaled(0.00004, 4), 0);
    // The limit applies after scaling: 9 * 10^18 still fits a signed 64-bit integer, while 10^15
    // at four places would be 10^19 and gives no value. NaN has no result either.
    EXPECT_EQ(tavro::db::roundToScaled(900000000000000.0, 4), 9000000000000000000);
    EXPECT_EQ(tavro::db::roundToScaled(1e15, 4), std::nullopt);
    EXPECT_EQ(tavro::db::roundToScaled(1e30, 0), std::nullopt);
    EXPECT_EQ(tavro::db::roundToScaled(std::nan(""), 0), std::nullopt);
}

} // namespace
