#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

namespace tavro::db::oracle {

// Whether a statement may call `name` (upper-case, as an unquoted name is
// read): the Oracle functions the translator passes on, which every target
// engine provides under its dialect's function name. An engine's other
// built-ins and its own helpers are not part of the dialect.
bool isOracleFunction(QStringView name);
// All of them, upper-case: what a target engine must provide.
const QSet<QString>& oracleFunctionNames();

} // namespace tavro::db::oracle
