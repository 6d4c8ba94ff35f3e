#pragma once

#include <QStringList>

namespace tavro::db::odbc {

// Oracle's conversions that PostgreSQL (and orafce) answer otherwise, as
// functions of each session's own temporary schema, made at logon: TO_DATE
// read as Oracle reads a format model (ORA codes included), and dates kept
// within Oracle's years. A session-private schema needs no right beyond the
// session's own and works on a plant of any age.
QStringList oracleSessionFunctions();

// The settings a session starts with, before those functions are made.
QStringList sessionSettings();

} // namespace tavro::db::odbc
