#pragma once

#include <QString>

namespace tavro::db::odbc {

// One diagnostic record of a failed ODBC call.
struct OdbcDiagnostic {
    QString sqlState;  // five characters; the server's own for server errors
    int nativeError = 0;
    QString message;   // as the driver words it, prefixes included
};

// The text of a DatabaseError for a server failure: the server's message,
// led by the ORA code the suite's error table knows when the failure has an
// Oracle equivalent. An Oracle server's message is kept as it is.
QString oracleStyleMessage(const OdbcDiagnostic& diagnostic);

} // namespace tavro::db::odbc
