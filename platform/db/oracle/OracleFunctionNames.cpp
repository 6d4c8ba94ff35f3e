/*
 * Keeps one fixed set of upper-case function names and answers membership questions from it.
 * isOracleFunction looks names up in the set that oracleFunctionNames returns, so the check and
 * the published list cannot drift apart: adding a name here changes both at once.
 */
#include "platform/db/oracle/OracleFunctionNames.h"

namespace tavro::db::oracle {

const QSet<QString>& oracleFunctionNames()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Initialisation of a local static is thread-safe in C++11 and later.
    static const QSet<QString> names{
        // Aggregates, windows and null handling every engine has.
        QStringLiteral("COUNT"), QStringLiteral("SUM"), QStringLiteral("AVG"), QStringLiteral("MIN"),
        QStringLiteral("MAX"), QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"), QStringLiteral("DENSE_RANK"),
        QStringLiteral("LAG"), QStringLiteral("LEAD"), QStringLiteral("FIRST_VALUE"), QStringLiteral("LAST_VALUE"),
        QStringLiteral("NTILE"), QStringLiteral("COALESCE"), QStringLiteral("NULLIF"),
        // Text.
        QStringLiteral("UPPER"), QStringLiteral("LOWER"), QStringLiteral("INITCAP"), QStringLiteral("SUBSTR"),
        QStringLiteral("INSTR"), QStringLiteral("LENGTH"), QStringLiteral("REPLACE"), QStringLiteral("LPAD"),
        QStringLiteral("RPAD"), QStringLiteral("LTRIM"), QStringLiteral("RTRIM"), QStringLiteral("TRIM"),
        QStringLiteral("CHR"), QStringLiteral("ASCII"),
        // Nulls and comparison.
        QStringLiteral("NVL"), QStringLiteral("NVL2"), QStringLiteral("GREATEST"), QStringLiteral("LEAST"),
        // Numbers.
        QStringLiteral("TRUNC"), QStringLiteral("ROUND"), QStringLiteral("MOD"), QStringLiteral("SIGN"),
        QStringLiteral("ABS"), QStringLiteral("FLOOR"), QStringLiteral("CEIL"), QStringLiteral("POWER"),
        QStringLiteral("SQRT"),
        // Conversions and dates.
        QStringLiteral("TO_CHAR"), QStringLiteral("TO_DATE"), QStringLiteral("TO_NUMBER"),
        QStringLiteral("ADD_MONTHS"), QStringLiteral("LAST_DAY"), QStringLiteral("MONTHS_BETWEEN")};
    return names;
}

bool isOracleFunction(QStringView name)
{
    // The comparison is exact: "NVL" is found, "nvl" is not, so the caller upper-cases first.
    return oracleFunctionNames().contains(name.toString());
}

} // namespace tavro::db::oracle
