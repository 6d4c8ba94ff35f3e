#pragma once

#include "platform/types/DateTime.h"

#include <QString>
#include <QtGlobal>

#include <compare>
#include <concepts>
#include <iosfwd>
#include <utility>
#include <variant>

QT_BEGIN_NAMESPACE
class QDebug;
QT_END_NAMESPACE

namespace tavro::db {

class FormatSettings;

// A fixed-point amount with four decimals, held as value × 10000.
class Currency {
public:
    constexpr Currency() = default;
    static constexpr Currency fromScaled(qint64 scaled)
    {
        Currency c;
        c.m_scaled = scaled;
        return c;
    }
    // Rounds half away from zero at the fourth decimal; throws
    // ConversionError for a value out of range.
    static Currency fromDouble(double value);

    double toDouble() const { return static_cast<double>(m_scaled) / 10000.0; }
    constexpr qint64 scaled() const { return m_scaled; }

    friend constexpr auto operator<=>(Currency, Currency) = default;

private:
    qint64 m_scaled = 0;
};

enum class VariantKind {
    Empty, Null,
    Int8, Int16, Int32, Int64,
    UInt8, UInt16, UInt32, UInt64,
    Single, Double, Currency, DateTime, Boolean, String
};

// A tagged value as Delphi's Variant has it: key values, lookup results and
// grid cells. Conversions follow Delphi: Empty reads as 0 and "", Null reads
// as "" but refuses to become a number or a date, True is -1 as a number.
class Variant {
public:
    Variant() noexcept = default;
    Variant(int value) : m_kind(VariantKind::Int32), m_data(qint64(value)) {}
    Variant(qint64 value) : m_kind(VariantKind::Int64), m_data(value) {}
    Variant(double value) : m_kind(VariantKind::Double), m_data(value) {}
    // Only a real bool: a pointer must not silently become a Boolean.
    template <std::same_as<bool> B>
    Variant(B value) : m_kind(VariantKind::Boolean), m_data(static_cast<bool>(value)) {}
    Variant(QString value) : m_kind(VariantKind::String), m_data(std::move(value)) {}
    Variant(const char* utf8) : m_kind(VariantKind::String), m_data(QString::fromUtf8(utf8)) {}
    Variant(DateTime value) : m_kind(VariantKind::DateTime), m_data(value) {}
    Variant(Currency value) : m_kind(VariantKind::Currency), m_data(value) {}

    static Variant null();
    static Variant fromInt8(qint8 value);
    static Variant fromInt16(qint16 value);
    static Variant fromInt32(qint32 value);
    static Variant fromInt64(qint64 value);
    static Variant fromUInt8(quint8 value);
    static Variant fromUInt16(quint16 value);
    static Variant fromUInt32(quint32 value);
    static Variant fromUInt64(quint64 value);
    static Variant fromSingle(float value);
    static Variant fromDouble(double value);
    static Variant fromCurrency(Currency value);
    static Variant fromDateTime(DateTime value);
    static Variant fromBool(bool value);
    static Variant fromString(QString value);

    VariantKind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == VariantKind::Empty; }
    bool isNull() const { return m_kind == VariantKind::Null; }
    bool isEmptyOrNull() const { return isEmpty() || isNull(); }
    bool isNumeric() const;   // integer, float or currency
    bool isInteger() const;
    bool isString() const { return m_kind == VariantKind::String; }
    bool isDateTime() const { return m_kind == VariantKind::DateTime; }
    QString kindName() const; // Delphi's type name: "Integer", "Double", "Date", ...
    static QString kindName(VariantKind kind);

    // Each throws ConversionError naming the value when it cannot convert.
    // Texts are read under the settings given, or the module-wide ones.
    qint64 toInt64() const;
    qint64 toInt64(const FormatSettings& settings) const;
    int toInt() const;
    int toInt(const FormatSettings& settings) const;
    double toDouble() const;
    double toDouble(const FormatSettings& settings) const;
    DateTime toDateTime() const;
    DateTime toDateTime(const FormatSettings& settings) const;
    bool toBool() const;
    QString toString() const;
    QString toString(const FormatSettings& settings) const;

    // The value as an error message shows it: plain separators, strings
    // quoted, the kind name for Empty and Null.
    QString describe() const;

    friend bool operator==(const Variant& a, const Variant& b);

private:
    using Storage = std::variant<std::monostate, qint64, quint64, float, double,
                                 Currency, DateTime, bool, QString>;

    Variant(VariantKind kind, Storage data) : m_kind(kind), m_data(std::move(data)) {}

    qint64 toInt64As(const FormatSettings& settings, const char* target) const;

    VariantKind m_kind = VariantKind::Empty;
    Storage m_data;
};

QDebug operator<<(QDebug debug, const Variant& value);
QDebug operator<<(QDebug debug, Currency value);

// Readable values in test failures.
void PrintTo(const Variant& value, std::ostream* os);
void PrintTo(Currency value, std::ostream* os);

} // namespace tavro::db
