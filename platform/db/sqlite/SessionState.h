#pragma once

#include "platform/db/oracle/OracleFormat.h"
#include "platform/types/Decimal.h"

#include <QString>

#include <unordered_map>

namespace tavro::db::sqlite {

// What the SQL functions of one embedded connection need to know about the
// session they serve. Owned by the connection; functions get a pointer to it.
struct SessionState {
    QString user;                // as logged on; USER reports it upper-cased
    double clockOffsetDays = 0;  // added to the machine clock for SYSDATE (tests shift it)
    oracle::NlsSettings nls;
    // The number characters the client announced at logon (its date format
    // is not used); the separators may be equal or null, as the client has them.
    oracle::NlsSettings client;
    // The decimals behind the doubles this statement's arithmetic rounded
    // (quotients, averages: more digits than a double keeps), by the
    // double's bits. A value that crosses a subquery or a function as a
    // double is read back as the decimal it stands for, as Oracle keeps all
    // 38 digits from one level of a query to the next. Cleared when a
    // statement starts, so that no statement depends on an earlier one.
    std::unordered_map<quint64, Decimal> roundedDecimals;
};

} // namespace tavro::db::sqlite
