#pragma once

#include <QChar>
#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <string>
#include <vector>

// Oracle's conversions between numbers, dates and text, as an engine's SQL
// functions and a server's dialect need them. Every function is pure;
// failures are reported through `error` with Oracle's own message text.
namespace tavro::db::oracle {

// National-language settings of one session: how the server reads and
// writes dates and numbers given as text.
struct NlsSettings {
    QString dateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS"); // Oracle format model
    QChar decimalSeparator = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(',');
};

namespace oraerr {
inline constexpr const char* DivisorIsZero = "ORA-01476: divisor is equal to zero";
inline constexpr const char* InvalidNumber = "ORA-01722: invalid number";
inline constexpr const char* NumericOverflow = "ORA-01426: numeric overflow";
inline constexpr const char* InvalidNumberFormat = "ORA-01481: invalid number format model";
inline constexpr const char* NonNumeric = "ORA-01858: a non-numeric character was found where a numeric was expected";
inline constexpr const char* LiteralMismatch = "ORA-01861: literal does not match format string";
inline constexpr const char* InvalidMonth = "ORA-01843: not a valid month";
inline constexpr const char* DayOfMonth = "ORA-01847: day of month must be between 1 and last day of month";
inline constexpr const char* DayNotInMonth = "ORA-01839: date not valid for month specified";
inline constexpr const char* PictureEnds = "ORA-01830: date format picture ends before converting entire input string";
inline constexpr const char* NotLongEnough = "ORA-01840: input value not long enough for date format";
inline constexpr const char* TextTooLong = "ORA-01489: result of string concatenation is too long";
inline constexpr const char* YearRange = "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
inline constexpr const char* InvalidWeekday = "ORA-01846: not a valid day of the week";
inline constexpr const char* DayOfYear = "ORA-01848: day of year must be between 1 and 365 (366 for leap year)";
inline constexpr const char* Hour12 = "ORA-01849: hour must be between 1 and 12";
inline constexpr const char* Hour24 = "ORA-01850: hour must be between 0 and 23";
inline constexpr const char* Minutes = "ORA-01851: minutes must be between 0 and 59";
inline constexpr const char* Seconds = "ORA-01852: seconds must be between 0 and 59";
inline constexpr const char* SecondsInDay = "ORA-01853: seconds in day must be between 0 and 86399";
inline constexpr const char* JulianDate = "ORA-01854: julian date must be between 1 and 5373484";
inline constexpr const char* AmPmRequired = "ORA-01855: AM/A.M. or PM/P.M. required";
inline constexpr const char* LengthMismatch = "ORA-01862: the numeric value does not match the length of the format item";
inline constexpr const char* NotInInputFormat = "ORA-01820: format code cannot appear in date input format";
inline constexpr const char* DateFormatUnknown = "ORA-01821: date format not recognized";
inline constexpr const char* BadPrecision = "ORA-01899: bad precision specifier";
// "ORA-01428: argument '%1' is out of range"
QString argumentOutOfRange(double value);
} // namespace oraerr

// A number as Oracle's NUMBER holds it: decimal digits. Doubles are read to
// 15 significant digits (17 from 1e15 up), the precision they carry, so that
// binary noise (0.1 + 0.2, 2.675) rounds and prints as the decimal value.
class OracleDecimal {
public:
    static OracleDecimal fromDouble(double value);
    static OracleDecimal fromInteger(qint64 value);

    bool isZero() const { return m_digits.empty(); }
    bool isNegative() const { return m_negative; }
    // Half away from zero at `places` decimals; a negative count rounds left of the point.
    void round(int places);
    void truncate(int places);
    bool hasFraction() const { return static_cast<int>(m_digits.size()) > m_exponent; }
    double toDouble() const;
    std::string integerDigits() const;  // "" below 1
    std::string fractionDigits() const; // without trailing zeros
    // Oracle's text of a number without format: "-.5", "12", "1234.5".
    QString toText(QChar decimalSeparator) const;

private:
    bool m_negative = false;
    std::string m_digits; // significant digits, no leading or trailing zeros
    int m_exponent = 0;   // value = 0.digits x 10^exponent
};

// Number format models (TO_CHAR / TO_NUMBER).
bool isOracleNumberFormat(QStringView format);
std::optional<QString> formatOracleNumber(const OracleDecimal& value, QStringView format,
                                          const NlsSettings& nls, QString* error);
std::optional<double> parseOracleNumber(QStringView text, QStringView format,
                                        const NlsSettings& nls, QString* error);

// Date format models (TO_CHAR / TO_DATE). `today` supplies the year and
// month a text leaves out.
bool isOracleDateFormat(QStringView format);
// A date format model in its pieces as written: each element (FM and FX
// included) and the text between them, quoted text with its quotes; none
// where the model is not one of dates.
struct DateFormatPiece {
    QString written;
    bool element = false;
    bool fillMode = false; // FM
};
std::optional<std::vector<DateFormatPiece>> dateFormatPieces(QStringView format);
std::optional<QString> formatOracleDate(double days, QStringView format, QString* error);
std::optional<double> parseOracleDate(QStringView text, QStringView format, QDate today,
                                      QString* error);

// TRUNC / ROUND of a date to a unit ('DD', 'MM', 'YYYY', 'HH24', 'IW', ...).
std::optional<double> truncOracleDate(double days, QStringView unit, QString* error);
std::optional<double> roundOracleDate(double days, QStringView unit, QString* error);

// Month arithmetic of ADD_MONTHS, LAST_DAY and MONTHS_BETWEEN.
double addOracleMonths(double days, qint64 months);
// A day count whose year lies in 1..9999, the dates this engine keeps.
bool isOracleDate(double days);
double lastDayOfMonth(double days);
// A date moved by a number of days (nothing outside years 1..9999), and the
// days between two dates.
std::optional<double> addOracleDays(double days, double delta);
double oracleDaysBetween(double later, double earlier);
double monthsBetween(double later, double earlier);

// Oracle's implicit TO_CHAR of a number: integral values without decimals,
// others trimmed of trailing zeros, the session's decimal separator and no
// zero before it ("-.5").
QString oracleNumberToText(double value, const NlsSettings& nls);

// Oracle's implicit TO_NUMBER: blanks trimmed, sign, digits, one session
// decimal separator, exponent. nullopt when the text is not a number.
std::optional<double> oracleTextToNumber(QStringView text, const NlsSettings& nls);

// Reads a text with an Oracle date format model ("DD/MM/YYYY HH24:MI:SS");
// a text that stops before the time fields means midnight. Returns the day
// count since 1899-12-30, nullopt when the text does not match.
std::optional<double> oracleTextToDate(QStringView text, QStringView formatModel);

// Writes a day count with an Oracle date format model; an empty text when
// the model is not one.
QString oracleDateToText(double days, QStringView formatModel);

} // namespace tavro::db::oracle
