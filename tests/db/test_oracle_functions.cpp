/*
 * Runs SQL expressions against an in-memory SQLite database and compares their results with what
 * Oracle would give: NULL for empty text, decimal arithmetic, ORA- error messages, date masks and
 * session formats. The tables of cases pair an expression with an expected kind and value; check()
 * sends each expression through eval(), which runs it as a SELECT and keeps the first column of
 * the first row. The registered functions and the fixture share one SessionState, so a test
 * changes the user, clock, separators or date format there and the next execution sees it.
 * Registration has to come before the first expression, and statements have to be finalized before
 * the connection closes. The last tests use connections of their own to check registration itself
 * and to match the registered names against the list of Oracle functions.
 */
#include "platform/db/oracle/OracleFormat.h"
#include "platform/db/oracle/OracleFunctionNames.h"
#include "platform/db/sqlite/OracleFunctions.h"
#include "platform/db/sqlite/SessionState.h"
#include "platform/types/DateTime.h"
#include "platform/types/Decimal.h"
#include "platform/types/Errors.h"
#include "tests/common/QtPrinters.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <optional>
#include <set>
#include <string>
#include <vector>

using tavro::db::DateTime;
using tavro::db::shortestNumberText;
using namespace tavro::db::oracle;
using namespace tavro::db::sqlite;

namespace {

// What one SQL expression is expected to give.
struct Expect {
    // Integer and Real also pin down the SQLite storage class, so a result of 2 and one of 2.0
    // count as different. Number leaves the class open, for results where only the value matters.
    enum class Kind { Null, Text, Integer, Real, Number, Error };
    Kind kind = Kind::Null;
    std::string text; // Text: the value; Error: the start of the message
    // Integer expectations pass through this double as well and are cast back to qint64 in
    // check(), so they must be whole numbers a double holds exactly, which is certain up to 2^53.
    double number = 0;
};

// The short makers below keep the case tables readable; each sets the kind together with the one
// field that check() reads for it.
Expect Null() { return {Expect::Kind::Null, {}, 0}; }
Expect Text(std::string t) { return {Expect::Kind::Text, std::move(t), 0}; }
Expect Int(qint64 v) { return {Expect::Kind::Integer, {}, static_cast<double>(v)}; }
Expect Real(double v) { return {Expect::Kind::Real, {}, v}; }
Expect Num(double v) { return {Expect::Kind::Number, {}, v}; } // integer or real
Expect Err(std::string prefix) { return {Expect::Kind::Error, std::move(prefix), 0}; }

// Builds the day count in which the functions exchange dates: whole days before the point, time of
// day after it. 15/12/2026 is day 46371, so 18:00 on that date is 46371.75.
double day(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0)
{
    return DateTime::fromDateTime(y, m, d, hh, mi, ss).days();
}

// A day count as an SQL literal.
std::string lit(double days)
{
    // The shortest form of a double needs far fewer than 64 characters, so the conversion can't
    // run out of room and only the end pointer is used. Shortest exact text matters because SQLite
    // must read back the same double.
    char buf[64];
    const auto end = std::to_chars(buf, buf + sizeof buf, days).ptr; // shortest exact, any locale
    return std::string(buf, end);
}

// expr is pasted after "SELECT ", so it may carry its own FROM, WHERE or a bracketed subquery, as
// in "count(*) FROM lote WHERE ...".
struct Case {
    std::string expr;
    Expect expected;
};

// GoogleTest builds a new fixture for every test, so tables, separators and clock changes made in
// one test don't reach another.
class OracleFunctions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so no test works on a
        // connection that didn't open.
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        state.user = QStringLiteral("tavro_user");
        // "Today" is 2026-06-01 12:00 for the session, whatever the machine says.
        state.clockOffsetDays = day(2026, 6, 1, 12) - DateTime::currentDateTime().days();
        // The state is handed over by address, not as a snapshot: tests alter it after this call
        // and expect the functions to follow. It therefore has to stay alive as long as the
        // connection can run a statement.
        registerOracleFunctions(db, &state);
        // Sets how the connection itself behaves, apart from the functions: LIKE tells upper from
        // lower case, and a double-quoted word is a name and not a string.
        setOracleLikeBehaviour(db);
    }
    // sqlite3_close refuses with SQLITE_BUSY while a prepared statement is left, so a test that
    // prepares its own must finalize it first.
    void TearDown() override { sqlite3_close(db); }

    // Swaps the two separators in the live session, so 1234.5 is written "1234,5" from the next
    // evaluation on, with no new registration. Both change together; a comma serving as decimal
    // and group separator at once would make "1,234" ambiguous.
    void useCommaDecimal()
    {
        state.nls.decimalSeparator = QLatin1Char(',');
        state.nls.groupSeparator = QLatin1Char('.');
    }

    // What one evaluation gave. An empty error means a row was read; the fields i and d hold
    // SQLite's own conversions of the value, so type says which one is the real result.
    struct Result {
        int type = SQLITE_NULL;
        qint64 i = 0;
        double d = 0;
        std::string text;
        std::string error;
    };

    // Prepares, steps once and copies the first column, so later rows and columns are ignored.
    // Errors can show up at either stage: an unknown column while preparing, a bad number or a
    // zero divisor while stepping. Both end up in error.
    Result eval(const std::string& expr)
    {
        Result r;
        sqlite3_stmt* stmt = nullptr;
        const std::string sql = "SELECT " + expr;
        // SQLite sets stmt to null when preparing fails, so there is nothing to finalize on this
        // early return.
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
            r.error = sqlite3_errmsg(db);
            return r;
        }
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            // The type has to be read before the values: once SQLite has converted a column, what
            // sqlite3_column_type returns for it is undefined.
            r.type = sqlite3_column_type(stmt, 0);
            r.i = sqlite3_column_int64(stmt, 0);
            r.d = sqlite3_column_double(stmt, 0);
            // Text is fetched only when the value is text, so a number isn't turned into SQLite's
            // own spelling of it. The length comes from the byte count and not from a terminator,
            // which keeps an embedded NUL.
            if (r.type == SQLITE_TEXT)
                r.text.assign(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                              static_cast<size_t>(sqlite3_column_bytes(stmt, 0)));
        } else {
            // A query that ends without a row comes here too. It leaves a message in error, so a
            // case that expects a value fails instead of passing as NULL.
            r.error = sqlite3_errmsg(db);
        }
        // The pointer from sqlite3_column_text dies with the statement, which is why the text was
        // copied above.
        sqlite3_finalize(stmt);
        return r;
    }

    // Evaluates the cases in order and compares kind first, then value. A wrong value is reported
    // and the loop goes on, but an unexpected SQL error ends this call, leaving the rest of its
    // table unrun.
    void check(const std::vector<Case>& cases)
    {
        for (const Case& c : cases) {
            // Adds the expression to any failure message below, since the line number alone is the
            // same for the whole table.
            SCOPED_TRACE(c.expr);
            const Result r = eval(c.expr);
            const Expect& e = c.expected;
            if (e.kind == Expect::Kind::Error) {
                // Only the start of the message is compared, so "ORA-01839" checks the code and a
                // longer text checks the wording too. An expression that succeeds has an empty
                // error and fails against the prefix.
                EXPECT_EQ(r.error.substr(0, e.text.size()), e.text) << "got type " << r.type << " '" << r.text << "' " << r.d;
                continue;
            }
            // This ASSERT returns from check() only; the calling test carries on with its next
            // statement.
            ASSERT_EQ(r.error, "");
            switch (e.kind) {
            case Expect::Kind::Null:
                EXPECT_EQ(r.type, SQLITE_NULL) << "'" << r.text << "' " << r.d;
                break;
            case Expect::Kind::Text:
                EXPECT_EQ(r.type, SQLITE_TEXT);
                EXPECT_EQ(r.text, e.text);
                break;
            // Both the storage class and the exact value count here, without tolerance.
            case Expect::Kind::Integer:
                EXPECT_EQ(r.type, SQLITE_INTEGER) << r.d;
                EXPECT_EQ(r.i, static_cast<qint64>(e.number));
                break;
            case Expect::Kind::Real:
                EXPECT_EQ(r.type, SQLITE_FLOAT) << r.i;
                // The tolerance is relative, with a floor of 1e-9 for values below 1. For a day
                // count near 46371 it comes to about 4.6e-5 days, or 4 seconds, so minutes are
                // told apart but rounding in the day fraction is not reported.
                EXPECT_NEAR(r.d, e.number, 1e-9 * std::max(1.0, std::fabs(e.number)));
                break;
            case Expect::Kind::Number:
                EXPECT_TRUE(r.type == SQLITE_INTEGER || r.type == SQLITE_FLOAT) << r.type << " '" << r.text << "'";
                EXPECT_NEAR(r.d, e.number, 1e-9 * std::max(1.0, std::fabs(e.number)));
                break;
            // Already handled before the switch; the case is listed so that the switch names every
            // Kind.
            case Expect::Kind::Error:
                break;
            }
        }
    }

    // Runs a prepared statement to its end; every row's columns from `first` on.
    std::vector<std::vector<double>> rows(sqlite3_stmt* stmt, int first)
    {
        // Cells are read as doubles whatever their type, which suits the date columns this helper
        // serves.
        std::vector<std::vector<double>> values;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<double> row;
            // Starting at `first` only leaves columns out of the result. SQLite has still computed
            // them during the step, so a function called for its side effect in column 0 does run.
            for (int c = first; c < sqlite3_column_count(stmt); ++c)
                row.push_back(sqlite3_column_double(stmt, c));
            values.push_back(row);
        }
        // Anything but SQLITE_DONE means the run broke off. EXPECT rather than ASSERT, because the
        // statement must still be reset below and a non-void function can't use ASSERT.
        EXPECT_EQ(rc, SQLITE_DONE) << sqlite3_errmsg(db);
        // Resetting ends this execution, so the next step on the same statement starts a new one
        // from the first row.
        sqlite3_reset(stmt);
        return values;
    }

    // Owned by the fixture: opened in SetUp, closed in TearDown.
    sqlite3* db = nullptr;
    // The functions keep pointing at this object. As a member it is destroyed only after TearDown
    // has closed the connection.
    SessionState state;
};

// ------------------------------------------------------------ concatenation

TEST_F(OracleFunctions, ConcatTreatsNullAsEmptyAndWritesNumbersAsOracle)
{
    // Numbers lose the leading zero and binary noise on their way into text: 0.5 gives ".5", and
    // 0.1 + 0.2, which is 0.30000000000000004 as a double, gives ".3". 9007199254740993 is 2^53 +
    // 1, which no double can hold, so it survives only if integers are written without passing
    // through one. If nothing but empty parts is joined, the result is NULL and not ''.
    check({
        {"ora_concat('a', NULL, 'b')", Text("ab")},
        {"ora_concat(NULL, NULL)", Null()},
        {"ora_concat('', '')", Null()},
        {"ora_concat('Empresa : ', 7, ' - ', 'X')", Text("Empresa : 7 - X")},
        {"ora_concat(0.5, '|', -0.5)", Text(".5|-.5")},
        {"ora_concat(2.0)", Text("2")},
        {"ora_concat(1234.5)", Text("1234.5")},
        {"ora_concat(0.1 + 0.2)", Text(".3")},
        {"ora_concat(1e20)", Text("100000000000000000000")},
        {"ora_concat(9007199254740993)", Text("9007199254740993")},
        {"ora_concat(-0.0)", Text("0")},
        {"ora_concat(12.5, 'kg')", Text("12.5kg")},
    });
    // From here on the decimal comma applies to numbers turned into text. The missing leading zero
    // stays missing, so -0.25 becomes "-,25".
    useCommaDecimal();
    check({
        {"ora_concat(1234.5)", Text("1234,5")},
        {"ora_concat(-0.25)", Text("-,25")},
        {"ora_concat(3)", Text("3")},
    });
}

// ------------------------------------------------------------------ division

TEST_F(OracleFunctions, SumKeepsDecimalTotalsAndWholeNumbersWhole)
{
    // A thousand rows: n runs from 1 to 1000, k is 0, 1 or 2, and w goes from 0.1 to 0.106 in
    // steps of 0.001. The total of w is 1000 * 0.1 plus 3003 * 0.001, because i % 7 adds up to 143
    // * 21 = 3003, hence 103.003.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE p (k INTEGER, w REAL, n INTEGER);"
                           "WITH RECURSIVE r(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM r WHERE i < 1000)"
                           " INSERT INTO p SELECT i % 3, round(0.1 + (i % 7) * 0.001, 3), i FROM r;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    // A thousand weights with three decimals add up to their decimal total,
    // not to a binary approximation of it.
    const Result total = eval("(SELECT sum(w) FROM p)");
    ASSERT_EQ(total.type, SQLITE_FLOAT);
    // Compared for exact equality on purpose. The tolerance in check() is about 1e-7 at this size
    // and would let the drift of a thousand binary additions through.
    EXPECT_EQ(total.d, 103.003);
    // Integer input keeps an integer total (1000 * 1001 / 2 = 500500), one real value makes it
    // real, and no rows or only NULLs give NULL. A total past the 64-bit range turns real, where
    // SQLite's own sum would raise an integer overflow. In the sliding frame the last row adds 999
    // and 1000.
    check({
        {"(SELECT sum(n) FROM p)", Int(500500)},
        {"(SELECT sum(n) FROM p WHERE k = 9)", Null()},
        {"(SELECT sum(x) FROM (SELECT NULL x))", Null()},
        {"(SELECT sum(x) FROM (SELECT 1 x UNION ALL SELECT 2.5))", Real(3.5)},
        {"(SELECT sum(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2))", Real(0.3)},
        // Partial sums add up to the same total as the values themselves, so
        // a statement may group in stages without changing a figure.
        {"(SELECT sum(s) FROM (SELECT sum(w) s FROM p GROUP BY k))", Real(103.003)},
        {"(SELECT sum(s) FROM (SELECT sum(w) s FROM p GROUP BY n % 97))", Real(103.003)},
        {"(SELECT sum(DISTINCT k) FROM p)", Int(3)},
        {"(SELECT sum(x) FROM (SELECT 9223372036854775807 x UNION ALL SELECT 1))", Real(9223372036854775808.0)},
        // Analytic sums, over the whole result and over a sliding frame.
        {"(SELECT max(t) FROM (SELECT sum(w) OVER () t FROM p))", Real(103.003)},
        {"(SELECT sum(n) OVER (ORDER BY n ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM p"
         " ORDER BY n DESC LIMIT 1)",
         Int(1999)},
    });
}

// ora_calc takes a postfix program followed by its arguments: $1 and $2 push them, and an operator
// takes the top two values. '$1 $2 /' with 7 and 2 is thus 7 / 2 = 3.5, where SQLite's own integer
// division gives 3.
TEST_F(OracleFunctions, DivisionNeverTruncatesAndRefusesZero)
{
    // NULL is settled before the divisor is looked at, so NULL / 0 is NULL while 1 / 0 raises
    // ORA-01476. Text operands are read as numbers first. The lowest 64-bit integer divided by -1
    // is 2^63, one more than the type can hold, so the case accepts a real result.
    check({
        {"ora_calc('$1 $2 /', 7, 2)", Real(3.5)},
        {"ora_calc('$1 $2 /', 6, 3)", Int(2)},
        {"ora_calc('$1 $2 /', -7, 2)", Real(-3.5)},
        {"ora_calc('$1 $2 /', 1.5, 0.5)", Num(3)},
        {"ora_calc('$1 $2 /', NULL, 2)", Null()},
        {"ora_calc('$1 $2 /', 2, NULL)", Null()},
        {"ora_calc('$1 $2 /', NULL, 0)", Null()},
        {"ora_calc('$1 $2 /', 1, 0)", Err("ORA-01476: divisor is equal to zero")},
        {"ora_calc('$1 $2 /', 1.5, 0.0)", Err("ORA-01476: divisor is equal to zero")},
        {"ora_calc('$1 $2 /', '6', '4')", Real(1.5)},
        {"ora_calc('$1 $2 /', 'x', 1)", Err("ORA-01722: invalid number")},
        {"ora_calc('$1 $2 /', -9223372036854775808, -1)", Num(9.223372036854775808e18)},
    });
}

// Arithmetic as Oracle's decimal NUMBER: exact on the decimals the doubles
// stand for, a quotient to 38 digits, one rounding to the nearest double.
// Compared as the shortest text of the double, so binary noise shows.
TEST_F(OracleFunctions, ArithmeticIsDecimal)
{
    // '#' introduces a number written in the program itself and '~' negates the top value: '$1 ~
    // $2 *' with 1.1 twice is -1.21. '#1 #3 / #3 *' gives 0.99... with 38 nines, which becomes 1
    // only in the final rounding to a double. The long integers differ in their last digit alone;
    // as doubles they would be equal and leave 0, so 1 proves that no step in between passes
    // through a double.
    const struct {
        const char* expr;
        const char* printed;
    } cases[] = {
        {"ora_calc('#325.141 #321.466 -')", "3.675"},
        {"ora_calc('$1 $2 -', 325.141, 321.466)", "3.675"},
        {"ora_calc('#100 #99.99 -')", "0.01"},
        {"ora_calc('$1 $2 /', 788.095, 7)", "112.585"},
        {"ora_calc('$1 $2 /', 7.784, 7)", "1.112"},
        {"ora_calc('$1 $2 - $3 -', 1000, 984.531, 0)", "15.469"},
        {"ora_calc('#1 #3 / #3 *')", "1"},
        {"ora_calc('$1 ~ $2 *', 1.1, 1.1)", "-1.21"},
        {"ora_calc('#99999999999999999999999999999999999999 #99999999999999999999999999999999999998 -')", "1"},
        {"ora_calc('#123456789012345678901234567890 #10 / #12345678901234567890123456788 -')", "1"},
        {"(SELECT sum(x) FROM (SELECT 0.1 x UNION ALL SELECT 0.2 UNION ALL SELECT 0.3))", "0.6"},
        {"(SELECT avg(x) FROM (SELECT 112.5 x UNION ALL SELECT 112.67))", "112.585"},
        {"(SELECT avg(x) FROM (SELECT 1 x UNION ALL SELECT 2))", "1.5"},
        {"(SELECT sum(x) OVER () FROM (SELECT 309319.7 x UNION ALL SELECT 0.02) LIMIT 1)", "309319.72"},
    };
    // These results skip check(), whose tolerance would hide a difference in the last bits. The
    // shortest text of a double changes as soon as it isn't the one nearest to the expected
    // decimal.
    for (const auto& c : cases) {
        const Result r = eval(c.expr);
        ASSERT_EQ(r.error, "") << c.expr;
        ASSERT_NE(r.type, SQLITE_NULL) << c.expr;
        // Whole results may come back as integer or real; both print as "1", so the table needn't
        // tell them apart.
        const QString printed = r.type == SQLITE_INTEGER ? QString::number(r.i) : shortestNumberText(r.d);
        EXPECT_EQ(printed.toStdString(), c.printed) << c.expr;
    }
    // The first case lets SQLite compare the sum with the literal 0.3, which is equal only if both
    // are the very same double; plain 0.1 + 0.2 = 0.3 is false. A product of 1e600 lies beyond a
    // double and must raise an error instead of giving infinity. '$1 +' lacks its second operand
    // and is refused as a malformed program.
    check({
        {"ora_calc('#0.1 #0.2 +') = 0.3", Int(1)},
        {"ora_calc('$1 $2 +', 2, 3)", Int(5)},
        {"ora_calc('$1 $2 +', 9223372036854775807, 1)", Real(9223372036854775808.0)},
        {"ora_calc('$1 $2 *', 1e300, 1e300)", Err("ORA-01426: numeric overflow")},
        {"ora_calc('$1 $2 +', 1, NULL)", Null()},
        {"ora_calc('$1 +', 1)", Err("ORA-00600")},
        {"(SELECT avg(x) FROM (SELECT NULL x))", Null()},
    });
}

// ------------------------------------------------------------ SYSDATE, USER

TEST_F(OracleFunctions, SysdateIsTheSessionClockToTheSecond)
{
    // Drops the offset set in SetUp, so the result can be held between two readings of the real
    // clock.
    state.clockOffsetDays = 0;
    // The lower bound is cut to a whole second like ora_sysdate itself. Otherwise a reading at
    // 10:00:00.9 would lie after a correct result of 10:00:00.
    const double before = std::floor(DateTime::currentDateTime().days() * 86400) / 86400;
    const Result r = eval("ora_sysdate()");
    const double after = DateTime::currentDateTime().days();
    ASSERT_EQ(r.type, SQLITE_FLOAT);
    // 1e-9 days is less than a tenth of a millisecond, enough for the rounding of the day fraction
    // and no more.
    EXPECT_GE(r.d, before - 1e-9);
    EXPECT_LE(r.d, after + 1e-9);
    const double seconds = r.d * 86400;
    // Within a millisecond of a whole number of seconds, so the fraction really was cut off.
    EXPECT_NEAR(seconds, std::round(seconds), 1e-3);

    // The earlier lower bound still holds once shifted, because the clock has only moved on since
    // it was taken.
    state.clockOffsetDays = 2.5;
    const Result shifted = eval("ora_sysdate()");
    EXPECT_GE(shifted.d, before + 2.5 - 1e-9);
}

namespace {
// Moves the session clock one day forward every time a row calls it.
void advanceClock(sqlite3_context* ctx, int, sqlite3_value**)
{
    // The pointer is the one given at registration, so it must be the same SessionState that
    // ora_sysdate reads.
    auto* s = static_cast<SessionState*>(sqlite3_user_data(ctx));
    s->clockOffsetDays += 1;
    // The value is of no interest; the tests read only the columns after it.
    sqlite3_result_int(ctx, 0);
}
} // namespace

TEST_F(OracleFunctions, SysdateIsOneValuePerStatementExecution)
{
    // Registered without SQLITE_DETERMINISTIC and called with the row's i, so SQLite may not
    // compute it once and reuse the result: it has to run for each row.
    ASSERT_EQ(sqlite3_create_function_v2(db, "advance_clock", 1, SQLITE_UTF8, &state, advanceClock,
                                         nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // SYSDATE in the select list, in a correlated subquery and in WHERE.
    const char* sql =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5) "
        "SELECT advance_clock(i), ora_sysdate(), (SELECT ora_sysdate() + n.i - n.i) FROM n "
        "WHERE ora_sysdate() > 0";
    // Adding and subtracting n.i leaves the date as it is but ties the subquery to the outer row.
    // Without that SQLite could evaluate it once and keep the result, and the case would prove
    // nothing about ora_sysdate.
    ASSERT_EQ(sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr), SQLITE_OK) << sqlite3_errmsg(db);

    // Column 0 is the call that moves the clock, so the values start at column 1: row[0] is the
    // select list, row[1] the subquery.
    const auto first = rows(stmt, 1);
    // Checked with ASSERT because front() on an empty result would be undefined.
    ASSERT_EQ(first.size(), 5u);
    // Every later reading of this execution is held against the first one, without tolerance.
    const double value = first.front().front();
    for (const auto& row : first) {
        // The clock moved 5 days while the rows were read.
        EXPECT_EQ(row[0], value);
        EXPECT_EQ(row[1], value);
    }

    // The next execution of the same statement sees the moved clock.
    const auto second = rows(stmt, 1);
    ASSERT_EQ(second.size(), 5u);
    // Five rows moved the clock five days during the first run. The one-second allowance covers
    // the real time that passes between the two runs.
    EXPECT_NEAR(second.front().front() - value, 5.0, 1.0 / 86400);
    for (const auto& row : second)
        EXPECT_EQ(row[0], second.front().front());
    sqlite3_finalize(stmt);
}

// The session starts with a lower-case name, so the upper case in the result must come from the
// function.
TEST_F(OracleFunctions, UserIsUpperCasedAndFollowsTheSession)
{
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT ora_user()", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "TAVRO_USER");
    // Reset and not finalized: the second step has to run the same prepared statement, which shows
    // that the name isn't fixed when the statement is prepared.
    sqlite3_reset(stmt);
    // SQLite's own upper() leaves letters beyond ASCII alone, so the ã checks that the mapping
    // covers them as well.
    state.user = QStringLiteral("joão");
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)), "JOÃO");
    sqlite3_finalize(stmt);
}

// ---------------------------------------------------- implicit conversions

TEST_F(OracleFunctions, ImplicitDateReadsTheSessionFormat)
{
    // Session format "DD/MM/YYYY HH24:MI:SS".
    check({
        {"ora_implicit_date('15/12/2026')", Real(day(2026, 12, 15))},
        {"ora_implicit_date('15/12/2026 23:59:59')", Real(day(2026, 12, 15, 23, 59, 59))},
        {"ora_implicit_date('15/12/2026 10')", Real(day(2026, 12, 15, 10))},
        {"ora_implicit_date(' 15/12/2026 ')", Real(day(2026, 12, 15))},
        {"ora_implicit_date('15-12-2026')", Real(day(2026, 12, 15))},
        {"ora_implicit_date('5/1/2026')", Real(day(2026, 1, 5))},
        {"ora_implicit_date('29/02/2024')", Real(day(2024, 2, 29))},
        {"ora_implicit_date('29/02/2026')", Err("ORA-01839: date not valid for month specified")},
        {"ora_implicit_date('31/02/2026')", Err("ORA-01839")},
        {"ora_implicit_date('32/01/2026')", Err("ORA-01847: day of month must be between 1 and last day of month")},
        {"ora_implicit_date('00/01/2026')", Err("ORA-01847")},
        {"ora_implicit_date('15/13/2026')", Err("ORA-01843: not a valid month")},
        {"ora_implicit_date('15/12/2026 24:00:00')", Err("ORA-01850")},
        {"ora_implicit_date('15/12/2026 10:60:00')", Err("ORA-01851")},
        {"ora_implicit_date('15/12/2026x')", Err("ORA-01858: a non-numeric character was found where a numeric was expected")},
        {"ora_implicit_date('15/12/2026 10:00:00 x')", Err("ORA-01830")},
        {"ora_implicit_date('ab/12/2026')", Err("ORA-01858")},
        {"ora_implicit_date('15/12')", Err("ORA-01840")},
        {"ora_implicit_date('15/12/0000')", Err("ORA-01841")},
        {"ora_implicit_date(46000.5)", Real(46000.5)},
        {"ora_implicit_date(46000)", Int(46000)},
        {"ora_implicit_date(NULL)", Null()},
        {"ora_implicit_date('')", Null()},
    });
    // The implicit conversion follows the session format at the time of the call, so the same text
    // that was read as a date above is now refused instead of being guessed at.
    state.nls.dateFormat = QStringLiteral("YYYY-MM-DD");
    check({
        {"ora_implicit_date('2026-12-15')", Real(day(2026, 12, 15))},
        {"ora_implicit_date('15/12/2026')", Err("ORA-01830")}, // year 15, day 20, "26" left over
    });
}

// Text that holds a whole number becomes an integer and '1.5' a real, while values that are
// numbers already keep their type. Surrounding blanks are ignored, and empty text counts as NULL
// and not as an error.
TEST_F(OracleFunctions, ImplicitNumberReadsTheSessionDecimalSeparator)
{
    check({
        {"ora_implicit_number('12')", Int(12)},
        {"ora_implicit_number(' -3 ')", Int(-3)},
        {"ora_implicit_number('1.5')", Real(1.5)},
        {"ora_implicit_number('1,5')", Err("ORA-01722: invalid number")},
        {"ora_implicit_number('abc')", Err("ORA-01722: invalid number")},
        {"ora_implicit_number(5)", Int(5)},
        {"ora_implicit_number(2.5)", Real(2.5)},
        {"ora_implicit_number(NULL)", Null()},
        {"ora_implicit_number('')", Null()},
    });
    // With the comma as decimal separator the point becomes the group separator, yet '1.5' must
    // raise ORA-01722. Skipping the point would quietly turn it into 15.
    useCommaDecimal();
    check({
        {"ora_implicit_number('1,5')", Real(1.5)},
        {"ora_implicit_number('1.5')", Err("ORA-01722")},
    });
}

// ------------------------------------------------------------------- text

TEST_F(OracleFunctions, CaseMappingCoversAccentedLetters)
{
    // The functions replace SQLite's built-ins of the same name, whichever case the call is
    // written in. A number is first spelled as Oracle writes it, so upper(0.5) is ".5". In initcap
    // a hyphen starts a new word but a digit belongs to one: "SILVA-costa" becomes "Silva-Costa"
    // while "2a" stays as it is.
    check({
        {"upper('ção')", Text("ÇÃO")},
        {"UPPER('carne bovina')", Text("CARNE BOVINA")},
        {"lower('AÇÚCAR É')", Text("açúcar é")},
        {"lower('ABC')", Text("abc")},
        {"upper(0.5)", Text(".5")},
        {"upper('')", Null()},
        {"upper(NULL)", Null()},
        {"initcap('josé da SILVA-costa 2a')", Text("José Da Silva-Costa 2a")},
        {"initcap('')", Null()},
    });
}

// Positions count characters and not bytes, so 'ação' from 2 for 2 gives "çã" although both
// letters take two bytes in UTF-8.
TEST_F(OracleFunctions, SubstrFollowsOracle)
{
    // Position 0 means 1, and a negative one counts from the end: -3 in 'abcdef' is the d, so two
    // characters give "de". A start outside the text, such as -7 or 7, gives NULL, as does a
    // length below 1. Fractions are cut and not rounded, so 2.9 and 2.9 act as 2 and 2 and give
    // "bc".
    check({
        {"substr('abcdef', 1, 3)", Text("abc")},
        {"substr('abcdef', 0, 3)", Text("abc")},
        {"substr('abcdef', 3)", Text("cdef")},
        {"substr('abcdef', -2)", Text("ef")},
        {"substr('abcdef', -3, 2)", Text("de")},
        {"substr('abcdef', -6)", Text("abcdef")},
        {"substr('abcdef', -7)", Null()},
        {"substr('abcdef', 7)", Null()},
        {"substr('abcdef', 2, 0)", Null()},
        {"substr('abcdef', 2, -1)", Null()},
        {"substr('abcdef', 2, NULL)", Null()},
        {"substr('abcdef', NULL)", Null()},
        {"substr(NULL, 1)", Null()},
        {"substr('', 1)", Null()},
        {"substr('abc', 1, 250)", Text("abc")},
        {"substr('ação', 2, 2)", Text("çã")},
        {"substr('ação', -1)", Text("o")},
        {"substr(12345, 2, 2)", Text("23")},
        {"substr(0.5, 1, 2)", Text(".5")},
        {"substr('abcdef', 2.9, 2.9)", Text("bc")},
        {"substr('abcdef', '2', '3')", Text("bcd")},
        {"substr('abcdef', 'x')", Err("ORA-01722")},
    });
}

// Empty text and NULL are the same thing throughout: a function left with no characters returns
// NULL, as replace('aaa', 'a') and trim('   ') do, and nvl('', 'x') picks the substitute. A zero
// is a value, so nvl(0, 5) stays 0.
TEST_F(OracleFunctions, OtherTextFunctions)
{
    // In instr a negative start counts from the end and searches backwards, and the result is
    // still a position from the left. 'an' stands at 2 and 4 in 'banana'; -3 is position 4 and
    // finds that match, -4 is position 3 and falls back to 2. Matches may overlap, so the second
    // 'ana' is at 4. Padding also shortens text that is too long, and the trim functions take a
    // set of characters, not a word: 'xy' strips "xxy".
    check({
        {"instr('banana', 'an')", Int(2)},
        {"instr('banana', 'an', 3)", Int(4)},
        {"instr('banana', 'an', 1, 2)", Int(4)},
        {"instr('banana', 'an', 1, 3)", Int(0)},
        {"instr('banana', 'ana', 1, 2)", Int(4)},
        {"instr('banana', 'an', -1)", Int(4)},
        {"instr('banana', 'an', -3)", Int(4)},
        {"instr('banana', 'an', -4)", Int(2)},
        {"instr('banana', 'an', -1, 2)", Int(2)},
        {"instr('banana', 'an', 0)", Int(0)},
        {"instr('ação', 'ã')", Int(3)},
        {"instr('banana', 'an', 1, 0)", Err("ORA-01428: argument '0' is out of range")},
        {"instr('banana', '')", Null()},
        {"instr(NULL, 'a')", Null()},

        {"length('ação')", Int(4)},
        {"length(12.5)", Int(4)},
        {"length('')", Null()},
        {"length(NULL)", Null()},

        {"replace('a-b-c', '-', '/')", Text("a/b/c")},
        {"replace('a-b-c', '-')", Text("abc")},
        {"replace('a-b-c', '-', NULL)", Text("abc")},
        {"replace('a-b-c', NULL, 'x')", Text("a-b-c")},
        {"replace('a-b-c', '', 'x')", Text("a-b-c")},
        {"replace(NULL, 'a', 'b')", Null()},
        {"replace('aaa', 'a')", Null()},

        {"lpad('7', 3, '0')", Text("007")},
        {"lpad('ab', 5, 'xy')", Text("xyxab")},
        {"lpad('abcdef', 3)", Text("abc")},
        {"lpad('ç', 3)", Text("  ç")},
        {"rpad('ab', 4, '.')", Text("ab..")},
        {"rpad('ab', 4)", Text("ab  ")},
        {"rpad('ab', 0)", Null()},
        {"rpad('ab', 4, NULL)", Null()},
        {"lpad(NULL, 4, 'x')", Null()},

        {"ltrim('  ab  ')", Text("ab  ")},
        {"rtrim('  ab  ')", Text("  ab")},
        {"trim('  ab  ')", Text("ab")},
        {"ltrim('xxyab', 'xy')", Text("ab")},
        {"rtrim('abçç', 'ç')", Text("ab")},
        {"trim('   ')", Null()},
        {"ltrim('ab', NULL)", Null()},

        {"chr(65)", Text("A")},
        {"chr(233)", Text("é")},
        {"length(chr(10))", Int(1)},
        {"chr(NULL)", Null()},
        {"ascii('A')", Int(65)},
        {"ascii('é')", Int(233)},
        {"chr(ascii('€'))", Text("€")},
        {"ascii('')", Null()},

        {"nvl(NULL, 'x')", Text("x")},
        {"nvl('', 'x')", Text("x")},
        {"nvl('a', 'x')", Text("a")},
        {"nvl(NULL, '')", Null()},
        {"nvl(0, 5)", Int(0)},
        {"nvl2('a', 'b', 'c')", Text("b")},
        {"nvl2('', 'b', 'c')", Text("c")},
        {"nvl2(NULL, 1, 2)", Int(2)},
    });
}

// ----------------------------------------------------------------- numbers

TEST_F(OracleFunctions, TruncAndRoundOfNumbers)
{
    // Integers stay integers and reals stay real, even when the result is whole. Halves go away
    // from zero, so -2.5 becomes -3 and 1250 to hundreds becomes 1300. Rounding works on the
    // decimal value: 2.675 is slightly less than that as a double, yet must give 2.68. The digit
    // count is cut to a whole number, so 1.9 means one place.
    check({
        {"trunc(7.9)", Real(7)},
        {"trunc(-7.9)", Real(-7)},
        {"trunc(7)", Int(7)},
        {"trunc(15.79, 1)", Real(15.7)},
        {"trunc(15.79, -1)", Real(10)},
        {"trunc(1234, -2)", Int(1200)},
        {"trunc(-1299, -2)", Int(-1200)},
        {"trunc(0.3 / 0.1)", Real(3)}, // 2.9999999999999996 in binary
        {"trunc(NULL)", Null()},
        {"trunc(2.5, NULL)", Null()},
        {"trunc('7.9')", Num(7)},
        {"round(2.5)", Real(3)},
        {"round(-2.5)", Real(-3)},
        {"round(2.675, 2)", Real(2.68)},
        {"round(1.005, 2)", Real(1.01)},
        {"round(-1.005, 2)", Real(-1.01)},
        {"round(2.4)", Real(2)},
        {"round(5)", Int(5)},
        {"round(1250, -2)", Int(1300)},
        {"round(-1250, -2)", Int(-1300)},
        {"round(1249, -2)", Int(1200)},
        {"round(0.5, '0')", Real(1)},
        {"round(12.345, 1.9)", Real(12.3)},
        {"round('abc')", Err("ORA-01722")},
    });
}

// mod takes its sign from the dividend, so mod(-7, 3) is -1 and mod(7, -3) is 1, and a zero
// divisor returns the dividend without an error. mod(5.5, 0.1) must be 0; a binary remainder would
// come out close to 0.1 because 0.1 isn't exact as a double.
TEST_F(OracleFunctions, ArithmeticFunctions)
{
    // In greatest and least the first argument decides how the others are compared. greatest(2,
    // '10') reads '10' as a number and gives 10, while greatest('2', 10) compares text, where "2"
    // sorts after "10". A single NULL makes the whole result NULL. 0.1 * 3 / 0.3 lands just above
    // 1 in binary, so ceil has to drop that noise to avoid 2.
    check({
        {"mod(7, 3)", Int(1)},
        {"mod(-7, 3)", Int(-1)},
        {"mod(7, -3)", Int(1)},
        {"mod(7, 0)", Int(7)},
        {"mod(7.5, 0)", Real(7.5)},
        {"mod(5.5, 0.1)", Real(0)},
        {"mod(1.1, 0.3)", Real(0.2)},
        {"mod(-7.5, 2)", Real(-1.5)},
        {"mod(NULL, 2)", Null()},
        {"sign(-3.2)", Int(-1)},
        {"sign(0)", Int(0)},
        {"sign(5)", Int(1)},
        {"abs(-3)", Int(3)},
        {"abs(-2.5)", Real(2.5)},
        {"floor(-2.5)", Real(-3)},
        {"floor(2.5)", Real(2)},
        {"floor(7)", Int(7)},
        {"ceil(2.1)", Real(3)},
        {"ceil(-2.1)", Real(-2)},
        {"ceil(0.1 * 3 / 0.3)", Real(1)},
        {"power(2, 10)", Int(1024)},
        {"power(2, -1)", Real(0.5)},
        {"power(9, 0.5)", Real(3)},
        {"power(-8, 0.5)", Err("ORA-01428: argument '-8' is out of range")},
        {"sqrt(16)", Real(4)},
        {"sqrt(-1)", Err("ORA-01428: argument '-1' is out of range")},
        {"greatest(1, 3, 2)", Int(3)},
        {"greatest(1, 3.5)", Real(3.5)},
        {"greatest(2, '10')", Int(10)},
        {"greatest('2', 10)", Text("2")},
        {"greatest(1, NULL, 3)", Null()},
        {"least('b', 'a', 'c')", Text("a")},
        {"least(5, 2, 9)", Int(2)},
        {"least('b', '')", Null()},
    });
}

// ------------------------------------------------------------------ TO_CHAR

TEST_F(OracleFunctions, ToCharOfNumbers)
{
    // A model keeps one extra column for the sign, so 5 in '00' is " 05" and -5 is "-05". A number
    // that doesn't fit fills the whole width with '#': two digits plus sign make "###". FM removes
    // the padding and the zeros that a 9 would leave at the end, but not the point itself, hence
    // "1." for 1 in 'FM990.99'. MI and PR move the sign to the end or into brackets.
    check({
        {"to_char(5, '00')", Text(" 05")},
        {"to_char(5, '09')", Text(" 05")},
        {"to_char(12, '00')", Text(" 12")},
        {"to_char(-5, '00')", Text("-05")},
        {"to_char(123, '00')", Text("###")},
        {"to_char(5, '99')", Text("  5")},
        {"to_char(-5, '999')", Text("  -5")},
        {"to_char(0, '99')", Text("  0")},
        {"to_char(0.5, '99.99')", Text("   .50")},
        {"to_char(0.5, '90.99')", Text("  0.50")},
        {"to_char(2.675, '0.00')", Text(" 2.68")},
        {"to_char(1234.5, '9G990D00')", Text(" 1,234.50")},
        {"to_char(34.5, '9G990D00')", Text("    34.50")},
        {"to_char(1234.5, '9,990.00')", Text(" 1,234.50")},
        {"to_char(1234567, '9G999')", Text("######")},
        {"to_char(5, 'FM00')", Text("05")},
        {"to_char(1.5, 'FM990.99')", Text("1.5")},
        {"to_char(1, 'FM990.99')", Text("1.")},
        {"to_char(1.5, 'FM990.00')", Text("1.50")},
        {"to_char(5, 'S99')", Text(" +5")},
        {"to_char(-5, 'S09')", Text("-05")},
        {"to_char(5, '99MI')", Text(" 5 ")},
        {"to_char(-5, '99MI')", Text(" 5-")},
        {"to_char(-5, '99PR')", Text(" <5>")},
        {"to_char(5, '99PR')", Text("  5 ")},
        {"to_char('5', '00')", Text(" 05")},
        {"to_char('x', '00')", Err("ORA-01722")},
        {"to_char(5, '9G9D9G9')", Err("ORA-01481")},
        {"to_char(5, NULL)", Null()},
        {"to_char(NULL, '00')", Null()},
        {"to_char(12)", Text("12")},
        {"to_char(0.5)", Text(".5")},
        {"to_char('abc')", Text("abc")},
        {"to_char('')", Null()},
    });
    // G and D stand for the session's separators and change with them, while a comma or point
    // written in the model is copied as it is. The same 1234.5 therefore gives " 1.234,50" with
    // one model and " 1,234.50" with the other.
    useCommaDecimal();
    check({
        {"to_char(1234.5, '9G990D00')", Text(" 1.234,50")},
        {"to_char(1234.5, '9,990.00')", Text(" 1,234.50")},
        {"to_char(0.5)", Text(",5")},
    });
}

TEST_F(OracleFunctions, ToCharOfDates)
{
    const std::string d = lit(day(2026, 12, 15, 9, 5, 3)); // a Tuesday
    // An hour past noon separates the two clocks: HH24 gives 21 and HH12 gives 09. The marker
    // follows the actual hour, not whether the model says AM or PM.
    const std::string evening = lit(day(2026, 12, 15, 21, 0, 0));
    // 0.99999 of a day is 86399.136 seconds, a little past 23:59:59. The fraction has to be cut,
    // because rounding up could carry into the next day.
    const std::string lastSecond = lit(day(2026, 12, 15) + 0.99999);
    // Names follow the letter case of the mask and are padded to the longest name, nine characters
    // for both days and months, unless FM is given. For 15/12/2026, D is 3 as Sunday is 1, DDD is
    // 334 + 15 = 349, WW counts sevens from 1 January and gives 50, and IW counts weeks from
    // Monday and gives 51. A date given as text is first read with the session format.
    check({
        {"to_char(" + d + ", 'DD/MM/YYYY')", Text("15/12/2026")},
        {"to_char(" + d + ", 'DD/MM/YYYY HH24:MI:SS')", Text("15/12/2026 09:05:03")},
        {"to_char(" + d + ", 'dd/mm/yyyy')", Text("15/12/2026")},
        {"to_char(" + d + ", 'YY-MM-DD')", Text("26-12-15")},
        {"to_char(" + d + ", 'HH:MI AM')", Text("09:05 AM")},
        {"to_char(" + evening + ", 'HH12:MI PM')", Text("09:00 PM")},
        {"to_char(" + evening + ", 'HH24')", Text("21")},
        {"to_char(" + d + ", 'DY Dy dy')", Text("TUE Tue tue")},
        {"to_char(" + d + ", 'DAY')", Text("TUESDAY  ")},
        {"to_char(" + d + ", 'MON Mon')", Text("DEC Dec")},
        {"to_char(" + d + ", 'Month')", Text("December ")},
        {"to_char(" + d + ", 'FMMonth')", Text("December")},
        {"to_char(" + lit(day(2026, 1, 5)) + ", 'FMDD/MM/YYYY')", Text("5/1/2026")},
        {"to_char(" + d + ", '\"Dia\" DD; MM.YYYY')", Text("Dia 15; 12.2026")},
        {"to_char(" + d + ", 'D DDD WW IW Q')", Text("3 349 50 51 4")},
        {"to_char(" + lastSecond + ", 'HH24:MI:SS')", Text("23:59:59")},
        {"to_char(" + lit(day(2024, 2, 29)) + ", 'DD/MM/YYYY HH24:MI:SS')", Text("29/02/2024 00:00:00")},
        {"to_char('15/12/2026 10:00:00', 'DD/MM/YYYY')", Text("15/12/2026")},
        {"to_char(" + d + ", 'DD/MM/YYYY XX')", Err("ORA-01821")},
        {"to_char(NULL, 'DD/MM/YYYY')", Null()},
    });
}

// ---------------------------------------------------- TO_DATE, TO_NUMBER

TEST_F(OracleFunctions, ToDateReadsFormatModels)
{
    // The session's today is 2026-06-01.
    check({
        {"to_date('15/12/2026', 'DD/MM/YYYY')", Real(day(2026, 12, 15))},
        {"to_date('15/12/2026')", Real(day(2026, 12, 15))},
        {"to_date('15/12/2026 23:59:59')", Real(day(2026, 12, 15, 23, 59, 59))},
        {"to_date('2026-12-15 08:30', 'YYYY-MM-DD HH24:MI')", Real(day(2026, 12, 15, 8, 30))},
        {"to_date('15-DEC-2026', 'DD-MON-YYYY')", Real(day(2026, 12, 15))},
        {"to_date('15/december/2026', 'DD/MONTH/YYYY')", Real(day(2026, 12, 15))},
        {"to_date('15/12/26', 'DD/MM/RR')", Real(day(2026, 12, 15))},
        {"to_date('15/12/75', 'DD/MM/RR')", Real(day(1975, 12, 15))},
        {"to_date('15/12/75', 'DD/MM/YY')", Real(day(2075, 12, 15))},
        {"to_date('15/12/1975', 'DD/MM/RR')", Real(day(1975, 12, 15))},
        {"to_date('15/12', 'DD/MM')", Real(day(2026, 12, 15))},
        {"to_date('10:30 PM 15/12/2026', 'HH:MI AM DD/MM/YYYY')", Real(day(2026, 12, 15, 22, 30))},
        {"to_date('12:10 AM 15/12/2026', 'HH:MI AM DD/MM/YYYY')", Real(day(2026, 12, 15, 0, 10))},
        {"to_date(20261215, 'YYYYMMDD')", Real(day(2026, 12, 15))},
        {"to_date('15122026', 'DDMMYYYY')", Real(day(2026, 12, 15))},
        {"to_date('Dia 15/12/2026', '\"Dia\" DD/MM/YYYY')", Real(day(2026, 12, 15))},
        {"to_date(46000.5)", Real(46000.5)},
        {"to_date('31/02/2026', 'DD/MM/YYYY')", Err("ORA-01839")},
        {"to_date('15/12/2026 abc', 'DD/MM/YYYY')", Err("ORA-01830")},
        {"to_date('15/12', 'DD/MM/YYYY')", Err("ORA-01840")},
        {"to_date('15/XYZ/2026', 'DD/MON/YYYY')", Err("ORA-01843")},
        {"to_date('15-12-2026', 'FXDD/MM/YYYY')", Err("ORA-01861")},
        {"to_date('Mes 15', '\"Dia\" DD')", Err("ORA-01861")},
        {"to_date('13:00 XM', 'HH:MI AM')", Err("ORA-01849")},
        {"to_date('01:00 XM', 'HH:MI AM')", Err("ORA-01855")},
        {"to_date('15/12/2026 4', 'DD/MM/YYYY Q')", Err("ORA-01820")},
        {"to_date(NULL)", Null()},
        {"to_date('')", Null()},
        {"to_date('15/12/2026', NULL)", Null()},
    });
}

// Whole results come back as integers even from ' 1.5e2 ' (150). With a model the text has to fit
// it: '123' has one digit too many for '99' and is refused, and not shortened. MI reads a trailing
// minus, and PR takes angle brackets as a negative sign.
TEST_F(OracleFunctions, ToNumberWithAndWithoutModel)
{
    check({
        {"to_number('12')", Int(12)},
        {"to_number(' 1.5e2 ')", Int(150)},
        {"to_number('1,234.50', '9G990D00')", Real(1234.5)},
        {"to_number('5-', '9MI')", Int(-5)},
        {"to_number('<5>', '9PR')", Int(-5)},
        {"to_number('123', '99')", Err("ORA-01722")},
        {"to_number('x')", Err("ORA-01722: invalid number")},
        {"to_number(7.25)", Real(7.25)},
        {"to_number('')", Null()},
    });
    // The session separators apply both to G and D in a model and to reading without one.
    useCommaDecimal();
    check({
        {"to_number('1.234,50', '9G990D00')", Real(1234.5)},
        {"to_number('2,5')", Real(2.5)},
    });
}

// ------------------------------------------------------------------- dates

TEST_F(OracleFunctions, DateTruncRoundAndMonths)
{
    // A Tuesday shows where a week begins: 'IW' goes back to Monday the 14th, 'DAY' to Sunday the
    // 13th. Cutting to the day must not tip over either, so a time just before midnight stays on
    // the 15th.
    const std::string d = lit(day(2026, 12, 15, 9, 5, 3)); // a Tuesday
    // Rounding goes up from the middle of the unit: noon, the 16th of a month, 1 July, 30 minutes,
    // 30 seconds. 23:59:30 to minutes thus ends on the next day. add_months keeps the time and
    // ties month ends together: 31 January gives 28 February, and 28 February, being a last day,
    // gives 31 March. months_between is whole for equal days or two month ends; otherwise the
    // remaining days count as 31sts, so 1 to 16 January is 15/31.
    check({
        {"trunc(" + d + ")", Real(day(2026, 12, 15))},
        {"trunc(" + d + ", 'DD')", Real(day(2026, 12, 15))},
        {"trunc(" + d + ", 'MM')", Real(day(2026, 12, 1))},
        {"trunc(" + d + ", 'mon')", Real(day(2026, 12, 1))},
        {"trunc(" + d + ", 'YYYY')", Real(day(2026, 1, 1))},
        {"trunc(" + d + ", 'YEAR')", Real(day(2026, 1, 1))},
        {"trunc(" + d + ", 'Q')", Real(day(2026, 10, 1))},
        {"trunc(" + d + ", 'HH24')", Real(day(2026, 12, 15, 9))},
        {"trunc(" + d + ", 'MI')", Real(day(2026, 12, 15, 9, 5))},
        {"trunc(" + d + ", 'IW')", Real(day(2026, 12, 14))},
        {"trunc(" + d + ", 'DAY')", Real(day(2026, 12, 13))},
        {"trunc(" + d + ", 'XX')", Err("ORA-01899")},
        {"trunc('15/12/2026 10:00:00')", Real(day(2026, 12, 15))},
        {"trunc('15/12/2026 10:00:00', 'MM')", Real(day(2026, 12, 1))},
        {"trunc(" + lit(day(2026, 12, 15) + 0.99999) + ")", Real(day(2026, 12, 15))},
        {"round(" + d + ", 'DD')", Real(day(2026, 12, 15))},
        {"round(" + lit(day(2026, 12, 15, 12)) + ", 'DD')", Real(day(2026, 12, 16))},
        {"round(" + lit(day(2026, 12, 16)) + ", 'MM')", Real(day(2027, 1, 1))},
        {"round(" + lit(day(2026, 12, 15)) + ", 'MM')", Real(day(2026, 12, 1))},
        {"round(" + lit(day(2026, 7, 1)) + ", 'YYYY')", Real(day(2027, 1, 1))},
        {"round(" + lit(day(2026, 12, 15, 9, 30)) + ", 'HH24')", Real(day(2026, 12, 15, 10))},
        {"round(" + lit(day(2026, 12, 15, 23, 59, 30)) + ", 'MI')", Real(day(2026, 12, 16))},

        {"add_months(" + lit(day(2026, 1, 31)) + ", 1)", Real(day(2026, 2, 28))},
        {"add_months(" + lit(day(2026, 2, 28)) + ", 1)", Real(day(2026, 3, 31))},
        {"add_months(" + lit(day(2026, 1, 15)) + ", -1)", Real(day(2025, 12, 15))},
        {"add_months(" + lit(day(2024, 2, 29, 8)) + ", 12)", Real(day(2025, 2, 28, 8))},
        {"add_months('15/01/2026', 1.9)", Real(day(2026, 2, 15))},
        {"add_months(NULL, 1)", Null()},
        {"last_day(" + lit(day(2024, 2, 10, 6)) + ")", Real(day(2024, 2, 29, 6))},
        {"months_between(" + lit(day(2026, 3, 15)) + ", " + lit(day(2026, 1, 15)) + ")", Real(2)},
        {"months_between(" + lit(day(2026, 3, 31)) + ", " + lit(day(2026, 2, 28)) + ")", Real(1)},
        {"months_between(" + lit(day(2026, 1, 16)) + ", " + lit(day(2026, 1, 1)) + ")", Real(15.0 / 31)},
        {"months_between(" + lit(day(2026, 1, 1)) + ", " + lit(day(2026, 2, 1)) + ")", Real(-1)},
    });
}

// One month before 01/01/0001 falls in year 0, which dates here don't have, so the function must
// raise an error and not return a day count.
TEST_F(OracleFunctions, AddMonthsBeforeTheFirstYearIsOutOfRange)
{
    check({{"add_months(to_date('01/01/0001', 'DD/MM/YYYY'), -1)", Err("ORA-01841")}});
}

// ------------------------------------------------ connection behaviour

TEST_F(OracleFunctions, LikeIsCaseSensitiveAndDoubleQuotesNameIdentifiers)
{
    // By default SQLite ignores ASCII case in LIKE and takes a double-quoted word it can't resolve
    // as a string. With that default, "abc" would come back as text and a misspelt column name
    // would go unnoticed.
    check({
        {"'abc' LIKE 'ABC'", Int(0)},
        {"'abc' LIKE 'a%'", Int(1)},
        {"\"abc\"", Err("no such column: abc")},
    });
    // The table must exist; otherwise the CREATE INDEX below would fail for lack of it and the
    // check would pass for the wrong reason.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t(a)", nullptr, nullptr, nullptr), SQLITE_OK);
    // SQLite switches double-quoted strings separately for queries and for schema statements. The
    // case above covers the first; this one covers the second, where "zzz" would otherwise be
    // indexed as a constant.
    EXPECT_NE(sqlite3_exec(db, "CREATE INDEX ix ON t(\"zzz\")", nullptr, nullptr, nullptr), SQLITE_OK);
}

TEST_F(OracleFunctions, FunctionsWorkInsideViewsWithUntrustedSchema)
{
    // With trusted_schema off, SQLite refuses an application's function inside a view unless it
    // was registered as innocuous. The view takes in a replaced built-in as well as an ora_*
    // helper.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA trusted_schema = OFF;"
                               "CREATE VIEW v AS SELECT upper('ção') AS x, ora_concat('a', 1) AS y",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    check({{"x FROM v", Text("ÇÃO")}, {"y FROM v", Text("a1")}});
}

TEST_F(OracleFunctions, FunctionsWorkOverTableRows)
{
    // The dates are day counts: 46371.75 is 15/12/2026 at 18:00 and 46372.0 is midnight of the
    // 16th. The second row has no description, to bring NULL into the concatenation.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE lote (codigo INTEGER, descricao TEXT, peso REAL, data REAL);"
                           "INSERT INTO lote VALUES (5, 'Picanha', 12.5, 46371.75);"
                           "INSERT INTO lote VALUES (12, NULL, 0.25, 46372.0);",
                           nullptr, nullptr, nullptr), SQLITE_OK);
    // The missing description adds nothing, so both blanks around it remain in " 12 -  .25".
    // trunc(data) is compared with = against a literal, so it has to give exactly the whole day.
    // The last case sums 12.5 / 5 and 0.25 / 12, with the helper running inside an aggregate.
    check({
        {"group_concat(ora_concat(to_char(codigo, '00'), ' - ', descricao, ' ', peso), '|') FROM lote",
         Text(" 05 - Picanha 12.5| 12 -  .25")},
        {"count(*) FROM lote WHERE trunc(data) = " + lit(day(2026, 12, 15)), Int(1)},
        {"to_char(max(data), 'DD/MM/YYYY HH24:MI') FROM lote", Text("16/12/2026 00:00")},
        {"sum(ora_calc('$1 $2 /', peso, codigo)) FROM lote", Real(12.5 / 5 + 0.25 / 12)},
    });
}

// Works without the fixture because it has to register twice on one connection and watch the
// second attempt fail.
TEST(OracleRegistration, RefusedRegistrationRaises)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    SessionState state;
    // A statement still running keeps SQLite from replacing a function.
    registerOracleFunctions(db, &state);
    sqlite3_stmt* stmt = nullptr;
    // The recursion has no end condition, so the statement can't finish by itself and is still
    // active after a single step.
    ASSERT_EQ(sqlite3_prepare_v2(db, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n) "
                                     "SELECT upper('a') FROM n", -1, &stmt, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    // Registering replaces functions that are in use by the active statement. SQLite answers with
    // an error code, which has to reach the caller as a DatabaseError and not be dropped.
    EXPECT_THROW(registerOracleFunctions(db, &state), tavro::db::DatabaseError);
    // The statement was left in the middle of its run; finalizing it first lets sqlite3_close
    // succeed.
    sqlite3_finalize(stmt);
    sqlite3_close(db);
}

// The translator passes on the Oracle functions the front end lists; the
// connection must provide each, and list none it adds besides its own ora_*
// helpers. SQLite's built-ins that serve as they are count as provided.
TEST(OracleRegistration, RegistersTheFunctionsTheTranslatorPassesOn)
{
    // Functions by upper-case name, SQLite's own apart from the others
    // (extensions compiled in, and then ours).
    auto functions = [](sqlite3* db, std::set<std::string>& builtIn, std::set<std::string>& added) {
        // The list has a row for each variant of a function, so DISTINCT and the sets reduce it to
        // names. A failed ASSERT in here only leaves the lambda, and the sets then stay empty.
        sqlite3_stmt* stmt = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT DISTINCT upper(name), builtin FROM pragma_function_list", -1, &stmt,
                                     nullptr),
                  SQLITE_OK);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            // The name is copied at once, as the next step invalidates the text that SQLite
            // returned.
            const std::string name = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            (sqlite3_column_int(stmt, 1) ? builtIn : added).insert(name);
        }
        sqlite3_finalize(stmt);
    };
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    std::set<std::string> builtIn;
    std::set<std::string> extensions;
    // Taken before registration, to know which functions beyond the built-ins this SQLite brings
    // along. They are subtracted later.
    functions(db, builtIn, extensions);
    SessionState state;
    registerOracleFunctions(db, &state);
    std::set<std::string> unused;
    std::set<std::string> registered;
    // The same listing after registration. The built-ins are known from the first pass, so the
    // second set of them goes unread.
    functions(db, unused, registered);
    // From here on only the copied names are compared, so the connection is no longer needed.
    sqlite3_close(db);
    // What is left are the names that registration added.
    for (const std::string& name : extensions)
        registered.erase(name);
    // With an empty set the next loop would have nothing to check and would pass without proving
    // anything.
    ASSERT_FALSE(registered.empty());

    // First direction: whatever is registered must be listed, or the translator would not pass it
    // on. Names that begin with ORA_ are exempt.
    for (const std::string& name : registered) {
        if (name.rfind("ORA_", 0) != 0)
            EXPECT_TRUE(isOracleFunction(QString::fromStdString(name))) << name << " is registered but not listed";
    }
    // Second direction: a listed name must exist on the connection, as one of ours or as a
    // built-in. Otherwise translated SQL would fail on an unknown function.
    for (const QString& name : oracleFunctionNames()) {
        const std::string text = name.toStdString();
        EXPECT_TRUE(registered.count(text) || builtIn.count(text)) << text << " is listed but not provided";
    }
    // The list must also stay closed to names that do exist on the connection but aren't Oracle's:
    // two of the helpers and three functions of SQLite's own.
    for (const char* name : {"ORA_CONCAT", "ORA_CALC", "IFNULL", "PRINTF", "RANDOM"})
        EXPECT_FALSE(isOracleFunction(QString::fromLatin1(name))) << name;
}

} // namespace
