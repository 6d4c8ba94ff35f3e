#pragma once

#include <QChar>
#include <QString>

namespace tavro::db::sqlite {

// National-language settings of one embedded session: how the server reads
// and writes dates and numbers given as text.
struct NlsSettings {
    QString dateFormat = QStringLiteral("DD/MM/YYYY HH24:MI:SS"); // Oracle format model
    QChar decimalSeparator = QLatin1Char('.');
    QChar groupSeparator = QLatin1Char(',');
};

// What the SQL functions of one embedded connection need to know about the
// session they serve. Owned by the connection; functions get a pointer to it.
struct SessionState {
    QString user;                // as logged on; USER reports it upper-cased
    double clockOffsetDays = 0;  // added to the machine clock for SYSDATE (tests shift it)
    NlsSettings nls;
    // The number characters the client announced at logon (its date format
    // is not used); the separators may be equal or null, as the client has them.
    NlsSettings client;
};

} // namespace tavro::db::sqlite
