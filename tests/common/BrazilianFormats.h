#pragma once

#include "platform/types/FormatSettings.h"

namespace tavro::testsupport {

// Brazilian separators while a test runs, whatever the machine's locale (the
// module sets them from the session's language at DBSync).
class BrazilianFormats {
public:
    BrazilianFormats() : m_saved(db::FormatSettings::global())
    {
        db::FormatSettings& fs = db::FormatSettings::global();
        fs.decimalSeparator = QLatin1Char(',');
        fs.thousandSeparator = QLatin1Char('.');
        fs.dateSeparator = QLatin1Char('/');
        fs.shortDateFormat = QStringLiteral("dd/mm/yyyy");
        fs.longTimeFormat = QStringLiteral("hh:nn:ss");
    }
    ~BrazilianFormats() { db::FormatSettings::global() = m_saved; }
    BrazilianFormats(const BrazilianFormats&) = delete;
    BrazilianFormats& operator=(const BrazilianFormats&) = delete;

private:
    db::FormatSettings m_saved;
};

} // namespace tavro::testsupport
