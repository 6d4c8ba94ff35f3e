#pragma once

#include "platform/db/odbc/OdbcErrors.h"

#include <QString>

#include <sql.h>

#include <vector>

// The driver manager's environment and what the backend reads of its
// handles: texts, diagnostics, and failures raised as DatabaseError.
namespace tavro::db::odbc {

// The process's one ODBC environment (ODBC 3), made at first use.
SQLHENV environment();

// A driver's UTF-16 text of `length` units.
QString fromSqlWChars(const SQLWCHAR* text, qsizetype length);

// The diagnostic records of a handle, first to last.
std::vector<OdbcDiagnostic> diagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// Throws the handle's first diagnostic as a DatabaseError, `fallback` where
// it has none.
[[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);

// fail() when `rc` is neither success nor SQL_NO_DATA; `what` names the call.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

// A text the driver reports of a connection (SQLGetInfo); empty when it
// reports none.
QString infoText(SQLHDBC dbc, SQLUSMALLINT info);

} // namespace tavro::db::odbc
