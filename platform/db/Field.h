#pragma once

#include "platform/db/Backend.h"
#include "platform/types/DateTime.h"
#include "platform/types/Variant.h"

#include <QString>

namespace tavro::db {

class Query;

// One column of an open query, read at the query's current row.
class Field {
public:
    Field(Query* query, int index, QString name, FieldKind kind)
        : m_query(query), m_index(index), m_name(std::move(name)), m_kind(kind) {}

    const QString& fieldName() const { return m_name; }
    int index() const { return m_index; }
    FieldKind kind() const { return m_kind; }

    // Number pattern for numeric fields, date-time format for date fields.
    void setDisplayFormat(const QString& format) { m_displayFormat = format; }
    const QString& displayFormat() const { return m_displayFormat; }

    Variant value() const;
    bool isNull() const;
    // Text form under the module's formatting settings; null gives "".
    QString asString() const;
    // Null reads as 0; text is parsed under the formatting settings.
    double asFloat() const;
    int asInteger() const;
    DateTime asDateTime() const;
    // Text with the display format applied, as grids and reports show it.
    QString displayText() const;

    // In-memory edit of the current row; the query must be in edit mode.
    void setValue(const Variant& value);

private:
    Query* m_query;
    int m_index;
    QString m_name;
    FieldKind m_kind;
    QString m_displayFormat;
};

// Text of a value as a field of `kind` with `format` shows it.
QString formatFieldValue(const Variant& value, FieldKind kind, const QString& format);

} // namespace tavro::db
