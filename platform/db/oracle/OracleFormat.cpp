/*
 * Converts numbers and dates to and from text by Oracle's format models, and does Oracle's date
 * arithmetic on day counts held as double. Numbers go through OracleDecimal, so rounding works on
 * decimal digits; parseNumberModel() reads the model for both directions. Dates are split by
 * splitDays() into a calendar day and whole seconds and put together again by joinDays(), while
 * tokenizeDateFormat() serves both formatting and parsing. Functions that can fail return an empty
 * optional, and those with an error parameter also put an ORA message there when the pointer is
 * not null.
 */
#include "platform/db/oracle/OracleFormat.h"

#include "platform/types/DateTime.h"

#include <QTime>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace tavro::db::oracle {

namespace {

void setError(QString* error, const char* message)
{
    if (error)
        *error = QString::fromLatin1(message);
}

// ---------------------------------------------------------------- numbers

// Reads "[-]digits[.digits][e[-]digits]" (ASCII, '.' as the point) without
// regard to the C locale, which the application may have changed.
std::optional<double> readPlainNumber(const std::string& text)
{
    double value = 0;
    const char* begin = text.data();
    const char* end = begin + text.size();
    auto [ptr, ec] = std::from_chars(begin, end, value, std::chars_format::general);
    // The whole text must be consumed, so "12x" is refused, and so is "1e999", which from_chars
    // reports as out of range. from_chars takes no leading '+', which is why the callers drop it.
    if (ec != std::errc() || ptr != end || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace

// Written with default NlsSettings, so the number in the message does not follow the session's
// separators.
QString oraerr::argumentOutOfRange(double value)
{
    return QStringLiteral("ORA-01428: argument '%1' is out of range")
        .arg(oracleNumberToText(value, NlsSettings{}));
}

// The value is held as 0.DIGITS times ten to m_exponent, without trailing zeros: 1200 becomes
// digits "12" with exponent 4. Zero has no digits at all, and the other methods rely on both
// rules.
OracleDecimal OracleDecimal::fromInteger(qint64 value)
{
    OracleDecimal d;
    if (value == 0)
        return d;
    d.m_negative = value < 0;
    // Unsigned so that the most negative value has a magnitude.
    quint64 magnitude = d.m_negative ? 0 - static_cast<quint64>(value) : static_cast<quint64>(value);
    char buf[24];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
    Q_UNUSED(ec);
    d.m_digits.assign(buf, ptr);
    d.m_exponent = static_cast<int>(d.m_digits.size());
    while (!d.m_digits.empty() && d.m_digits.back() == '0')
        d.m_digits.pop_back();
    return d;
}

OracleDecimal OracleDecimal::fromDouble(double value)
{
    OracleDecimal d;
    if (!std::isfinite(value) || value == 0)
        return d;
    double magnitude = std::fabs(value);
    // Whole numbers below this bound fit a qint64 and take the exact integer path, so they keep
    // all their digits instead of being cut to 15.
    if (magnitude < 9.0e18 && magnitude == std::trunc(magnitude))
        return fromInteger(static_cast<qint64>(value));
    // Fifteen digits hide the noise of binary fractions: 0.1 + 0.2, held as 0.30000000000000004,
    // comes out as 0.3. From 1e15 on, 17 digits are taken, enough to identify a double.
    const int significant = magnitude < 1e15 ? 15 : 17;
    char buf[64];
    auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, magnitude,
                                   std::chars_format::scientific, significant - 1);
    if (ec != std::errc())
        return d;
    std::string text(buf, ptr);
    const auto e = text.find('e');
    std::string mantissa = text.substr(0, e);
    mantissa.erase(std::remove(mantissa.begin(), mantissa.end(), '.'), mantissa.end());
    int exponent = 0;
    // from_chars refuses a leading '+', so it is stepped over. For 0.00123 the text is
    // "1.23000000000000e-03"; the exponent read is -3 and is stored as -2, because the point moves
    // in front of the first digit: 0.123e-2.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    d.m_negative = value < 0;
    d.m_digits = mantissa;
    d.m_exponent = exponent + 1;
    while (!d.m_digits.empty() && d.m_digits.back() == '0')
        d.m_digits.pop_back();
    if (d.m_digits.empty())
        d = OracleDecimal();
    return d;
}

// Rounds half away from zero, since only the magnitude is looked at. Negative places round to the
// left of the point.
void OracleDecimal::round(int places)
{
    if (isZero())
        return;
    // The number of leading digits that survive. 12.345 is "12345" with exponent 2; at two places
    // keep is 4, the digit at index 4 is '5', and "1234" goes up to "1235", that is 12.35.
    const long keep = static_cast<long>(m_exponent) + places;
    if (keep >= static_cast<long>(m_digits.size()))
        return;
    // The rounding place lies at least one position left of the first digit, so the result is zero
    // whatever that digit is: 0.004 to one place. With keep at exactly 0 the first digit still
    // decides, and 0.5 to no places becomes 1.
    if (keep < 0) {
        *this = OracleDecimal();
        return;
    }
    const bool up = m_digits[static_cast<size_t>(keep)] >= '5';
    m_digits.resize(static_cast<size_t>(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && m_digits[static_cast<size_t>(i)] == '9') {
            m_digits[static_cast<size_t>(i)] = '0';
            --i;
        }
        // The carry ran through all the kept digits, or none were kept. 0.96 to one place turns
        // "9" into "0", puts '1' in front and raises the exponent, giving 1.
        if (i < 0) {
            m_digits.insert(m_digits.begin(), '1');
            ++m_exponent;
        } else {
            ++m_digits[static_cast<size_t>(i)];
        }
    }
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
    if (m_digits.empty())
        *this = OracleDecimal();
}

// Cuts toward zero without looking at the digits dropped: -1.29 to one place is -1.2. Unlike
// round(), a keep of 0 is already zero here, because no dropped digit can carry into the result.
void OracleDecimal::truncate(int places)
{
    if (isZero())
        return;
    const long keep = static_cast<long>(m_exponent) + places;
    if (keep >= static_cast<long>(m_digits.size()))
        return;
    if (keep <= 0) {
        *this = OracleDecimal();
        return;
    }
    m_digits.resize(static_cast<size_t>(keep));
    while (!m_digits.empty() && m_digits.back() == '0')
        m_digits.pop_back();
    if (m_digits.empty())
        *this = OracleDecimal();
}

// Builds the text "0.DIGITSeEXPONENT" and lets from_chars find the nearest double, which avoids
// the error that repeated multiplying by ten would add.
double OracleDecimal::toDouble() const
{
    if (isZero())
        return 0.0;
    std::string text = m_negative ? "-0." : "0.";
    text += m_digits;
    text += 'e';
    text += std::to_string(m_exponent);
    double value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Empty for a magnitude below 1, not "0". toText() and formatOracleNumber() depend on that to
// leave out or place the zero themselves. Digits "12" with exponent 4 give back "1200".
std::string OracleDecimal::integerDigits() const
{
    if (m_exponent <= 0)
        return {};
    const auto e = static_cast<size_t>(m_exponent);
    if (e >= m_digits.size())
        return m_digits + std::string(e - m_digits.size(), '0');
    return m_digits.substr(0, e);
}

std::string OracleDecimal::fractionDigits() const
{
    if (m_exponent >= static_cast<int>(m_digits.size()))
        return {};
    if (m_exponent >= 0)
        return m_digits.substr(static_cast<size_t>(m_exponent));
    // A negative exponent stands for zeros right after the point: "123" with exponent -2 is
    // 0.00123, so the result is "00123".
    return std::string(static_cast<size_t>(-m_exponent), '0') + m_digits;
}

QString OracleDecimal::toText(QChar decimalSeparator) const
{
    if (isZero())
        return QStringLiteral("0");
    QString text;
    if (m_negative)
        text += QLatin1Char('-');
    // Oracle switches to scientific notation where the plain text would not
    // fit its 64-character text-minimum form.
    if (m_exponent > 62 || m_exponent < -60) {
        text += QLatin1Char(m_digits[0]);
        if (m_digits.size() > 1) {
            text += decimalSeparator;
            text += QString::fromLatin1(m_digits.data() + 1, static_cast<qsizetype>(m_digits.size() - 1));
        }
        // The stored exponent counts from a point before the first digit, this notation from one
        // after it, hence one less: digits "15" with exponent 71 print as "1.5E+70". The exponent
        // has at least two digits.
        const int e = m_exponent - 1;
        text += e < 0 ? QStringLiteral("E-") : QStringLiteral("E+");
        text += QStringLiteral("%1").arg(std::abs(e), 2, 10, QLatin1Char('0'));
        return text;
    }
    // Nothing is added when there are no integer digits, so 0.5 prints as ".5" and -0.5 as "-.5",
    // as Oracle writes them.
    text += QString::fromStdString(integerDigits());
    const std::string fraction = fractionDigits();
    if (!fraction.empty()) {
        text += decimalSeparator;
        text += QString::fromStdString(fraction);
    }
    return text;
}

QString oracleNumberToText(double value, const NlsSettings& nls)
{
    // Both tests must come before fromDouble(), which turns a value that is not finite into zero.
    if (std::isnan(value))
        return QStringLiteral("Nan");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    return OracleDecimal::fromDouble(value).toText(nls.decimalSeparator);
}

// Rewrites the text into the plain form readPlainNumber() takes. Only the session's decimal
// separator is accepted as the point and group separators are not accepted at all: with ',' as the
// separator, "1.5" stops at the '.' and is refused.
std::optional<double> oracleTextToNumber(QStringView text, const NlsSettings& nls)
{
    const QStringView t = text.trimmed();
    std::string plain;
    plain.reserve(static_cast<size_t>(t.size()) + 2);
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
        if (t[i] == QLatin1Char('-'))
            plain += '-';
        ++i;
    }
    int digits = 0;
    auto readDigits = [&] {
        int count = 0;
        while (i < n && t[i] >= QLatin1Char('0') && t[i] <= QLatin1Char('9')) {
            plain += static_cast<char>(t[i].unicode());
            ++i;
            ++count;
        }
        return count;
    };
    digits += readDigits();
    if (i < n && t[i] == nls.decimalSeparator) {
        plain += '.';
        ++i;
        digits += readDigits();
    }
    // Refuses an empty text, a lone sign and a lone separator. The digits are counted on both
    // sides of the point together, so "5," and ",5" pass where ',' is the decimal separator.
    if (digits == 0)
        return std::nullopt;
    if (i < n && (t[i] == QLatin1Char('e') || t[i] == QLatin1Char('E'))) {
        plain += 'e';
        ++i;
        if (i < n && (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-'))) {
            if (t[i] == QLatin1Char('-'))
                plain += '-';
            ++i;
        }
        if (readDigits() == 0)
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    // Puts the missing zero in front of the point, after the sign if there is one: ".5" becomes
    // "0.5" and "-.5" becomes "-0.5".
    if (plain.front() == '.' || (plain.size() > 1 && plain[0] == '-' && plain[1] == '.'))
        plain.insert(plain.begin() + (plain.front() == '-' ? 1 : 0), '0');
    return readPlainNumber(plain);
}

namespace {

// A number model taken apart. The integer part keeps its group marks in place because formatting
// walks it from left to right; integerPositions() counts digits only, so "9,990" has a length of 5
// but 4 positions.
struct NumberModel {
    enum class Sign { Floating, LeadingS, TrailingS, TrailingMinus, Brackets };
    bool fill = false;
    bool textMinimum = false;
    bool blankZero = false;
    bool dollar = false;
    Sign sign = Sign::Floating;
    QString integer;  // '0', '9', ',' and 'G' from left to right
    bool hasDecimal = false;
    QChar decimal;    // '.' or 'D'
    QString fraction; // '0' and '9'

    int integerPositions() const
    {
        return static_cast<int>(std::count_if(integer.begin(), integer.end(), [](QChar c) {
            return c == QLatin1Char('0') || c == QLatin1Char('9');
        }));
    }
};

// Reads the model in upper case: FM, then an S, then digits and marks in one pass, then a sign
// suffix. A model that breaks a rule gives no result, which isOracleNumberFormat() uses as its
// test.
std::optional<NumberModel> parseNumberModel(QStringView format)
{
    const QString f = format.toString().toUpper();
    NumberModel m;
    qsizetype i = 0;
    const qsizetype n = f.size();
    // FM is a switch, so writing it twice turns it off again.
    while (i + 1 < n && f[i] == QLatin1Char('F') && f[i + 1] == QLatin1Char('M')) {
        m.fill = !m.fill;
        i += 2;
    }
    const QStringView rest = QStringView(f).mid(i);
    if (rest == u"TM" || rest == u"TM9") {
        m.textMinimum = true;
        return m;
    }
    if (i < n && f[i] == QLatin1Char('S')) {
        m.sign = NumberModel::Sign::LeadingS;
        ++i;
    }
    int digits = 0;
    bool comma = false, groupG = false;
    while (i < n) {
        const QChar c = f[i];
        if (c == QLatin1Char('0') || c == QLatin1Char('9')) {
            (m.hasDecimal ? m.fraction : m.integer) += c;
            ++digits;
            ++i;
        } else if (c == QLatin1Char(',') || c == QLatin1Char('G')) {
            // A group mark needs a digit position before it and may not stand in the fraction:
            // ",999" and "9.9,9" are both refused.
            if (m.hasDecimal || m.integerPositions() == 0)
                return std::nullopt;
            (c == QLatin1Char(',') ? comma : groupG) = true;
            m.integer += c;
            ++i;
        } else if (c == QLatin1Char('.') || c == QLatin1Char('D')) {
            if (m.hasDecimal)
                return std::nullopt;
            m.hasDecimal = true;
            m.decimal = c;
            ++i;
        } else if (c == QLatin1Char('$') && !m.dollar) {
            m.dollar = true;
            ++i;
        } else if (c == QLatin1Char('B') && !m.blankZero) {
            m.blankZero = true;
            ++i;
        } else {
            // What is left must be exactly MI, PR or S at the end of the model, and only if no
            // leading S has set the sign. A second '$' or 'B' also lands here and is refused.
            if (m.sign != NumberModel::Sign::Floating)
                return std::nullopt;
            const QStringView suffix = QStringView(f).mid(i);
            if (suffix == u"MI")
                m.sign = NumberModel::Sign::TrailingMinus;
            else if (suffix == u"PR")
                m.sign = NumberModel::Sign::Brackets;
            else if (suffix == u"S")
                m.sign = NumberModel::Sign::TrailingS;
            else
                return std::nullopt;
            i = n;
        }
    }
    if (digits == 0)
        return std::nullopt;
    // The literal marks ',' and '.' may not be mixed with the session's marks G and D, so
    // "9G999.99" and "9,999D99" are refused.
    if (comma && groupG)
        return std::nullopt;
    if (m.hasDecimal && ((comma && m.decimal == QLatin1Char('D')) || (groupG && m.decimal == QLatin1Char('.'))))
        return std::nullopt;
    return m;
}

} // namespace

bool isOracleNumberFormat(QStringView format)
{
    return parseNumberModel(format).has_value();
}

std::optional<QString> formatOracleNumber(const OracleDecimal& input, QStringView format,
                                          const NlsSettings& nls, QString* error)
{
    const auto model = parseNumberModel(format);
    if (!model) {
        setError(error, oraerr::InvalidNumberFormat);
        return std::nullopt;
    }
    const NumberModel& m = *model;
    if (m.textMinimum)
        return input.toText(nls.decimalSeparator);

    using Sign = NumberModel::Sign;
    // The full width is the model's length plus room for the sign: "9,990.00" has 8 characters and
    // a width of 9, so 1234.5 comes out as " 1,234.50". PR takes two extra places for its
    // brackets, and a dollar sign one.
    const int fieldWidth = static_cast<int>(m.integer.size() + (m.hasDecimal ? 1 : 0) + m.fraction.size());
    int width = fieldWidth + (m.dollar ? 1 : 0);
    switch (m.sign) {
    case Sign::Floating:
    case Sign::LeadingS:
    case Sign::TrailingS:
    case Sign::TrailingMinus:
        width += 1;
        break;
    case Sign::Brackets:
        width += 2;
        break;
    }

    OracleDecimal value = input;
    // Rounding comes before the digits are counted, because a carry can add one: 9.99 under "9.9"
    // becomes 10.0, no longer fits the single integer position and yields "####".
    value.round(static_cast<int>(m.fraction.size()));
    const std::string intDigits = value.integerDigits();
    const int positions = m.integerPositions();
    if (static_cast<int>(intDigits.size()) > positions)
        return QString(width, QLatin1Char('#'));
    if (m.blankZero && value.isZero())
        return m.fill ? QString() : QString(width, QLatin1Char(' '));

    // Digits show from the first significant digit or the first '0' of the
    // model, whichever comes first; a zero without fraction shows one '0'.
    int firstZero = positions;
    for (int p = 0, k = 0; k < m.integer.size(); ++k) {
        if (m.integer[k] == QLatin1Char('0')) {
            firstZero = p;
            break;
        }
        if (m.integer[k] == QLatin1Char('9'))
            ++p;
    }
    // Positions the number leaves free on the left. For 5 under "9990" that is 3, and the first
    // '0' of the model is also at 3, so three blanks come before the digit; under "0999" the first
    // '0' is at 0 and the field reads "0005".
    const int leadingEmpty = positions - static_cast<int>(intDigits.size());
    int shownFrom = std::min(leadingEmpty, firstZero);
    // Zero has no integer digits, so under "999" nothing would show; the last position is given
    // back to hold a '0'. With a fraction in the model this is left alone, and 0.5 under "99.9"
    // shows as ".5".
    if (intDigits.empty() && shownFrom == positions && m.fraction.isEmpty() && positions > 0)
        shownFrom = positions - 1;

    QString field;
    field.reserve(fieldWidth);
    int p = 0;
    for (QChar c : m.integer) {
        if (c == QLatin1Char('0') || c == QLatin1Char('9')) {
            if (p < shownFrom)
                field += QLatin1Char(' ');
            else if (p < leadingEmpty)
                field += QLatin1Char('0');
            else
                field += QLatin1Char(intDigits[static_cast<size_t>(p - leadingEmpty)]);
            ++p;
        } else {
            // A separator shows only after a shown digit. For 234 under "9,999" one position has
            // passed and showing starts at position 1, so the comma turns into a blank.
            const bool shown = p > shownFrom;
            field += !shown ? QChar(QLatin1Char(' '))
                            : (c == QLatin1Char('G') ? nls.groupSeparator : QChar(QLatin1Char(',')));
        }
    }
    if (m.hasDecimal) {
        field += m.decimal == QLatin1Char('D') ? nls.decimalSeparator : QChar(QLatin1Char('.'));
        std::string fraction = value.fractionDigits();
        fraction.resize(static_cast<size_t>(m.fraction.size()), '0');
        qsizetype keep = m.fraction.size();
        // FM drops trailing zeros only where the model has '9': 1.5 gives "1.5" under "FM9.99" but
        // "1.50" under "FM9.90". The point itself stays, so 1 under "FM9.99" is "1.".
        if (m.fill) {
            while (keep > 0 && m.fraction[keep - 1] == QLatin1Char('9') && fraction[static_cast<size_t>(keep - 1)] == '0')
                --keep;
        }
        field += QString::fromLatin1(fraction.data(), keep);
    }

    // Read from the rounded value and not from the input: -0.001 under "9.99" has become a fresh
    // zero by now.
    const bool negative = value.isNegative();
    QString prefix;
    QString suffix;
    switch (m.sign) {
    case Sign::Floating:
        if (negative)
            prefix = QStringLiteral("-");
        break;
    case Sign::LeadingS:
        prefix = negative ? QStringLiteral("-") : QStringLiteral("+");
        break;
    case Sign::TrailingS:
        suffix = negative ? QStringLiteral("-") : QStringLiteral("+");
        break;
    case Sign::TrailingMinus:
        suffix = negative ? QStringLiteral("-") : QStringLiteral(" ");
        break;
    case Sign::Brackets:
        prefix = negative ? QStringLiteral("<") : QString();
        suffix = negative ? QStringLiteral(">") : QStringLiteral(" ");
        break;
    }
    if (m.dollar)
        prefix += QLatin1Char('$');

    // The sign has to touch the first shown character, so the leading blanks are cut here and put
    // back in front of the sign at the end: -5 under "999" has the field "  5" and becomes "  -5".
    qsizetype firstShown = 0;
    while (firstShown < field.size() && field[firstShown] == QLatin1Char(' '))
        ++firstShown;
    QString body = prefix + field.mid(firstShown) + suffix;
    if (m.fill) {
        body = body.trimmed();
        // Zero under "FM9.99" has lost its blanks and its fraction zeros and is down to the point
        // alone; a '0' goes in front and the result is "0.".
        const bool hasDigit = std::any_of(body.begin(), body.end(), [](QChar c) { return c.isDigit(); });
        if (!hasDigit && m.hasDecimal) {
            const QChar point = m.decimal == QLatin1Char('D') ? nls.decimalSeparator : QChar(QLatin1Char('.'));
            const qsizetype at = body.indexOf(point);
            body.insert(at < 0 ? body.size() : at, QLatin1Char('0'));
        }
        return body;
    }
    if (body.size() < width)
        body.prepend(QString(width - body.size(), QLatin1Char(' ')));
    return body;
}

// Takes the sign and the dollar off the trimmed text first, then checks the remaining characters
// one by one, and hands a plain text to readPlainNumber(). The text may have fewer digits than the
// model, but not more.
std::optional<double> parseOracleNumber(QStringView text, QStringView format,
                                        const NlsSettings& nls, QString* error)
{
    const auto model = parseNumberModel(format);
    if (!model) {
        setError(error, oraerr::InvalidNumberFormat);
        return std::nullopt;
    }
    const NumberModel& m = *model;
    auto invalid = [&]() -> std::optional<double> {
        setError(error, oraerr::InvalidNumber);
        return std::nullopt;
    };
    if (m.textMinimum) {
        if (auto v = oracleTextToNumber(text, nls))
            return v;
        return invalid();
    }

    using Sign = NumberModel::Sign;
    QStringView s = text.trimmed();
    bool negative = false;
    auto takeFront = [&](QChar c) {
        if (!s.isEmpty() && s.front() == c) {
            s = s.mid(1);
            return true;
        }
        return false;
    };
    auto takeBack = [&](QChar c) {
        if (!s.isEmpty() && s.back() == c) {
            s.chop(1);
            return true;
        }
        return false;
    };
    // S demands a sign in the text, at its own end. MI, PR and a model without a sign element take
    // an unsigned text as positive; only the last of these also accepts a leading '+'.
    switch (m.sign) {
    case Sign::Floating:
        if (takeFront(QLatin1Char('-')))
            negative = true;
        else
            takeFront(QLatin1Char('+'));
        break;
    case Sign::LeadingS:
        if (takeFront(QLatin1Char('-')))
            negative = true;
        else if (!takeFront(QLatin1Char('+')))
            return invalid();
        break;
    case Sign::TrailingS:
        if (takeBack(QLatin1Char('-')))
            negative = true;
        else if (!takeBack(QLatin1Char('+')))
            return invalid();
        break;
    case Sign::TrailingMinus:
        negative = takeBack(QLatin1Char('-'));
        break;
    case Sign::Brackets:
        if (s.size() >= 2 && s.front() == QLatin1Char('<') && s.back() == QLatin1Char('>')) {
            negative = true;
            s = s.mid(1, s.size() - 2);
        }
        break;
    }
    // Looked for after the sign, so "-$5" is read and "$-5" is not. A text without the dollar is
    // accepted too.
    if (m.dollar)
        takeFront(QLatin1Char('$'));

    // The marks come from the model: G and D stand for the session's separators, ',' and '.' for
    // themselves.
    const QChar group = m.integer.contains(QLatin1Char('G')) ? nls.groupSeparator : QChar(QLatin1Char(','));
    const bool groupsAllowed = m.integer.contains(QLatin1Char('G')) || m.integer.contains(QLatin1Char(','));
    const QChar point = m.decimal == QLatin1Char('D') ? nls.decimalSeparator : QChar(QLatin1Char('.'));
    std::string plain = negative ? "-" : "";
    int intDigits = 0, fracDigits = 0;
    bool inFraction = false;
    for (QChar c : s) {
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            plain += static_cast<char>(c.unicode());
            ++(inFraction ? fracDigits : intDigits);
        } else if (m.hasDecimal && !inFraction && c == point) {
            inFraction = true;
            plain += '.';
        } else if (groupsAllowed && !inFraction && c == group && intDigits > 0) {
            continue;
        } else {
            return invalid();
        }
    }
    // "1234" under "999" has too many integer digits and "1.25" under "9.9" too many fraction
    // digits; both are refused and not rounded. An empty text has no digits and fails here as
    // well.
    if (intDigits + fracDigits == 0 || intDigits > m.integerPositions()
        || fracDigits > static_cast<int>(m.fraction.size()))
        return invalid();
    if (intDigits == 0)
        plain.insert(plain.begin() + (negative ? 1 : 0), '0');
    if (plain.back() == '.')
        plain.pop_back();
    if (auto v = readPlainNumber(plain))
        return v;
    return invalid();
}

// ------------------------------------------------------------------ dates

namespace {

constexpr int kSecsPerDay = 86400;

// A date to the whole second, the precision of Oracle's DATE.
struct Moment {
    QDate date;
    int secs = 0;
};

// Rounds to the nearest second, which can reach the end of the day: 23:59:59.600 gives 86400
// seconds and is carried over to midnight of the next day.
Moment splitDays(double days)
{
    const DateTime dt(days);
    Moment m{dt.date(), (dt.time().msecsSinceStartOfDay() + 500) / 1000};
    if (m.secs >= kSecsPerDay) {
        m.secs -= kSecsPerDay;
        m.date = m.date.addDays(1);
    }
    return m;
}

// Negative counts keep the time of day running forward from midnight. A
// date Qt cannot hold (month arithmetic landing on year 0) is no day count.
double joinDays(QDate date, int secs)
{
    if (!date.isValid())
        return std::numeric_limits<double>::quiet_NaN();
    const auto day = static_cast<qint64>(DateTime::fromQDate(date).days());
    // The time is always added away from zero: 06:00 on day -1 is -1 - 0.25 = -1.25, and on day 1
    // it is 1.25.
    const double time = static_cast<double>(secs) / kSecsPerDay;
    return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

// The years this code accepts as Oracle dates, 1 to 9999; formatting, truncating and
// isOracleDate() all test with it.
bool validYear(const Moment& m)
{
    return m.date.isValid() && m.date.year() >= 1 && m.date.year() <= 9999;
}

const std::array<const char*, 12> kMonthNames = {
    "JANUARY", "FEBRUARY", "MARCH", "APRIL", "MAY", "JUNE",
    "JULY", "AUGUST", "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};
// Indexed by QDate::dayOfWeek() - 1 (Monday first).
const std::array<const char*, 7> kDayNames = {
    "MONDAY", "TUESDAY", "WEDNESDAY", "THURSDAY", "FRIDAY", "SATURDAY", "SUNDAY"};
const std::array<const char*, 12> kRomanMonths = {
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII"};

enum class DateElement {
    Literal, FillMode, Exact,
    SYYYY, YYYY, YYY, YY, Y, RRRR, RR, IYYY, SCC, CC, Q,
    MONTH, MON, MM, RM, WW, IW, W, DDD, DD, DAY, DY, D, J,
    HH24, HH12, HH, MI, SSSSS, SS, AMDots, PMDots, AM, PM,
};

enum class LetterCase { Upper, Capital, Lower };

struct DateToken {
    DateElement element = DateElement::Literal;
    QString literal;
    LetterCase letterCase = LetterCase::Upper;
    bool quoted = false; // "text" of the model: must match as written
    QString written;     // as the model spells it, quotes included
};

struct Keyword {
    const char16_t* text;
    DateElement element;
};

// Longest spelling first wherever one keyword begins another.
const Keyword kKeywords[] = {
    {u"SYYYY", DateElement::SYYYY}, {u"SCC", DateElement::SCC}, {u"SSSSS", DateElement::SSSSS},
    {u"SS", DateElement::SS}, {u"YYYY", DateElement::YYYY}, {u"YYY", DateElement::YYY},
    {u"YY", DateElement::YY}, {u"Y", DateElement::Y}, {u"RRRR", DateElement::RRRR},
    {u"RR", DateElement::RR}, {u"RM", DateElement::RM}, {u"IYYY", DateElement::IYYY},
    {u"IW", DateElement::IW}, {u"CC", DateElement::CC}, {u"Q", DateElement::Q},
    {u"MONTH", DateElement::MONTH}, {u"MON", DateElement::MON}, {u"MM", DateElement::MM},
    {u"MI", DateElement::MI}, {u"WW", DateElement::WW}, {u"W", DateElement::W},
    {u"DDD", DateElement::DDD}, {u"DD", DateElement::DD}, {u"DAY", DateElement::DAY},
    {u"DY", DateElement::DY}, {u"D", DateElement::D}, {u"J", DateElement::J},
    {u"HH24", DateElement::HH24}, {u"HH12", DateElement::HH12}, {u"HH", DateElement::HH},
    {u"A.M.", DateElement::AMDots}, {u"P.M.", DateElement::PMDots}, {u"AM", DateElement::AM},
    {u"PM", DateElement::PM}, {u"FM", DateElement::FillMode}, {u"FX", DateElement::Exact},
};

// The first two letters decide: "Month" is Capital, "MONTH" Upper, and any spelling that starts in
// lower case is Lower. Characters that are not letters are passed over, so "a.m." works too, and a
// single capital letter counts as Upper.
LetterCase letterCaseOf(QStringView written)
{
    QChar first, second;
    for (QChar c : written) {
        if (!c.isLetter())
            continue;
        if (first.isNull())
            first = c;
        else {
            second = c;
            break;
        }
    }
    if (first.isLower())
        return LetterCase::Lower;
    if (!second.isNull() && second.isLower())
        return LetterCase::Capital;
    return LetterCase::Upper;
}

// Cuts a model into elements and literals. A letter or digit that starts no keyword makes the
// whole model invalid, so free text has to stand in double quotes. Each token keeps its spelling
// in `written`, from which dateFormatPieces() can give the model back piece by piece.
std::optional<std::vector<DateToken>> tokenizeDateFormat(QStringView format)
{
    std::vector<DateToken> tokens;
    auto addLiteral = [&](QStringView text) {
        // Neighbouring punctuation is gathered into one token. Quoted text always gets a token of
        // its own, because parsing has to match it as written while punctuation may differ.
        if (!tokens.empty() && tokens.back().element == DateElement::Literal && !tokens.back().quoted) {
            tokens.back().literal += text;
            tokens.back().written += text;
        } else {
            tokens.push_back({DateElement::Literal, text.toString(), LetterCase::Upper, false, text.toString()});
        }
    };
    qsizetype i = 0;
    const qsizetype n = format.size();
    while (i < n) {
        const QChar c = format[i];
        if (c == QLatin1Char('"')) {
            const qsizetype close = format.indexOf(QLatin1Char('"'), i + 1);
            if (close < 0)
                return std::nullopt;
            tokens.push_back({DateElement::Literal, format.mid(i + 1, close - i - 1).toString(), LetterCase::Upper, true,
                              format.mid(i, close - i + 1).toString()});
            i = close + 1;
            continue;
        }
        if (!c.isLetterOrNumber()) {
            addLiteral(format.mid(i, 1));
            ++i;
            continue;
        }
        bool matched = false;
        // The first hit wins, so the order of kKeywords matters: with HH before HH24, the "24"
        // would be left over and the model refused.
        for (const Keyword& k : kKeywords) {
            const QStringView word(k.text);
            if (format.mid(i, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                tokens.push_back({k.element, QString(), letterCaseOf(format.mid(i, word.size())), false,
                                  format.mid(i, word.size()).toString()});
                i += word.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            return std::nullopt;
    }
    return tokens;
}

QString applyCase(const char* upper, LetterCase letterCase)
{
    QString text = QString::fromLatin1(upper);
    switch (letterCase) {
    case LetterCase::Upper:
        return text;
    case LetterCase::Lower:
        return text.toLower();
    case LetterCase::Capital:
        return text.left(1) + text.mid(1).toLower();
    }
    return text;
}

// Zero-padded to the width, or bare under FM: 7 in two places is "07" or "7". A longer number is
// not cut.
QString padded(qint64 value, int width, bool fill)
{
    if (fill)
        return QString::number(value);
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

QString paddedName(const QString& name, int width, bool fill)
{
    return fill ? name : name.leftJustified(width, QLatin1Char(' '));
}

// The year a date's ISO week belongs to, which differs from the calendar year around New Year:
// 01/01/2021 lies in week 53 of 2020. weekNumber() writes it into `year`.
int isoYear(QDate date)
{
    int year = date.year();
    date.weekNumber(&year);
    return year;
}

} // namespace

bool isOracleDateFormat(QStringView format)
{
    return tokenizeDateFormat(format).has_value();
}

std::optional<std::vector<DateFormatPiece>> dateFormatPieces(QStringView format)
{
    const auto tokens = tokenizeDateFormat(format);
    if (!tokens)
        return std::nullopt;
    std::vector<DateFormatPiece> pieces;
    pieces.reserve(tokens->size());
    // Both flags come from the element: the first is false for literals only, the second is true
    // for FM only.
    for (const DateToken& t : *tokens)
        pieces.push_back({t.written, t.element != DateElement::Literal, t.element == DateElement::FillMode});
    return pieces;
}

// Walks the tokens once and appends the text of each. The checks come first, so the month and
// weekday tables are indexed only with a valid date.
std::optional<QString> formatOracleDate(double days, QStringView format, QString* error)
{
    const auto tokens = tokenizeDateFormat(format);
    if (!tokens) {
        setError(error, oraerr::DateFormatUnknown);
        return std::nullopt;
    }
    if (!std::isfinite(days)) {
        setError(error, oraerr::YearRange);
        return std::nullopt;
    }
    const Moment m = splitDays(days);
    if (!validYear(m)) {
        setError(error, oraerr::YearRange);
        return std::nullopt;
    }
    const QDate d = m.date;
    const int hour = m.secs / 3600, minute = m.secs / 60 % 60, second = m.secs % 60;
    // Hours 0 and 12 are both shown as 12, and 13 as 1.
    const int hour12 = hour % 12 == 0 ? 12 : hour % 12;
    bool fill = false;
    QString out;
    for (const DateToken& t : *tokens) {
        switch (t.element) {
        case DateElement::Literal: out += t.literal; break;
        // FM switches padding for the elements after it, not for the whole model: in "DD FMMM" the
        // day keeps its zero and the month loses it.
        case DateElement::FillMode: fill = !fill; break;
        case DateElement::Exact: break;
        // The blank stands where a minus would, since validYear() has let only years from 1 on
        // through.
        case DateElement::SYYYY: out += QLatin1Char(' '); out += padded(d.year(), 4, fill); break;
        case DateElement::YYYY:
        case DateElement::RRRR: out += padded(d.year(), 4, fill); break;
        case DateElement::YYY: out += padded(d.year() % 1000, 3, fill); break;
        case DateElement::YY:
        case DateElement::RR: out += padded(d.year() % 100, 2, fill); break;
        case DateElement::Y: out += QString::number(d.year() % 10); break;
        case DateElement::IYYY: out += padded(isoYear(d), 4, fill); break;
        case DateElement::SCC:
        // A century ends with its hundredth year: 2000 gives 2099 / 100 = 20 and 2001 gives 21.
        case DateElement::CC: out += padded((d.year() + 99) / 100, 2, fill); break;
        case DateElement::Q: out += QString::number((d.month() - 1) / 3 + 1); break;
        case DateElement::MONTH:
            out += paddedName(applyCase(kMonthNames[static_cast<size_t>(d.month() - 1)], t.letterCase), 9, fill);
            break;
        case DateElement::MON:
            out += applyCase(kMonthNames[static_cast<size_t>(d.month() - 1)], t.letterCase).left(3);
            break;
        case DateElement::MM: out += padded(d.month(), 2, fill); break;
        case DateElement::RM:
            // Roman months have no capitalised form: a model spelled "Rm" gives "VIII", as "RM"
            // does, and only lower case gives "viii".
            out += paddedName(applyCase(kRomanMonths[static_cast<size_t>(d.month() - 1)],
                                        t.letterCase == LetterCase::Lower ? LetterCase::Lower : LetterCase::Upper),
                              4, fill);
            break;
        // WW counts blocks of seven days from January 1st, whatever its weekday, so January 8th is
        // always in week 2. IW below follows the ISO weeks, which start on Monday.
        case DateElement::WW: out += padded((d.dayOfYear() - 1) / 7 + 1, 2, fill); break;
        case DateElement::IW: out += padded(d.weekNumber(), 2, fill); break;
        case DateElement::W: out += QString::number((d.day() - 1) / 7 + 1); break;
        case DateElement::DDD: out += padded(d.dayOfYear(), 3, fill); break;
        case DateElement::DD: out += padded(d.day(), 2, fill); break;
        case DateElement::DAY:
            out += paddedName(applyCase(kDayNames[static_cast<size_t>(d.dayOfWeek() - 1)], t.letterCase), 9, fill);
            break;
        case DateElement::DY:
            out += applyCase(kDayNames[static_cast<size_t>(d.dayOfWeek() - 1)], t.letterCase).left(3);
            break;
        // Qt counts Monday as 1 and Sunday as 7; this turns it into Sunday 1 through Saturday 7.
        case DateElement::D: out += QString::number(d.dayOfWeek() % 7 + 1); break;
        case DateElement::J: out += padded(d.toJulianDay(), 7, fill); break;
        case DateElement::HH24: out += padded(hour, 2, fill); break;
        case DateElement::HH12:
        case DateElement::HH: out += padded(hour12, 2, fill); break;
        case DateElement::MI: out += padded(minute, 2, fill); break;
        case DateElement::SS: out += padded(second, 2, fill); break;
        case DateElement::SSSSS: out += padded(m.secs, 5, fill); break;
        case DateElement::AM:
        case DateElement::PM:
            // The hour decides which of the two is written. AM and PM in the model mean the same
            // and lend only their letter case.
            out += applyCase(hour < 12 ? "AM" : "PM", t.letterCase);
            break;
        case DateElement::AMDots:
        case DateElement::PMDots:
            out += applyCase(hour < 12 ? "A.M." : "P.M.", t.letterCase);
            break;
        }
    }
    return out;
}

namespace {

// Tells which elements a text may leave out at its end. Literals, FM and FX count as well, or the
// blank and colon in "DD/MM/YYYY HH24:MI" would stop "01/02/2024" from being accepted.
bool isTimeElement(DateElement e)
{
    switch (e) {
    case DateElement::HH24: case DateElement::HH12: case DateElement::HH: case DateElement::MI:
    case DateElement::SS: case DateElement::SSSSS: case DateElement::AM: case DateElement::PM:
    case DateElement::AMDots: case DateElement::PMDots:
    case DateElement::Literal: case DateElement::FillMode: case DateElement::Exact:
        return true;
    default:
        return false;
    }
}

// The most digits an element takes from the text. Zero means that it is not read as a number, and
// parseOracleDate() then goes to its branch for names and markers.
int digitWidth(DateElement e)
{
    switch (e) {
    case DateElement::SYYYY: case DateElement::YYYY: case DateElement::RRRR: return 4;
    case DateElement::YYY: case DateElement::DDD: return 3;
    case DateElement::YY: case DateElement::RR: case DateElement::MM: case DateElement::DD:
    case DateElement::HH24: case DateElement::HH12: case DateElement::HH: case DateElement::MI:
    case DateElement::SS: return 2;
    case DateElement::Y: case DateElement::D: return 1;
    case DateElement::SSSSS: return 5;
    case DateElement::J: return 7;
    default: return 0;
    }
}

// Matches one of `names` (full names first, then their first three
// letters) at the start of `text`; returns the index and advances `pos`.
int matchName(QStringView text, qsizetype& pos, const char* const* names, int count)
{
    // Full names are tried before any short form; otherwise "MARCH" would match as "MAR" and leave
    // "CH" behind for the next element.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < count; ++i) {
            const QString name = QString::fromLatin1(names[i]);
            const QString word = pass == 0 ? name : name.left(3);
            if (text.mid(pos, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                pos += word.size();
                return i;
            }
        }
    }
    return -1;
}

// What a numeric field of a date may hold, and Oracle's error when it does not.
struct FieldRange {
    DateElement element;
    qint64 low;
    qint64 high;
    const char* error;
};

constexpr FieldRange kFieldRanges[] = {
    {DateElement::MM, 1, 12, oraerr::InvalidMonth},
    {DateElement::DD, 1, 31, oraerr::DayOfMonth},
    {DateElement::DDD, 1, 366, oraerr::DayOfYear},
    {DateElement::D, 1, 7, oraerr::InvalidWeekday},
    {DateElement::J, 1, 5373484, oraerr::JulianDate},
    {DateElement::HH24, 0, 23, oraerr::Hour24},
    {DateElement::HH12, 1, 12, oraerr::Hour12},
    {DateElement::HH, 1, 12, oraerr::Hour12},
    {DateElement::MI, 0, 59, oraerr::Minutes},
    {DateElement::SS, 0, 59, oraerr::Seconds},
    {DateElement::SSSSS, 0, 86399, oraerr::SecondsInDay},
};

// Null when `value` fits the field (years have no range of their own here).
const char* fieldRangeError(DateElement element, qint64 value)
{
    // Checks a field on its own, so DD accepts 31 for any month; parseOracleDate() compares the
    // day with the month's length once the year and month are known.
    for (const FieldRange& range : kFieldRanges) {
        if (range.element == element)
            return value < range.low || value > range.high ? range.error : nullptr;
    }
    return nullptr;
}

int centuryYear(int twoDigits, int currentYear, bool rrRule)
{
    const int century = currentYear / 100 * 100;
    if (!rrRule)
        return century + twoDigits;
    // The RR rule picks the century by halves. In 2024, 30 becomes 2030 and 75 becomes 1975; in
    // 2060, 30 becomes 2130 and 75 becomes 2075. Without the rule the current century is always
    // taken, and 75 in 2024 is 2075.
    const int current2 = currentYear % 100;
    if (twoDigits < 50)
        return current2 < 50 ? century + twoDigits : century + 100 + twoDigits;
    return current2 < 50 ? century - 100 + twoDigits : century + twoDigits;
}

} // namespace

std::optional<double> parseOracleDate(QStringView text, QStringView format, QDate today, QString* error)
{
    // Walks the model's tokens with `pos` as the place reached in the text. Fields are only
    // collected in the loop; the date and the time are put together after it, because the elements
    // may come in any order.
    const auto tokens = tokenizeDateFormat(format);
    auto fail = [&](const char* message) -> std::optional<double> {
        setError(error, message);
        return std::nullopt;
    };
    if (!tokens)
        return fail(oraerr::DateFormatUnknown);
    if (!today.isValid())
        today = QDate::currentDate();

    // Fields the model does not name keep these values: the current year and month, the first day,
    // midnight. "15:30" under "HH24:MI" is therefore 15:30 on the first of this month. -1 marks a
    // field that was not given.
    int year = today.year(), month = today.month(), day = 1;
    int hour24 = -1, hour12 = -1, minute = 0, second = 0, secondsInDay = -1, dayOfYear = -1;
    qint64 julian = -1;
    int meridian = -1; // 0 AM, 1 PM
    bool exact = false;

    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n && text[pos] == QLatin1Char(' '))
        ++pos;

    for (size_t ti = 0; ti < tokens->size(); ++ti) {
        const DateToken& t = (*tokens)[ti];
        if (t.element == DateElement::FillMode)
            continue;
        if (t.element == DateElement::Exact) {
            exact = !exact;
            continue;
        }
        if (pos >= n) {
            // A text may stop before trailing time fields, never before a date field.
            for (size_t rest = ti; rest < tokens->size(); ++rest) {
                if (!isTimeElement((*tokens)[rest].element))
                    return fail(oraerr::NotLongEnough);
            }
            break;
        }
        if (t.element == DateElement::Literal) {
            // Quoted text, and under FX punctuation as well, must be there character for
            // character, apart from letter case.
            if (t.quoted || exact) {
                if (text.mid(pos, t.literal.size()).compare(t.literal, Qt::CaseInsensitive) != 0)
                    return fail(oraerr::LiteralMismatch);
                pos += t.literal.size();
            } else {
                // Any punctuation in the text stands for any in the model.
                while (pos < n && !text[pos].isLetterOrNumber())
                    ++pos;
            }
            continue;
        }

        int width = digitWidth(t.element);
        // Oracle falls back from YY and RR to a four-digit year when one is there.
        const bool twoDigitYear = t.element == DateElement::YY || t.element == DateElement::RR;
        if (twoDigitYear && !exact)
            width = 4;
        if (width > 0) {
            // MM also takes a month's name, so "15-MAR-2024" is read under "DD-MM-YYYY".
            if (t.element == DateElement::MM && text[pos].isLetter()) {
                const int index = matchName(text, pos, kMonthNames.data(), 12);
                if (index < 0)
                    return fail(oraerr::InvalidMonth);
                month = index + 1;
                continue;
            }
            qsizetype end = pos;
            // Takes digits up to the element's width and stops early at another character.
            // "5/3/2024" thus needs no zeros under "DD/MM/YYYY", and "20240131" is cut correctly
            // under "YYYYMMDD" without separators. Under FX the full width is demanded.
            while (end < n && end - pos < width && text[end].unicode() >= '0' && text[end].unicode() <= '9')
                ++end;
            if (end == pos)
                return fail(oraerr::NonNumeric);
            if (exact && end - pos != width)
                return fail(oraerr::LengthMismatch);
            const int digits = static_cast<int>(end - pos);
            const qint64 value = text.mid(pos, digits).toLongLong();
            pos = end;
            // Tested before the value is stored, so the fields used below are already within their
            // own ranges.
            if (const char* outOfRange = fieldRangeError(t.element, value))
                return fail(outOfRange);
            switch (t.element) {
            case DateElement::SYYYY:
            case DateElement::YYYY:
                year = static_cast<int>(value);
                break;
            case DateElement::RRRR:
                // One or two digits go through the RR rule, and longer values are the year itself:
                // in 2024, "99" is 1999 and "2099" stays 2099.
                year = digits <= 2 ? centuryYear(static_cast<int>(value), today.year(), true) : static_cast<int>(value);
                break;
            case DateElement::YYY:
                // The digits that are missing come from the current year: in 2024, "987" is read
                // as 2987.
                year = today.year() / 1000 * 1000 + static_cast<int>(value);
                break;
            case DateElement::YY:
            case DateElement::RR:
                year = digits > 2 ? static_cast<int>(value)
                                  : centuryYear(static_cast<int>(value), today.year(), t.element == DateElement::RR);
                break;
            case DateElement::Y:
                year = today.year() / 10 * 10 + static_cast<int>(value);
                break;
            case DateElement::MM:
                month = static_cast<int>(value);
                break;
            case DateElement::DD:
                day = static_cast<int>(value);
                break;
            case DateElement::DDD:
                dayOfYear = static_cast<int>(value);
                break;
            case DateElement::J:
                julian = value;
                break;
            case DateElement::HH24:
                hour24 = static_cast<int>(value);
                break;
            case DateElement::HH12:
            case DateElement::HH:
                hour12 = static_cast<int>(value);
                break;
            case DateElement::MI:
                minute = static_cast<int>(value);
                break;
            case DateElement::SS:
                second = static_cast<int>(value);
                break;
            case DateElement::SSSSS:
                secondsInDay = static_cast<int>(value);
                break;
            default:
                break;
            }
            continue;
        }

        switch (t.element) {
        case DateElement::MON:
        case DateElement::MONTH: {
            const int index = matchName(text, pos, kMonthNames.data(), 12);
            if (index < 0)
                return fail(oraerr::InvalidMonth);
            month = index + 1;
            break;
        }
        case DateElement::RM: {
            // Longest numeral first so that "VIII" is not read as "V".
            int found = -1;
            qsizetype best = 0;
            for (int i = 0; i < 12; ++i) {
                const QLatin1String numeral(kRomanMonths[static_cast<size_t>(i)]);
                if (numeral.size() > best && text.mid(pos, numeral.size()).compare(numeral, Qt::CaseInsensitive) == 0) {
                    found = i;
                    best = numeral.size();
                }
            }
            if (found < 0)
                return fail(oraerr::InvalidMonth);
            month = found + 1;
            pos += best;
            break;
        }
        case DateElement::DAY:
        case DateElement::DY:
            if (matchName(text, pos, kDayNames.data(), 7) < 0)
                return fail(oraerr::InvalidWeekday);
            break;
        case DateElement::AM:
        case DateElement::PM:
        case DateElement::AMDots:
        case DateElement::PMDots: {
            const QStringView rest = text.mid(pos);
            const std::array<std::pair<const char16_t*, int>, 4> spellings = {
                {{u"A.M.", 0}, {u"P.M.", 1}, {u"AM", 0}, {u"PM", 1}}};
            bool found = false;
            for (const auto& [word, value] : spellings) {
                const QStringView w(word);
                if (rest.startsWith(w, Qt::CaseInsensitive)) {
                    meridian = value;
                    pos += w.size();
                    found = true;
                    break;
                }
            }
            if (!found)
                return fail(oraerr::AmPmRequired);
            break;
        }
        default:
            // Elements that can be written but not read end here, such as Q, WW, IW and CC: they
            // do not determine a date.
            return fail(oraerr::NotInInputFormat);
        }
    }
    while (pos < n && text[pos] == QLatin1Char(' '))
        ++pos;
    // Text left over after the last element is an error; only trailing blanks are let through.
    if (pos < n)
        return fail(oraerr::PictureEnds);

    QDate date;
    // A Julian day outranks the other date fields, and a day of the year outranks month and day.
    // The fields that lose are dropped without being compared.
    if (julian >= 0) {
        date = QDate::fromJulianDay(julian);
    } else {
        if (year < 1 || year > 9999) // no dates before the Christian era are kept
            return fail(oraerr::YearRange);
        if (dayOfYear > 0) {
            const QDate first(year, 1, 1);
            // The field table allows 366 for any year; here the year is known, and day 366 of 2023
            // is refused.
            if (dayOfYear > first.daysInYear())
                return fail(oraerr::DayOfYear);
            date = first.addDays(dayOfYear - 1);
        } else {
            // Catches April 31st, and February 29th outside leap years, before an invalid QDate is
            // built.
            if (day > QDate(year, month, 1).daysInMonth())
                return fail(oraerr::DayNotInMonth);
            date = QDate(year, month, day);
        }
    }

    int hour = 0;
    if (hour12 >= 0) {
        // 12 counts as 0 before the half day is added: 12 AM is hour 0, 12 PM is 12 and 3 PM is
        // 15. Without a marker the morning is meant. An hour read by HH24 does not look at the
        // marker.
        hour = hour12 % 12 + (meridian == 1 ? 12 : 0);
    } else if (hour24 >= 0) {
        hour = hour24;
    }
    int secs = hour * 3600 + minute * 60 + second;
    // SSSSS gives the whole time of day and replaces what hours, minutes and seconds added up to.
    if (secondsInDay >= 0)
        secs = secondsInDay;
    return joinDays(date, secs);
}

// -------------------------------------------------------- date truncation

namespace {

enum class DateUnit { Century, Year, IsoYear, Quarter, Month, Week, IsoWeek, MonthWeek, Day, WeekStart, Hour, Minute };

// Maps the unit argument of truncation and rounding, trimmed and in any case. It must be one whole
// name, not a format model; several names share a unit, and seconds are not among them.
std::optional<DateUnit> dateUnit(QStringView text)
{
    const QString u = text.trimmed().toString().toUpper();
    static const std::array<std::pair<const char16_t*, DateUnit>, 30> units = {{
        {u"CC", DateUnit::Century}, {u"SCC", DateUnit::Century},
        {u"SYYYY", DateUnit::Year}, {u"YYYY", DateUnit::Year}, {u"YEAR", DateUnit::Year},
        {u"SYEAR", DateUnit::Year}, {u"YYY", DateUnit::Year}, {u"YY", DateUnit::Year}, {u"Y", DateUnit::Year},
        {u"IYYY", DateUnit::IsoYear}, {u"IYY", DateUnit::IsoYear}, {u"IY", DateUnit::IsoYear}, {u"I", DateUnit::IsoYear},
        {u"Q", DateUnit::Quarter},
        {u"MONTH", DateUnit::Month}, {u"MON", DateUnit::Month}, {u"MM", DateUnit::Month}, {u"RM", DateUnit::Month},
        {u"WW", DateUnit::Week}, {u"IW", DateUnit::IsoWeek}, {u"W", DateUnit::MonthWeek},
        {u"DDD", DateUnit::Day}, {u"DD", DateUnit::Day}, {u"J", DateUnit::Day},
        {u"DAY", DateUnit::WeekStart}, {u"DY", DateUnit::WeekStart}, {u"D", DateUnit::WeekStart},
        {u"HH", DateUnit::Hour}, {u"HH12", DateUnit::Hour}, {u"HH24", DateUnit::Hour},
    }};
    for (const auto& [name, unit] : units) {
        if (u == QStringView(name))
            return unit;
    }
    if (u == u"MI")
        return DateUnit::Minute;
    return std::nullopt;
}

QDate isoYearStart(int isoYearNumber)
{
    // Week 1 holds January 4th; it starts on its Monday.
    const QDate jan4(isoYearNumber, 1, 4);
    // January 4th 2020 was a Saturday, day 6, so five days are taken off and ISO year 2020 starts
    // on 30/12/2019.
    return jan4.addDays(1 - jan4.dayOfWeek());
}

// Start of the unit holding `m`, and the start of the next one.
std::pair<double, double> unitBounds(const Moment& m, DateUnit unit)
{
    const QDate d = m.date;
    auto days = [](QDate date) { return joinDays(date, 0); };
    switch (unit) {
    case DateUnit::Century: {
        // Centuries start in a year ending in 01: 2000 gives 1999 / 100 * 100 + 1 = 1901, and 2001
        // gives 2001.
        const QDate start((d.year() - 1) / 100 * 100 + 1, 1, 1);
        return {days(start), days(start.addYears(100))};
    }
    case DateUnit::Year: {
        const QDate start(d.year(), 1, 1);
        return {days(start), days(start.addYears(1))};
    }
    case DateUnit::IsoYear: {
        const int y = isoYear(d);
        return {days(isoYearStart(y)), days(isoYearStart(y + 1))};
    }
    case DateUnit::Quarter: {
        // Integer division finds the first month of the quarter: August gives 7 / 3 * 3 + 1 = 7,
        // so the quarter starts in July.
        const QDate start(d.year(), (d.month() - 1) / 3 * 3 + 1, 1);
        return {days(start), days(start.addMonths(3))};
    }
    case DateUnit::Month: {
        const QDate start(d.year(), d.month(), 1);
        return {days(start), days(start.addMonths(1))};
    }
    case DateUnit::Week: {
        // Weeks here start on the weekday of January 1st, and those of MonthWeek below on the
        // weekday of the month's first day.
        const QDate start = d.addDays(-((d.dayOfYear() - 1) % 7));
        return {days(start), days(start.addDays(7))};
    }
    case DateUnit::IsoWeek: {
        const QDate start = d.addDays(1 - d.dayOfWeek());
        return {days(start), days(start.addDays(7))};
    }
    case DateUnit::MonthWeek: {
        const QDate start = d.addDays(-((d.day() - 1) % 7));
        return {days(start), days(start.addDays(7))};
    }
    case DateUnit::Day:
        return {days(d), days(d.addDays(1))};
    case DateUnit::WeekStart: {
        const QDate start = d.addDays(-(d.dayOfWeek() % 7)); // weeks start on Sunday
        return {days(start), days(start.addDays(7))};
    }
    case DateUnit::Hour:
    case DateUnit::Minute: {
        const int step = unit == DateUnit::Hour ? 3600 : 60;
        const int start = m.secs / step * step;
        // From 23:00 on, the next hour would start at second 86400, which is no time of the same
        // day, so midnight of the following day is taken.
        const double next = start + step >= kSecsPerDay ? days(d.addDays(1)) : joinDays(d, start + step);
        return {joinDays(d, start), next};
    }
    }
    return {days(d), days(d)};
}

// Whether `m` lies in the upper half of its unit, by Oracle's calendar rules.
bool roundsUp(const Moment& m, DateUnit unit, double start, double next, double value)
{
    const QDate d = m.date;
    switch (unit) {
    case DateUnit::Century:
        // The first 50 years of a century round down: 1950 is 49 years after 1901 and stays there,
        // while 1951 is 50 years after it and goes to 2001.
        return d.year() - ((d.year() - 1) / 100 * 100 + 1) >= 50;
    case DateUnit::Year:
        return d.month() >= 7;
    case DateUnit::Quarter: {
        // A quarter turns on the 16th of its second month: February 15th rounds to January 1st and
        // February 16th to April 1st.
        const int inQuarter = (d.month() - 1) % 3;
        return inQuarter == 2 || (inQuarter == 1 && d.day() >= 16);
    }
    case DateUnit::Month:
        // The 16th is the limit whatever the month's length, in February too.
        return d.day() >= 16;
    case DateUnit::Day:
        return m.secs >= kSecsPerDay / 2;
    case DateUnit::Hour:
        return m.secs % 3600 >= 1800;
    case DateUnit::Minute:
        return m.secs % 60 >= 30;
    default:
        return std::fabs(value - start) >= std::fabs(next - start) / 2;
    }
}

std::optional<double> truncOrRound(double days, QStringView unitText, bool round, QString* error)
{
    const auto unit = dateUnit(unitText);
    if (!unit) {
        setError(error, oraerr::BadPrecision);
        return std::nullopt;
    }
    const Moment m = splitDays(days);
    if (!std::isfinite(days) || !validYear(m)) {
        setError(error, oraerr::YearRange);
        return std::nullopt;
    }
    // Truncating gives the start of the unit; rounding gives either that or the start of the next
    // one. 16/02/2024 by MM is truncated to 01/02/2024 and rounded to 01/03/2024.
    const auto [start, next] = unitBounds(m, *unit);
    if (round && roundsUp(m, *unit, start, next, joinDays(m.date, m.secs))) {
        // 31/12/9999 rounded to its year would be year 10000.
        if (!isOracleDate(next)) {
            setError(error, oraerr::YearRange);
            return std::nullopt;
        }
        return next;
    }
    return start;
}

QDate addMonthsKeepingLastDay(QDate d, qint64 months)
{
    // Counts months from year 0, so that adding is a single sum: January 2024 is 24288, one more
    // is 24289, and that splits back into 2024 and February. Below zero the division has to round
    // down, which the -11 does.
    const qint64 index = static_cast<qint64>(d.year()) * 12 + (d.month() - 1) + months;
    const int year = static_cast<int>(index >= 0 ? index / 12 : (index - 11) / 12);
    const int month = static_cast<int>(index - static_cast<qint64>(year) * 12) + 1;
    const int lastDay = QDate(year, month, 1).daysInMonth();
    // The last day of a month stays the last day: 31/01/2024 plus one month is 29/02/2024, and
    // 29/02/2024 plus one is 31/03/2024. A day the target month lacks is also cut to its last one.
    const int day = (d.day() == d.daysInMonth() || d.day() > lastDay) ? lastDay : d.day();
    return QDate(year, month, day);
}

} // namespace

std::optional<double> truncOracleDate(double days, QStringView unit, QString* error)
{
    return truncOrRound(days, unit, false, error);
}

std::optional<double> roundOracleDate(double days, QStringView unit, QString* error)
{
    return truncOrRound(days, unit, true, error);
}

bool isOracleDate(double days)
{
    // The finite test comes first so that splitDays() does not get a NaN or an infinity.
    return std::isfinite(days) && validYear(splitDays(days));
}

// Keeps the time of day and does not check the range: the result can be NaN or lie outside
// Oracle's years, which isOracleDate() tells.
double addOracleMonths(double days, qint64 months)
{
    const Moment m = splitDays(days);
    return joinDays(addMonthsKeepingLastDay(m.date, months), m.secs);
}

namespace {

// Before 30/12/1899 a day count's fraction runs forward from its midnight
// (-1.25 is 29/12/1899 06:00): arithmetic works on a count that runs forward
// all along, to whole seconds as a DATE keeps them.
double forwardDays(double days)
{
    if (days >= 0)
        return days;
    // ceil() finds the midnight the fraction belongs to: for -1.25 that is -1, the fraction is
    // 0.25, and the forward count is -0.75.
    const double day = std::ceil(days);
    return day + (day - days);
}

double dayCount(double forward)
{
    // The way back from forwardDays(): -0.75 has the floor -1 and the time 0.25, which gives -1.25
    // again. Rounding to whole seconds first removes the noise a floating-point sum leaves, which
    // could otherwise put a midnight on the day before.
    forward = std::round(forward * kSecsPerDay) / kSecsPerDay;
    const double day = std::floor(forward);
    const double time = forward - day;
    return day < 0 ? day - time : day + time;
}

} // namespace

std::optional<double> addOracleDays(double days, double delta)
{
    // The sum is taken on the forward count: -1.25 (29/12/1899 06:00) plus 0.5 is -0.75 + 0.5 =
    // -0.25, which turns back into -1.75, 18:00 of the same day. Adding to -1.25 directly would
    // give -0.75, which means the next day.
    const double sum = dayCount(forwardDays(days) + delta);
    if (!isOracleDate(days) || !std::isfinite(sum) || !isOracleDate(sum))
        return std::nullopt;
    return sum;
}

double oracleDaysBetween(double later, double earlier)
{
    // Both counts are made to run forward first, so the difference is right across 30/12/1899 too.
    // It is negative when `later` is the earlier one.
    return forwardDays(later) - forwardDays(earlier);
}

// Moves to the last day of the month and keeps the time of day.
double lastDayOfMonth(double days)
{
    const Moment m = splitDays(days);
    return joinDays(QDate(m.date.year(), m.date.month(), m.date.daysInMonth()), m.secs);
}

double monthsBetween(double later, double earlier)
{
    const Moment a = splitDays(later);
    const Moment b = splitDays(earlier);
    const double months = (a.date.year() - b.date.year()) * 12.0 + (a.date.month() - b.date.month());
    // Equal days of the month, or two month ends, give a whole number and the times are ignored:
    // 31/03/2024 against 29/02/2024 is exactly 1.
    const bool bothLast = a.date.day() == a.date.daysInMonth() && b.date.day() == b.date.daysInMonth();
    if (a.date.day() == b.date.day() || bothLast)
        return months;
    // The rest is counted in months of 31 days, whatever the real length: 15/03 against 01/02 of a
    // year, both at midnight, is 1 + 14/31, about 1.45. An earlier day of the month makes this
    // part negative.
    const double dayDiff = (a.date.day() - b.date.day()) + static_cast<double>(a.secs - b.secs) / kSecsPerDay;
    return months + dayDiff / 31.0;
}

// ------------------------------------------------------- public helpers

std::optional<double> oracleTextToDate(QStringView text, QStringView formatModel)
{
    // Drops the error text, so a caller learns only that the text did not fit. Fields missing from
    // the model come from the current date.
    return parseOracleDate(text, formatModel, QDate::currentDate(), nullptr);
}

QString oracleDateToText(double days, QStringView formatModel)
{
    // A bad model and a date outside the range both come out as an empty text, with no message.
    return formatOracleDate(days, formatModel, nullptr).value_or(QString());
}

} // namespace tavro::db::oracle
