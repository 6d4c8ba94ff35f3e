#pragma once

#include "platform/types/Variant.h"

#include <QString>

class QIODevice;

namespace tavro::db {
class Query;
}

// A list as comma-separated values (RFC 4180): a header of the column
// names, then the rows in list order, records ended by CRLF, UTF-8. Values
// are written for machines, not in the screen's display formats: NULL as an
// empty field, numbers in plain decimal with "." and no exponent (integral
// values without decimals), dates as YYYY-MM-DD, or YYYY-MM-DD HH:MM:SS when
// the time is not midnight.
namespace tavro::exporting {

QString csvNumber(double value);
QString csvDateTime(db::DateTime value);
// The field of one value, quoted when it needs to be.
QString csvField(const db::Variant& value);
// Quotes a text containing a comma, a double quote, CR or LF.
QString csvQuoted(const QString& text);

// Writes every row of an open query; reads the rows it has not fetched yet
// without moving the query's current row. Throws when the query is closed
// or the device refuses the text.
void writeCsv(db::Query& query, QIODevice& device);
// The same into a file, written whole or not at all: an existing file is
// replaced only once the new one is complete. Throws saying why it failed.
void writeCsvFile(db::Query& query, const QString& path);

} // namespace tavro::exporting
