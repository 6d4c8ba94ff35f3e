// Decimal arithmetic as Oracle's NUMBER: exact sums, differences and
// products of the decimals doubles stand for, quotients to 38 digits, one
// rounding back to a double.

#include "platform/types/Decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>

using tavro::db::Decimal;
using tavro::db::DecimalSum;
using tavro::db::shortestNumberText;

namespace {

// A text that does not parse is recorded as a failure, and zero is returned so that the calling
// test can run on without reading an empty result.
Decimal dec(const char* text)
{
    const auto d = Decimal::parse(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal::fromInt64(0));
}

// Calling value() on an empty result throws, so callers must pass numbers that have a decimal
// form; the random test below filters out NaN and infinity first.
Decimal fromDouble(double v)
{
    return Decimal::fromDouble(v).value();
}

} // namespace

TEST(Decimal, ArithmeticOfDoublesIsDecimal)
{
    struct Case {
        double a;
        char op;
        double b;
        // Compared as text before any conversion to double, so all 38 digits of a quotient count:
        // 2/3 must end in a 7 that comes from rounding.
        const char* exact;   // the decimal result
        // Checked after the single rounding to double. For 2/3 the shortest text ends in 6, since
        // it prints the double and not the 38-digit quotient.
        const char* printed; // the nearest double, printed shortest
    };
    const Case cases[] = {
        {325.141, '-', 321.466, "3.675", "3.675"},
        {100, '-', 99.99, "0.01", "0.01"},
        {0.1, '+', 0.2, "0.3", "0.3"},
        {788.095, '/', 7, "112.585", "112.585"},
        {7.784, '/', 7, "1.112", "1.112"},
        {1.1, '*', 1.1, "1.21", "1.21"},
        {309319.7, '+', 0.02, "309319.72", "309319.72"},
        {1, '/', 3, "0.33333333333333333333333333333333333333", "0.3333333333333333"},
        {2, '/', 3, "0.66666666666666666666666666666666666667", "0.6666666666666666"},
        {-1, '/', 8, "-0.125", "-0.125"},
        {1e20, '*', 1e20, "10000000000000000000000000000000000000000", "10000000000000000000000000000000000000000"},
    };
    for (const Case& c : cases) {
        const Decimal a = fromDouble(c.a);
        const Decimal b = fromDouble(c.b);
        // Any operator other than plus, minus and times falls through to division. The quotient is
        // dereferenced unchecked, so a division row needs a divisor other than zero.
        const Decimal r = c.op == '+' ? a + b : c.op == '-' ? a - b : c.op == '*' ? a * b : *a.dividedBy(b);
        EXPECT_EQ(r.toString(), c.exact) << c.a << c.op << c.b;
        EXPECT_EQ(shortestNumberText(r.toDouble()).toStdString(), c.printed) << c.a << c.op << c.b;
    }
    // With plain doubles 0.1 + 0.2 gives 0.30000000000000004, which is not equal to 0.3.
    EXPECT_EQ((fromDouble(0.1) + fromDouble(0.2)).toDouble(), 0.3);
    // Division by zero gives an empty result, not an exception or an infinity.
    EXPECT_FALSE(fromDouble(1).dividedBy(Decimal::fromInt64(0)).has_value());
}

TEST(Decimal, IntegersUpTo38DigitsStayExact)
{
    const Decimal big = dec("99999999999999999999999999999999999999");
    EXPECT_EQ((big - dec("99999999999999999999999999999999999998")).toString(), "1");
    EXPECT_EQ((dec("12345678901234567890123456789") * dec("1000000000")).toString(),
              "12345678901234567890123456789000000000");
    // This is 2^53 + 1, the first positive integer a double cannot hold, so a detour through
    // double would show up as a changed last digit.
    EXPECT_EQ((dec("9007199254740993") + Decimal::fromInt64(0)).toString(), "9007199254740993");
    EXPECT_EQ((Decimal::fromInt64(INT64_MAX) + Decimal::fromInt64(1)).toString(), "9223372036854775808");
    // The magnitude of INT64_MIN is one more than INT64_MAX, so negating it within 64 bits would
    // overflow.
    EXPECT_EQ(Decimal::fromInt64(INT64_MIN).toInt64(), INT64_MIN);
    // The sum itself is exact, as shown above; only the conversion back to 64 bits comes out
    // empty. The same happens for a fraction such as 1.5, whereas 1e3 is a whole number and
    // converts.
    EXPECT_FALSE((Decimal::fromInt64(INT64_MAX) + Decimal::fromInt64(1)).toInt64().has_value());
    EXPECT_EQ(dec("1e3").toInt64(), 1000);
    EXPECT_FALSE(dec("1.5").toInt64().has_value());
    // Past 38 digits a sum keeps the 38 leading ones, rounded.
    EXPECT_EQ((big + Decimal::fromInt64(1)).toString(), "100000000000000000000000000000000000000");
    // The input has 39 digits. Dropping the last one, a 9, rounds the 38th digit up from 8 to 9,
    // and a zero fills the lost place.
    EXPECT_EQ(dec("123456789012345678901234567890123456789").toString(),
              "123456789012345678901234567890123456790");
}

// The point is the decimal sign whatever the locale, so "1,5" is refused. Accepted texts come back
// normalized: no plus sign, no trailing zeros in the fraction, no exponent.
TEST(Decimal, ParseAcceptsOnlyNumbers)
{
    const struct {
        const char* text;
        const char* value; // null: refused
    } cases[] = {
        {"-12.50", "-12.5"}, {".5", "0.5"}, {"+7", "7"}, {"1E-3", "0.001"}, {"2.5e+2", "250"},
        {"000.000", "0"},   {"", nullptr},  {".", nullptr}, {"1e", nullptr}, {"1,5", nullptr},
        {"12a", nullptr},   {"--1", nullptr},
    };
    for (const auto& c : cases) {
        const auto d = Decimal::parse(c.text);
        // The text "<null>" stands in for a refused parse, so an unexpected refusal fails as a
        // plain mismatch without reading an empty result.
        if (!c.value)
            EXPECT_FALSE(d.has_value()) << c.text;
        else
            EXPECT_EQ(d ? d->toString() : std::string("<null>"), c.value) << c.text;
    }
}

// The decimal a double is read as is the shortest text that reads back as
// it, for the weights and amounts of a plant and for any bit pattern.
TEST(Decimal, ReadsADoubleAsItsShortestText)
{
    // The fixed seed makes a failing value come up again on the next run.
    std::mt19937_64 random(20261218);
    auto check = [](double v) {
        char text[64];
        // Without a precision argument to_chars writes the shortest digits that read back as v. It
        // adds no terminating zero, so the text is cut off at the returned end pointer.
        const auto end = std::to_chars(text, text + sizeof text, v, std::chars_format::scientific).ptr;
        const Decimal expected = Decimal::parse(std::string_view(text, size_t(end - text))).value();
        const Decimal read = fromDouble(v);
        // A fatal assertion in a lambda leaves only the lambda, so the loop goes on with the next
        // value.
        ASSERT_EQ(read.toString(), expected.toString()) << std::string_view(text, size_t(end - text));
        ASSERT_EQ(read.toDouble(), v) << std::string_view(text, size_t(end - text));
    };
    for (int i = 0; i < 200000; ++i) {
        // Gives up to eight digits with zero to six of them after the point, for example 12345678
        // / 10^3 = 12345.678.
        const double weight = double(random() % 100000000) / std::pow(10.0, double(random() % 7));
        check(weight);
        // Dividing by three usually fills all the digits of a double, and it brings in the
        // negative sign.
        check(-weight / 3);
        double any;
        const quint64 bits = random();
        // Copying the bytes reaches tiny and huge exponents that the weights never touch. Patterns
        // that spell NaN or infinity have no decimal form and are skipped.
        std::memcpy(&any, &bits, sizeof any);
        if (std::isfinite(any))
            check(any);
    }
}

TEST(Decimal, SumsAreTheDecimalTotal)
{
    // Ten additions of 0.1 in plain doubles end at 0.9999999999999999, so an exact 1.0 shows that
    // the running total is kept in decimal.
    DecimalSum sum;
    for (int i = 0; i < 10; ++i)
        sum.add(0.1);
    EXPECT_EQ(sum.value(), 1.0);
    EXPECT_EQ(sum.count(), 10);

    // Whatever the order, the same total.
    DecimalSum forward, backward;
    // The two values of a billion cancel out, but in plain doubles they would cost the small terms
    // their low bits on the way. The remaining five add up to 31016.327.
    const double weights[] = {16282.836, 0.001, 1e9, 14617.605, 3.3, 112.585, -1e9};
    for (double w : weights)
        forward.add(w);
    for (auto it = std::rbegin(weights); it != std::rend(weights); ++it)
        backward.add(*it);
    EXPECT_EQ(shortestNumberText(forward.value()), QStringLiteral("31016.327"));
    EXPECT_EQ(forward.value(), backward.value());

    sum.subtract(fromDouble(0.1));
    EXPECT_EQ(sum.value(), 0.9);
}

TEST(Decimal, ShortestTextIsPlain)
{
    // No exponent is written at either end of the range, and negative zero loses its sign. The
    // last row is added in double before the call, so the binary error is part of the value and
    // must be shown.
    const struct {
        double value;
        const char* text;
    } cases[] = {{3.675, "3.675"}, {0.01, "0.01"}, {1e21, "1000000000000000000000"},
                 {1.5e-7, "0.00000015"}, {-0.0, "0"}, {-2.5, "-2.5"}, {0.1 + 0.2, "0.30000000000000004"}};
    for (const auto& c : cases)
        EXPECT_EQ(shortestNumberText(c.value), QString::fromLatin1(c.text)) << c.text;
}
