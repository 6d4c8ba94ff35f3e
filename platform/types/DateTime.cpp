#include "platform/types/DateTime.h"

#include "platform/types/Errors.h"

#include <cmath>

namespace tavro::db {

namespace {

constexpr qint64 kMsPerDay = 86400000;

qint64 epochJulianDay()
{
    static const qint64 jd = QDate(1899, 12, 30).toJulianDay();
    return jd;
}

struct Split {
    qint64 day;   // whole days from the epoch
    qint64 msec;  // milliseconds since midnight, 0 .. kMsPerDay-1
};

// Whole days toward zero, time of day from the absolute fraction, rounded to
// the millisecond; a time that rounds up to midnight moves to the next day
// (the previous one for negative counts, whose days run backwards).
Split split(double days)
{
    // Far outside any calendar QDate keeps: clamped so that the conversion
    // below stays defined; callers that must refuse such dates check the year.
    constexpr double kFar = 1e12;
    if (!(days > -kFar))
        days = -kFar;
    else if (days > kFar)
        days = kFar;
    double whole = std::trunc(days);
    qint64 day = static_cast<qint64>(whole);
    qint64 msec = std::llround(std::fabs(days - whole) * kMsPerDay);
    if (msec >= kMsPerDay) {
        msec -= kMsPerDay;
        day += (days < 0) ? -1 : 1;
    }
    return {day, msec};
}

double join(qint64 day, qint64 msec)
{
    double time = static_cast<double>(msec) / kMsPerDay;
    return day < 0 ? static_cast<double>(day) - time : static_cast<double>(day) + time;
}

} // namespace

DateTime DateTime::fromDate(int year, int month, int day)
{
    QDate d(year, month, day);
    if (!d.isValid())
        throw ConversionError(QStringLiteral("Data inválida: %1/%2/%3").arg(day).arg(month).arg(year));
    return fromQDate(d);
}

DateTime DateTime::fromTime(int hour, int minute, int second, int msec)
{
    QTime t(hour, minute, second, msec);
    if (!t.isValid())
        throw ConversionError(QStringLiteral("Hora inválida: %1:%2:%3").arg(hour).arg(minute).arg(second));
    return DateTime(join(0, t.msecsSinceStartOfDay()));
}

DateTime DateTime::fromDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    QDate d(year, month, day);
    if (!d.isValid())
        throw ConversionError(QStringLiteral("Data inválida: %1/%2/%3").arg(day).arg(month).arg(year));
    QTime t(hour, minute, second, msec);
    if (!t.isValid())
        throw ConversionError(QStringLiteral("Hora inválida: %1:%2:%3").arg(hour).arg(minute).arg(second));
    return DateTime(join(d.toJulianDay() - epochJulianDay(), t.msecsSinceStartOfDay()));
}

DateTime DateTime::fromQDate(QDate date)
{
    if (!date.isValid())
        throw ConversionError(QStringLiteral("Data inválida"));
    return DateTime(static_cast<double>(date.toJulianDay() - epochJulianDay()));
}

DateTime DateTime::fromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        throw ConversionError(QStringLiteral("Data inválida"));
    return DateTime(join(dateTime.date().toJulianDay() - epochJulianDay(),
                         dateTime.time().msecsSinceStartOfDay()));
}

DateTime DateTime::currentDateTime()
{
    return fromQDateTime(QDateTime::currentDateTime());
}

QDate DateTime::date() const
{
    return QDate::fromJulianDay(split(m_days).day + epochJulianDay());
}

QTime DateTime::time() const
{
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(split(m_days).msec));
}

QDateTime DateTime::toQDateTime() const
{
    return QDateTime(date(), time());
}

DateTime DateTime::datePart() const
{
    return DateTime(static_cast<double>(split(m_days).day));
}

bool DateTime::hasTime() const
{
    return split(m_days).msec != 0;
}

} // namespace tavro::db
