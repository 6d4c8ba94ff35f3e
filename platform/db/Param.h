#pragma once

#include "platform/types/DateTime.h"
#include "platform/types/Variant.h"

#include <QString>

namespace tavro::db {

// One named parameter of a statement. The value keeps the type it was bound
// with: 32-bit integer, double, text, date-time, or null.
class Param {
public:
    explicit Param(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    bool isBound() const { return m_bound; }
    const Variant& value() const { return m_value; }
    bool isNull() const { return m_value.isEmptyOrNull(); }

    void setAsInteger(int v) { set(Variant::fromInt32(v)); }
    void setAsFloat(double v) { set(Variant::fromDouble(v)); }
    void setAsString(const QString& v) { set(Variant::fromString(v)); }
    void setAsDateTime(DateTime v) { set(Variant::fromDateTime(v)); }
    void setAsDate(DateTime v) { set(Variant::fromDateTime(v.datePart())); }
    void setValue(const Variant& v) { set(v); }
    void clear() { set(Variant::null()); }

private:
    void set(Variant v) { m_value = std::move(v); m_bound = true; }

    QString m_name;
    Variant m_value;
    bool m_bound = false;
};

} // namespace tavro::db
