#pragma once

#include "platform/db/sqlite/SessionState.h"

struct sqlite3;

namespace tavro::db::sqlite {

// Registers Oracle's scalar functions on the connection (UPPER, SUBSTR,
// TO_CHAR, TRUNC, ... overriding SQLite's built-ins of the same name) and the
// internal ones the translator emits (ora_concat, ora_calc, ora_sysdate,
// ora_user, ora_implicit_date, ora_implicit_number). `state` outlives the
// connection and may change between statements; null means default settings
// and no user. Throws DatabaseError when SQLite refuses a registration.
void registerOracleFunctions(sqlite3* db, SessionState* state);

// Oracle semantics that are settings rather than functions: a case-sensitive
// LIKE, a double-quoted name that is always an identifier, and DUAL as a
// one-row table of the session (ora_dual). Throws DatabaseError when SQLite
// refuses one of them.
void setOracleLikeBehaviour(sqlite3* db);

} // namespace tavro::db::sqlite
