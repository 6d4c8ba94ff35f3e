#pragma once

#include "platform/types/DateTime.h"

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace tavro::db {

// Number and date formats of the module, in Delphi's terms: date formats use
// the tokens d, dd, m, mm, yy, yyyy ("/" stands for dateSeparator), time
// formats h, hh, n, nn, s, ss, z, zzz (":" stands for timeSeparator).
class FormatSettings {
public:
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QChar dateSeparator = QLatin1Char('/');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    // Two-digit years fall within this many years before the current one
    // and the years after it up to a century.
    int twoDigitYearCenturyWindow = 50;

    static FormatSettings fromLocale(const QLocale& locale);

    // The module-wide settings, taken from the computer's locale on first use.
    static FormatSettings& global();

    // Delphi's FormatFloat: "positive;negative;zero" sections of 0 # , . E+ E-
    // and literal text; the pattern always writes "," and ".", the output
    // shows this object's separators.
    QString formatFloat(QStringView pattern, double value) const;
    // Delphi's FloatToStr: 15 significant digits, no grouping.
    QString floatToStr(double value) const;

    QString formatDate(DateTime value) const;
    QString formatTime(DateTime value) const;
    // The date, then the time only when it is not midnight.
    QString dateTimeToStr(DateTime value) const;
    QString formatDateTime(QStringView delphiFormat, DateTime value) const;

    // The parsers throw ConversionError naming the text.
    double strToFloat(QStringView text) const;
    bool tryStrToFloat(QStringView text, double& value) const;
    qint64 strToInt(QStringView text) const;
    DateTime strToDate(QStringView text) const;
    DateTime strToDateTime(QStringView text) const;

    // The four-digit year for a two-digit one, seen from currentYear.
    int expandTwoDigitYear(int year, int currentYear) const;
};

// value × 10^decimals rounded half away from zero on the value's decimal
// form (2.675 at two places gives 268); nullopt when it is not finite or
// does not fit.
std::optional<qint64> roundToScaled(double value, int decimals);

} // namespace tavro::db
