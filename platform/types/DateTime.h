#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <compare>

namespace tavro::db {

// A point in time as a day count since 1899-12-30; the fraction is the time
// of day. Negative values count days backwards while the fraction still runs
// forwards from midnight (-1.25 is 1899-12-29 06:00), as the suite stores them.
class DateTime {
public:
    constexpr DateTime() = default;
    constexpr explicit DateTime(double days) : m_days(days) {}

    // Throw ConversionError for a date or time that does not exist.
    static DateTime fromDate(int year, int month, int day);
    static DateTime fromDateTime(int year, int month, int day,
                                 int hour, int minute, int second, int msec = 0);
    static DateTime fromQDate(QDate date);
    static DateTime fromQDateTime(const QDateTime& dateTime); // local wall-clock fields
    static DateTime fromTime(int hour, int minute, int second, int msec = 0);
    static DateTime currentDateTime();

    constexpr double days() const { return m_days; }
    QDate date() const;
    QTime time() const;          // rounded to the millisecond
    QDateTime toQDateTime() const; // local time, no zone shift of the fields
    DateTime datePart() const;   // midnight of the same day
    bool hasTime() const;        // time of day is not midnight (to the millisecond)

    friend constexpr auto operator<=>(DateTime a, DateTime b) { return a.m_days <=> b.m_days; }
    friend constexpr bool operator==(DateTime a, DateTime b) { return a.m_days == b.m_days; }

private:
    double m_days = 0.0;
};

} // namespace tavro::db
