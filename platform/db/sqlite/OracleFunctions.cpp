/*
 * Gives SQLite the scalar functions and the SUM and AVG of an Oracle server, with Oracle's nulls,
 * implicit conversions, decimal arithmetic and error texts. A call reads its arguments through
 * TextArg, readNumber, readDate or readCalcOperand, computes, and hands its answer to one of the
 * result helpers; when a reader returns false the context already holds an error, so the caller
 * must return at once. Dates travel as day counts in doubles, and an empty text counts as null on
 * the way in and out. The SessionState registered with each function supplies the clock, user and
 * formats, and also carries decimals from one calculation to the next. registerOracleFunctions and
 * setOracleLikeBehaviour each prepare one connection and throw DatabaseError when SQLite refuses a
 * step.
 */
#include "platform/db/sqlite/OracleFunctions.h"

#include "platform/db/oracle/OracleFormat.h"
#include "platform/types/DateTime.h"
#include "platform/types/Decimal.h"
#include "platform/types/Errors.h"

#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>

#include <algorithm>
#include <bit>
#include <climits>
#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavro::db::sqlite {

using namespace oracle;

namespace {

// The state is the user data pointer given at registration. A connection registered with a null
// state falls back to one shared, default-constructed SessionState, so callers never have to test
// for null.
const SessionState& session(sqlite3_context* ctx)
{
    static const SessionState defaults;
    const auto* state = static_cast<const SessionState*>(sqlite3_user_data(ctx));
    return state ? *state : defaults;
}

// The session's clock: the machine's local time to the whole second, shifted
// by the session's offset.
double sessionNow(const SessionState& state)
{
    // Cutting to the whole second happens in seconds, not days, because a second has no exact
    // value as a fraction of a day.
    const double now = std::floor(DateTime::currentDateTime().days() * 86400.0) / 86400.0;
    // The second rounding is needed because the offset may not be a whole number of seconds:
    // 0.00001 days is 0.864 seconds and shifts the clock by 1 second. It also removes the noise of
    // adding two fractions.
    return std::round((now + state.clockOffsetDays) * 86400.0) / 86400.0;
}

// Takes the date after the offset is applied, so a shifted session can be on another day than the
// machine. It is the reference day handed to parseOracleDate.
QDate sessionToday(const SessionState& state)
{
    return DateTime(sessionNow(state)).date();
}

// The length -1 makes SQLite read up to the terminating zero, so this overload is for literals and
// exception texts that end in one.
void resultError(sqlite3_context* ctx, const char* message)
{
    sqlite3_result_error(ctx, message, -1);
}

void resultError(sqlite3_context* ctx, const QString& message)
{
    // The UTF-8 bytes need a named owner that lives until the call returns; SQLite then keeps its
    // own copy of the message.
    const QByteArray utf8 = message.toUtf8();
    sqlite3_result_error(ctx, utf8.constData(), static_cast<int>(utf8.size()));
}

// An empty text is null in Oracle.
void resultText(sqlite3_context* ctx, std::string_view text)
{
    if (text.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text64(ctx, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void resultText(sqlite3_context* ctx, const QString& text)
{
    // Tested before the conversion so that an empty QString becomes null exactly as in the
    // string_view overload.
    if (text.isEmpty()) {
        sqlite3_result_null(ctx);
        return;
    }
    // The buffer dies at the end of this function, hence SQLITE_TRANSIENT, which makes SQLite copy
    // the bytes before returning.
    const QByteArray utf8 = text.toUtf8();
    sqlite3_result_text64(ctx, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                          SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Oracle's VARCHAR2 in SQL: a function that builds text (||, REPLACE, LPAD,
// RPAD) refuses a longer result before building it.
constexpr size_t kMaxTextBytes = 4000;

// Only a text can be empty here: a number or a blob is never reported as null, whatever its value
// or size.
bool isNullOrEmpty(sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    return type == SQLITE_NULL || (type == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

// Passes the argument through with its SQLite type intact, so NVL of an integer stays an integer;
// only the empty text is changed, to null.
void resultValue(sqlite3_context* ctx, sqlite3_value* v)
{
    if (isNullOrEmpty(v))
        sqlite3_result_null(ctx);
    else
        sqlite3_result_value(ctx, v);
}

// One argument as Oracle sees it as text: numbers through the implicit
// TO_CHAR, an empty text as null.
class TextArg {
public:
    // A null leaves the object in its initial state, with m_null true. Numbers and blobs are
    // written into m_storage, while a text is only viewed in place, which spares a copy for the
    // usual case.
    TextArg(sqlite3_context* ctx, sqlite3_value* v)
    {
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            return;
        case SQLITE_INTEGER:
            m_storage = std::to_string(sqlite3_value_int64(v));
            m_owned = true;
            break;
        case SQLITE_FLOAT:
            // Reals are written with the session's number settings, so the same value can give
            // different text in two sessions.
            m_storage = oracleNumberToText(sqlite3_value_double(v), session(ctx).nls).toStdString();
            m_owned = true;
            break;
        case SQLITE_BLOB: {
            // A blob reads as upper-case hexadecimal, two digits a byte: the bytes 0A FF become
            // "0AFF".
            const QByteArray raw(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
            m_storage = raw.toHex().toUpper().toStdString();
            m_owned = true;
            break;
        }
        default: {
            // The text must be fetched before its byte count: asking for UTF-8 may convert the
            // value, and the count is only right for the converted form.
            const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
            m_view = std::string_view(text ? text : "", static_cast<size_t>(sqlite3_value_bytes(v)));
            break;
        }
        }
        // Set last, from the final text, so that an empty text is null just like an SQL null.
        m_null = view().empty();
    }
    TextArg(const TextArg&) = delete;
    TextArg& operator=(const TextArg&) = delete;

    bool isNull() const { return m_null; }
    // The view points into m_storage or into SQLite's own value, so it must not outlive this
    // object or the function call. Callers that keep a view keep the TextArg beside it.
    std::string_view view() const { return m_owned ? std::string_view(m_storage) : m_view; }
    QString toQString() const
    {
        const std::string_view v = view();
        return QString::fromUtf8(v.data(), static_cast<qsizetype>(v.size()));
    }

private:
    bool m_null = true;
    bool m_owned = false;
    std::string_view m_view;
    std::string m_storage;
};

// A numeric argument that keeps integers apart from reals, so 64-bit integers survive without
// passing through a double. For an Integer only `i` is reliable, since readNumber leaves `d` at 0;
// use value() where the kind does not matter.
struct Number {
    enum class Kind { Null, Integer, Real };
    Kind kind = Kind::Null;
    qint64 i = 0;
    double d = 0;

    bool isNull() const { return kind == Kind::Null; }
    bool isInteger() const { return kind == Kind::Integer; }
    double value() const { return kind == Kind::Integer ? static_cast<double>(i) : d; }
};

// Turns a whole double back into an integer, so the text '12' gives integer 12 and '12.5' a real.
// The bound is 2 to the 53rd, below which a double holds each whole number exactly; a NaN fails
// the first test and stays real.
Number numberFromDouble(double v)
{
    if (v == std::trunc(v) && std::fabs(v) < 9007199254740992.0)
        return {Number::Kind::Integer, static_cast<qint64>(v), v};
    return {Number::Kind::Real, 0, v};
}

// Reads a numeric argument; a text goes through the implicit TO_NUMBER.
// Returns false after raising ORA-01722 on the context.
bool readNumber(sqlite3_context* ctx, sqlite3_value* v, Number& out)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        out = {};
        return true;
    case SQLITE_INTEGER:
        out = {Number::Kind::Integer, sqlite3_value_int64(v), 0};
        return true;
    case SQLITE_FLOAT:
        out = {Number::Kind::Real, 0, sqlite3_value_double(v)};
        return true;
    default: {
        TextArg text(ctx, v);
        // An empty text is a null number, not an invalid one, so it must be caught before the
        // parser sees it.
        if (text.isNull()) {
            out = {};
            return true;
        }
        const auto parsed = oracleTextToNumber(text.toQString(), session(ctx).nls);
        if (!parsed) {
            resultError(ctx, oraerr::InvalidNumber);
            return false;
        }
        out = numberFromDouble(*parsed);
        return true;
    }
    }
}

// Keeps the kind: an integer goes back as an SQLite integer and a real as a real, even when the
// real is whole.
void resultNumber(sqlite3_context* ctx, const Number& n)
{
    switch (n.kind) {
    case Number::Kind::Null: sqlite3_result_null(ctx); break;
    case Number::Kind::Integer: sqlite3_result_int64(ctx, n.i); break;
    case Number::Kind::Real: sqlite3_result_double(ctx, n.d); break;
    }
}

// An Oracle integer argument (position, length, count): the decimal value
// truncated toward zero, clamped far beyond any text length.
qint64 wholeNumber(const Number& n)
{
    constexpr qint64 limit = qint64(1) << 53;
    // Integers are returned as they are, without the clamp below, which applies to reals.
    if (n.isInteger())
        return n.i;
    if (std::isnan(n.d))
        return 0;
    // Truncating the decimal form rather than the double follows what the user wrote: 2.7 gives 2
    // and -2.7 gives -2.
    OracleDecimal d = OracleDecimal::fromDouble(n.d);
    d.truncate(0);
    const double t = d.toDouble();
    // The bounds are tested before the cast because converting a double outside the 64-bit range
    // to an integer is undefined in C++.
    if (t >= static_cast<double>(limit))
        return limit;
    if (t <= -static_cast<double>(limit))
        return -limit;
    return static_cast<qint64>(t);
}

// Reads a date argument: day counts pass, a text is read with the session's
// date format. Returns false after raising the conversion error.
bool readDate(sqlite3_context* ctx, sqlite3_value* v, std::optional<double>& out)
{
    // Callers must look at two things: false means an error was raised, while true with an empty
    // `out` means the argument was null.
    out.reset();
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return true;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // A number is taken as a day count without a range check; functions that need a real
        // calendar date test it with isOracleDate themselves.
        out = sqlite3_value_double(v);
        return true;
    default: {
        TextArg text(ctx, v);
        if (text.isNull())
            return true;
        const SessionState& state = session(ctx);
        QString error;
        out = parseOracleDate(text.toQString(), state.nls.dateFormat, sessionToday(state), &error);
        if (!out) {
            resultError(ctx, error);
            return false;
        }
        return true;
    }
    }
}

// ----------------------------------------------------------- UTF-8 text

bool isContinuation(char c)
{
    // UTF-8 bytes after the first of a character have the bit pattern 10xxxxxx; masking the top
    // two bits recognises them.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Counts the bytes that start a character, so a two-byte letter such as "é" (C3 A9) counts once
// and no decoding is needed.
qint64 utf8Length(std::string_view s)
{
    qint64 count = 0;
    for (char c : s)
        count += isContinuation(c) ? 0 : 1;
    return count;
}

// Byte offset `count` characters after byte `from`, or the end.
size_t utf8Advance(std::string_view s, size_t from, qint64 count)
{
    // A count of zero or less returns `from` unchanged, and running out of text stops at s.size().
    // Callers compare the result with the size to learn that a position lies beyond the end.
    size_t i = from;
    while (count > 0 && i < s.size()) {
        ++i;
        while (i < s.size() && isContinuation(s[i]))
            ++i;
        --count;
    }
    return i;
}

// The character starting at byte `at`; malformed bytes stand for themselves.
char32_t utf8Decode(std::string_view s, size_t at, size_t& length)
{
    // Requires `at` to be inside the text. For the bytes E2 82 AC the first gives 2 with two more
    // to come, then 2*64+2 = 130 and 130*64+44 = 8364, which is U+20AC, with length 3.
    const auto b0 = static_cast<unsigned char>(s[at]);
    int extra = 0;
    char32_t cp = b0;
    if (b0 >= 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
    } else if (b0 >= 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else if (b0 >= 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    }
    size_t i = at + 1;
    for (int k = 0; k < extra; ++k, ++i) {
        // A sequence that is cut short or broken is given up as a whole: only its first byte is
        // consumed, so a caller's loop still moves forward by at least one byte.
        if (i >= s.size() || !isContinuation(s[i])) {
            length = 1;
            return b0;
        }
        cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
    }
    length = static_cast<size_t>(extra) + 1;
    return cp;
}

// Decodes to code points so that TRIM can look up a whole character in its set; searching bytes
// could match half of a multi-byte character.
std::u32string utf8Characters(std::string_view s)
{
    std::u32string out;
    for (size_t i = 0; i < s.size();) {
        size_t length = 1;
        out += utf8Decode(s, i, length);
        i += length;
    }
    return out;
}

// Lets upperLower handle plain text byte by byte and convert to QString only when another
// character occurs.
bool isAscii(std::string_view s)
{
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    }
    return true;
}

// --------------------------------------------------- translator functions

void oraConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // Nulls are skipped rather than spreading to the result, so 'a' || NULL || 'b' is 'ab'. If
    // nothing is left, resultText turns the empty string into null.
    std::string out;
    for (int i = 0; i < argc; ++i) {
        TextArg part(ctx, argv[i]);
        if (part.isNull())
            continue;
        // The limit counts bytes, not characters, and is tested before appending, so the buffer
        // never grows past it.
        if (out.size() + part.view().size() > kMaxTextBytes) {
            resultError(ctx, oraerr::TextTooLong);
            return;
        }
        out += part.view();
    }
    resultText(ctx, out);
}

// An arithmetic expression over numbers, computed as Oracle's decimal
// NUMBER: the translator hands over the whole expression as a postfix
// program ("$1 $2 - #100 *": operands by position, literals, the four
// operators and "~" for negation), so that it is computed in decimal and
// rounded to a double once, when the result leaves it.
struct CalcStep {
    enum class Op : char { Operand, Literal, Add, Subtract, Multiply, Divide, Negate } op;
    int operand;       // Operand: index into the function's arguments
    Decimal literal;   // Literal
    bool wholeLiteral; // Literal: written without a point or exponent
};

// Checks the program by following the stack depth it would produce. "$1 $2 - #100 *" goes 1, 2, 1,
// 2, 1; with 7 and 4 it computes (7 - 4) * 100 = 300. An operator without enough operands, an
// unknown token or a final depth other than 1 gives nullopt, which is why oraCalc can pop its
// stack without testing it.
std::optional<std::vector<CalcStep>> compileCalc(std::string_view text, int operandCount)
{
    std::vector<CalcStep> steps;
    int depth = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        // The last token has no space after it: find then returns npos, which min turns into the
        // end of the text.
        const size_t end = std::min(text.find(' ', i), text.size());
        const std::string_view token = text.substr(i, end - i);
        i = end;
        CalcStep step{CalcStep::Op::Operand, 0, Decimal::fromInt64(0), false};
        if (token.size() > 1 && token[0] == '$') {
            int n = 0;
            const auto read = std::from_chars(token.data() + 1, token.data() + token.size(), n);
            // The whole token must be digits and the number must name an argument that was passed.
            // Operands count from 1 because argument 0 is the program itself, so `n` is directly
            // the index into argv.
            if (read.ptr != token.data() + token.size() || n < 1 || n > operandCount)
                return std::nullopt;
            step.operand = n;
            ++depth;
        } else if (token.size() > 1 && token[0] == '#') {
            const auto value = Decimal::parse(token.substr(1));
            if (!value)
                return std::nullopt;
            step.op = CalcStep::Op::Literal;
            step.literal = *value;
            // Decides whether the literal may leave the result an integer: "#100" counts as whole,
            // while "#100.0" and "#1e2" do not, although their values are equal.
            step.wholeLiteral = token.find_first_of(".eE") == std::string_view::npos;
            ++depth;
        } else if (token == "~") {
            if (depth < 1)
                return std::nullopt;
            // Negation replaces the top value, so the depth stays as it is.
            step.op = CalcStep::Op::Negate;
        } else if (token.size() == 1 && std::string_view("+-*/").find(token[0]) != std::string_view::npos) {
            if (depth < 2)
                return std::nullopt;
            // Two operands go and one result comes back, a net loss of one.
            --depth;
            step.op = token[0] == '+' ? CalcStep::Op::Add
                : token[0] == '-'     ? CalcStep::Op::Subtract
                : token[0] == '*'     ? CalcStep::Op::Multiply
                                      : CalcStep::Op::Divide;
        } else {
            return std::nullopt;
        }
        steps.push_back(step);
    }
    if (depth != 1)
        return std::nullopt;
    return steps;
}

// The most decimals a session remembers in roundedDecimals; roundedResult empties the map when it
// is full.
constexpr size_t kRoundedDecimalsKept = 1 << 16;

struct CalcValue {
    Decimal value;
    bool null;
    bool whole; // from whole numbers only, as SQLite keeps integers
};

// Reads one operand; false after raising an error on the context.
bool readCalcOperand(sqlite3_context* ctx, sqlite3_value* v, CalcValue& out)
{
    out.null = false;
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        // The value is only a placeholder: oraCalc tests `null` before it uses a value, and sumAdd
        // skips nulls altogether.
        out = {Decimal::fromInt64(0), true, true};
        return true;
    case SQLITE_INTEGER:
        out.value = Decimal::fromInt64(sqlite3_value_int64(v));
        out.whole = true;
        return true;
    case SQLITE_FLOAT: {
        const double real = sqlite3_value_double(v);
        // A result of an earlier calculation comes back as a double that may have lost digits.
        // roundedResult filed its full decimal under the double's bit pattern, so a quotient such
        // as 1/3 goes on with the digits the double could not keep, even across separate calls.
        const auto& rounded = session(ctx).roundedDecimals;
        if (!rounded.empty()) {
            if (const auto found = rounded.find(std::bit_cast<quint64>(real)); found != rounded.end()) {
                out.value = found->second;
                out.whole = false;
                return true;
            }
        }
        const auto d = Decimal::fromDouble(real);
        if (!d) {
            resultError(ctx, oraerr::NumericOverflow);
            return false;
        }
        out.value = *d;
        out.whole = false;
        return true;
    }
    default: {
        Number n;
        // Text takes the same implicit conversion as elsewhere, with the same error; a text
        // holding a whole number counts as whole.
        if (!readNumber(ctx, v, n))
            return false;
        if (n.isNull()) {
            out = {Decimal::fromInt64(0), true, true};
            return true;
        }
        out.whole = n.isInteger();
        out.value = n.isInteger() ? Decimal::fromInt64(n.i) : *Decimal::fromDouble(n.d);
        return true;
    }
    }
}

// The nearest double, remembered with its decimal when that has more digits
// than the double keeps; null after raising the overflow.
std::optional<double> roundedResult(sqlite3_context* ctx, const Decimal& value)
{
    const double result = value.toDouble();
    if (!std::isfinite(result)) {
        resultError(ctx, oraerr::NumericOverflow);
        return std::nullopt;
    }
    // Cast directly instead of calling session(), because the map is written here and session()
    // returns a const reference. Without a state the double is still returned, only its extra
    // digits are not remembered.
    auto* state = static_cast<SessionState*>(sqlite3_user_data(ctx));
    if (state && !value.survivesDouble()) {
        // Bounded: past it, a double reads back as its shortest decimal.
        if (state->roundedDecimals.size() >= kRoundedDecimalsKept)
            state->roundedDecimals.clear();
        state->roundedDecimals.insert_or_assign(std::bit_cast<quint64>(result), value);
    }
    return result;
}

void resultCalc(sqlite3_context* ctx, const CalcValue& result)
{
    if (result.null)
        return sqlite3_result_null(ctx);
    // A whole result that does not fit 64 bits falls through to the double below instead of
    // failing.
    if (result.whole) {
        if (const auto whole = result.value.toInt64())
            return sqlite3_result_int64(ctx, *whole);
    }
    if (const auto value = roundedResult(ctx, result.value))
        sqlite3_result_double(ctx, *value);
}

// Runs the postfix program in argument 0 over the remaining arguments on a small stack. Nulls
// travel through the operators as in SQL, and one real operand makes the result real.
void oraCalc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    using Program = std::vector<CalcStep>;
    // SQLite keeps this data with the statement while the first argument is constant, so a query
    // over many rows compiles the text once. On a miss `compiled` owns the program until the end,
    // which frees it on the early error returns.
    auto* program = static_cast<Program*>(sqlite3_get_auxdata(ctx, 0));
    std::unique_ptr<Program> compiled;
    if (!program) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        auto steps = compileCalc(std::string_view(text ? text : "", size_t(sqlite3_value_bytes(argv[0]))), argc - 1);
        if (!steps)
            return resultError(ctx, "ORA-00600: internal error code, arguments: [ora_calc]");
        compiled = std::make_unique<Program>(std::move(*steps));
        program = compiled.get();
    }
    // Kept per thread so that its memory is reused from row to row. It must be cleared first,
    // because a call that ended in an error leaves its values behind.
    thread_local std::vector<CalcValue> stack;
    stack.clear();
    for (const CalcStep& step : *program) {
        switch (step.op) {
        case CalcStep::Op::Operand: {
            CalcValue v;
            if (!readCalcOperand(ctx, argv[step.operand], v))
                return;
            stack.push_back(v);
            continue;
        }
        case CalcStep::Op::Literal:
            stack.push_back({step.literal, false, step.wholeLiteral});
            continue;
        case CalcStep::Op::Negate:
            // Applied to nulls too, which is harmless since their value is never read.
            stack.back().value = -stack.back().value;
            continue;
        default:
            break;
        }
        // `b` is copied before the pop, because a reference to the removed element would no longer
        // be valid. `a` stays on the stack and receives the result in place.
        const CalcValue b = stack.back();
        stack.pop_back();
        CalcValue& a = stack.back();
        a.null = a.null || b.null;
        a.whole = a.whole && b.whole;
        // Skipping here also settles division: NULL / 0 is null and does not raise the divisor
        // error.
        if (a.null)
            continue;
        switch (step.op) {
        case CalcStep::Op::Add: a.value = a.value + b.value; break;
        case CalcStep::Op::Subtract: a.value = a.value - b.value; break;
        case CalcStep::Op::Multiply: a.value = a.value * b.value; break;
        default: {
            const auto quotient = a.value.dividedBy(b.value);
            if (!quotient)
                return resultError(ctx, oraerr::DivisorIsZero);
            a.value = *quotient;
            // Division gives an integer only when it comes out even: 6 / 3 stays the integer 2,
            // while 7 / 2 becomes the real 3.5 rather than being cut to 3.
            a.whole = a.whole && quotient->isInteger();
            break;
        }
        }
    }
    resultCalc(ctx, stack.back());
    // Kept for the next row while the program text stays the same; SQLite
    // may drop it at once, so it is not used after this call.
    if (compiled)
        sqlite3_set_auxdata(ctx, 0, compiled.release(), [](void* p) { delete static_cast<Program*>(p); });
}

void oraSysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, sessionNow(session(ctx)));
}

void oraUser(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultText(ctx, session(ctx).user.toUpper());
}

// Only text is converted; day counts, nulls and blobs pass through untouched, so wrapping a value
// that is already a date costs nothing but the call.
void oraImplicitDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    std::optional<double> days;
    if (!readDate(ctx, argv[0], days))
        return;
    if (days)
        sqlite3_result_double(ctx, *days);
    else
        sqlite3_result_null(ctx);
}

// The result of date arithmetic: a day count outside the calendar is
// Oracle's year error, not a number that later prints as nonsense.
void oraDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    // Only numbers are checked. A null or a text goes on unchanged to the call below.
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && !isOracleDate(sqlite3_value_double(argv[0]))) {
        resultError(ctx, oraerr::YearRange);
        return;
    }
    sqlite3_result_value(ctx, argv[0]);
}

// A date turned into text implicitly (TO_CHAR without a format, ||): the
// session's date format, as the server writes it.
void oraDateText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL || type == SQLITE_TEXT || type == SQLITE_BLOB) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    resultText(ctx, oracleDateToText(sqlite3_value_double(argv[0]), session(ctx).nls.dateFormat));
}

// Numbers and nulls pass with their type; text and blobs go through readNumber, which raises
// ORA-01722 when they do not read as a number.
void oraImplicitNumber(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_NULL) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    Number n;
    if (readNumber(ctx, argv[0], n))
        resultNumber(ctx, n);
}

// ---------------------------------------------------------- text functions

void upperLower(sqlite3_context* ctx, sqlite3_value* v, bool upper)
{
    TextArg s(ctx, v);
    if (s.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = s.view();
    // Plain ASCII is changed in place without depending on the locale. Other text goes through
    // QString, which knows the case rules of accented letters.
    if (isAscii(text)) {
        std::string out(text);
        for (char& c : out) {
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
            else if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        }
        resultText(ctx, out);
        return;
    }
    resultText(ctx, upper ? s.toQString().toUpper() : s.toQString().toLower());
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    upperLower(ctx, argv[0], true);
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    upperLower(ctx, argv[0], false);
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg s(ctx, argv[0]);
    if (s.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    // Words are runs of letters and digits; each starts upper-case.
    QList<uint> chars = s.toQString().toUcs4();
    // Remembers whether the previous character belonged to a word. "o'neil 2ND" becomes "O'Neil
    // 2nd": the apostrophe ends a word, while the digit starts one and so keeps the letters after
    // it small.
    bool inWord = false;
    for (uint& c : chars) {
        const bool wordChar = QChar::isLetterOrNumber(c);
        c = wordChar && !inWord ? QChar::toUpper(c) : QChar::toLower(c);
        inWord = wordChar;
    }
    resultText(ctx, QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size()));
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    TextArg s(ctx, argv[0]);
    Number position, length;
    // The numbers are read before the nulls are tested, so a position that is not a number is an
    // error even when the text is null.
    if (!readNumber(ctx, argv[1], position) || (argc > 2 && !readNumber(ctx, argv[2], length)))
        return;
    if (s.isNull() || position.isNull() || (argc > 2 && length.isNull())) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = s.view();
    qint64 pos = wholeNumber(position);
    if (pos == 0)
        pos = 1;
    // A negative position counts from the end: SUBSTR('abcdef', -3, 2) turns -3 into -3 + 6 + 1 =
    // 4 and gives 'de'. One that reaches before the first character gives null, not a shortened
    // piece.
    if (pos < 0) {
        pos += utf8Length(text) + 1;
        if (pos < 1) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    const size_t start = utf8Advance(text, 0, pos - 1);
    // Starting past the last character gives null, whatever length was asked for.
    if (start >= text.size()) {
        sqlite3_result_null(ctx);
        return;
    }
    size_t end = text.size();
    if (argc > 2) {
        const qint64 count = wholeNumber(length);
        if (count < 1) {
            sqlite3_result_null(ctx);
            return;
        }
        end = utf8Advance(text, start, count);
    }
    resultText(ctx, text.substr(start, end - start));
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    TextArg s(ctx, argv[0]);
    TextArg sub(ctx, argv[1]);
    // Without the optional arguments the search starts at character 1 and looks for the first
    // match.
    Number position{Number::Kind::Integer, 1, 0}, occurrence{Number::Kind::Integer, 1, 0};
    if ((argc > 2 && !readNumber(ctx, argv[2], position)) || (argc > 3 && !readNumber(ctx, argv[3], occurrence)))
        return;
    if (s.isNull() || sub.isNull() || position.isNull() || occurrence.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    qint64 nth = wholeNumber(occurrence);
    if (nth < 1) {
        resultError(ctx, oraerr::argumentOutOfRange(static_cast<double>(nth)));
        return;
    }
    const qint64 pos = wholeNumber(position);
    const std::string_view text = s.view();
    const std::string_view needle = sub.view();
    // Position 0 is not treated as 1, as SUBSTR does, but finds nothing.
    if (pos == 0) {
        sqlite3_result_int64(ctx, 0);
        return;
    }
    size_t found = std::string_view::npos;
    if (pos > 0) {
        size_t from = utf8Advance(text, 0, pos - 1);
        while (from < text.size()) {
            found = text.find(needle, from);
            if (found == std::string_view::npos || --nth == 0)
                break;
            // The search goes on one character after the start of the match, not after its end, so
            // matches may overlap: INSTR('aaa', 'aa', 1, 2) is 2. `found` is cleared so that a
            // loop ending here reports no match.
            from = utf8Advance(text, found, 1);
            found = std::string_view::npos;
        }
    } else {
        // Backwards: the last match starting at or before the given position.
        const qint64 startChar = utf8Length(text) + pos; // 0-based
        // INSTR('abcabc', 'b', -1, 2) starts at character index 5, finds the 'b' at index 4, then
        // the one at index 1, and returns 2. A start before the text leaves `found` unset and
        // returns 0.
        if (startChar >= 0) {
            size_t limit = utf8Advance(text, 0, startChar);
            for (;;) {
                found = text.rfind(needle, limit);
                if (found == std::string_view::npos || --nth == 0)
                    break;
                // A match at the very beginning has nothing before it, and `found - 1` would wrap
                // around to a huge offset.
                if (found == 0) {
                    found = std::string_view::npos;
                    break;
                }
                limit = found - 1;
                // Steps back to the first byte of the preceding character, so the next search
                // starts on a character boundary.
                while (limit > 0 && isContinuation(text[limit]))
                    --limit;
                found = std::string_view::npos;
            }
        }
    }
    // The match is a byte offset, while the result is a character position from 1, so the
    // characters before the match are counted.
    sqlite3_result_int64(ctx, found == std::string_view::npos ? 0 : utf8Length(text.substr(0, found)) + 1);
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg s(ctx, argv[0]);
    if (s.isNull())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_int64(ctx, utf8Length(s.view()));
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    TextArg s(ctx, argv[0]);
    TextArg from(ctx, argv[1]);
    // With nothing to look for the text is returned unchanged; if the text itself is null,
    // resultText gives null.
    if (s.isNull() || from.isNull()) {
        resultText(ctx, s.view());
        return;
    }
    std::string_view to;
    std::optional<TextArg> replacement;
    if (argc > 2) {
        // The TextArg is held in the outer optional because `to` points into it. A replacement
        // that is missing or null leaves `to` empty, which deletes each match.
        replacement.emplace(ctx, argv[2]);
        to = replacement->view();
    }
    const std::string_view text = s.view();
    const std::string_view needle = from.view();
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    for (;;) {
        const size_t found = text.find(needle, at);
        if (found == std::string_view::npos)
            break;
        out += text.substr(at, found - at);
        out += to;
        at = found + needle.size();
        // A source that is already longer than the limit is accepted as long as the result does
        // not outgrow it. Testing inside the loop stops a growing result early instead of building
        // it in full.
        if (out.size() > std::max(kMaxTextBytes, text.size())) {
            resultError(ctx, oraerr::TextTooLong);
            return;
        }
    }
    out += text.substr(at);
    if (out.size() > std::max(kMaxTextBytes, text.size())) {
        resultError(ctx, oraerr::TextTooLong);
        return;
    }
    resultText(ctx, out);
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    TextArg s(ctx, argv[0]);
    Number width;
    if (!readNumber(ctx, argv[1], width))
        return;
    std::optional<TextArg> padArg;
    if (argc > 2)
        padArg.emplace(ctx, argv[2]);
    if (s.isNull() || width.isNull() || (padArg && padArg->isNull())) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 n = wholeNumber(width);
    if (n < 1) {
        sqlite3_result_null(ctx);
        return;
    }
    // Refused before the filler is built, so a huge width costs no memory.
    if (n > static_cast<qint64>(kMaxTextBytes)) {
        resultError(ctx, oraerr::TextTooLong);
        return;
    }
    const std::string_view text = s.view();
    const qint64 length = utf8Length(text);
    // Text that is already wide enough is cut to its first `n` characters by both functions:
    // LPAD('abcdef', 4) is 'abcd', not the last four.
    if (length >= n) {
        resultText(ctx, text.substr(0, utf8Advance(text, 0, n)));
        return;
    }
    const std::string_view filler = padArg ? padArg->view() : std::string_view(" ");
    std::string fill;
    size_t at = 0;
    // Adds one character of the filler at a time and starts it again when it runs out, so it may
    // end part way: LPAD('7', 4, 'ab') is 'aba7' and RPAD('7', 4, 'ab') is '7aba'.
    for (qint64 missing = n - length; missing > 0; --missing) {
        if (at >= filler.size())
            at = 0;
        const size_t next = utf8Advance(filler, at, 1);
        fill += filler.substr(at, next - at);
        at = next;
    }
    resultText(ctx, left ? fill + std::string(text) : std::string(text) + fill);
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    pad(ctx, argc, argv, true);
}

void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    pad(ctx, argc, argv, false);
}

void trimSides(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool leading, bool trailing)
{
    TextArg s(ctx, argv[0]);
    std::optional<TextArg> setArg;
    if (argc > 1)
        setArg.emplace(ctx, argv[1]);
    // A null set of characters gives null; leaving the argument out means a single space.
    if (s.isNull() || (setArg && setArg->isNull())) {
        sqlite3_result_null(ctx);
        return;
    }
    // The set is a collection of characters, not a prefix or suffix: LTRIM('abacus', 'ab') removes
    // 'aba' and leaves 'cus'.
    const std::u32string set = setArg ? utf8Characters(setArg->view()) : std::u32string(U" ");
    const std::string_view text = s.view();
    size_t begin = 0, end = text.size();
    if (leading) {
        while (begin < end) {
            size_t length = 1;
            if (set.find(utf8Decode(text, begin, length)) == std::u32string::npos)
                break;
            begin += length;
        }
    }
    if (trailing) {
        while (end > begin) {
            // Walks back over continuation bytes to the first byte of the last character, so that
            // it is decoded and removed as a whole.
            size_t at = end - 1;
            while (at > begin && isContinuation(text[at]))
                --at;
            size_t length = 1;
            if (set.find(utf8Decode(text, at, length)) == std::u32string::npos)
                break;
            end = at;
        }
    }
    // When everything was trimmed the piece is empty and the result is null.
    resultText(ctx, text.substr(begin, end - begin));
}

void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    trimSides(ctx, argc, argv, true, false);
}

void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    trimSides(ctx, argc, argv, false, true);
}

void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    trimSides(ctx, argc, argv, true, true);
}

// Codes below 256 are the Latin-1 characters of the plants' single-byte
// databases; larger codes are UTF-8 byte sequences, as in a Unicode database.
void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Number n;
    if (!readNumber(ctx, argv[0], n))
        return;
    if (n.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const qint64 code = wholeNumber(n);
    // The upper bound is the largest code that fits the four bytes taken apart below.
    if (code < 0 || code > 0xFFFFFFFFLL) {
        resultError(ctx, oraerr::argumentOutOfRange(n.value()));
        return;
    }
    if (code < 256) {
        const QByteArray utf8 = QString(QChar(static_cast<char16_t>(code))).toUtf8();
        sqlite3_result_text(ctx, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return;
    }
    std::string bytes;
    // Writes the code's bytes from the highest down, dropping leading zeros only: 50089 is C3A9 in
    // hexadecimal and gives the two bytes of "é".
    for (int shift = 24; shift >= 0; shift -= 8) {
        const auto b = static_cast<char>((code >> shift) & 0xFF);
        if (!bytes.empty() || b != 0)
            bytes += b;
    }
    size_t length = 0;
    utf8Decode(bytes, 0, length);
    // The bytes must form exactly one character, so 256 (01 00) is refused. The round trip through
    // QString also refuses sequences that utf8Decode accepts but UTF-8 forbids, such as C0 80.
    if (length != bytes.size() || QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size())).toUtf8().toStdString() != bytes) {
        resultError(ctx, oraerr::argumentOutOfRange(n.value()));
        return;
    }
    resultText(ctx, bytes);
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    TextArg s(ctx, argv[0]);
    if (s.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    const std::string_view text = s.view();
    size_t length = 1;
    const char32_t cp = utf8Decode(text, 0, length);
    // Mirrors fnChr, so that CHR(ASCII(c)) gives the character back: "é" is 233, while "€" has the
    // bytes E2 82 AC and gives 14844588.
    if (cp < 256) {
        sqlite3_result_int64(ctx, cp);
        return;
    }
    qint64 code = 0;
    for (size_t i = 0; i < length; ++i)
        code = (code << 8) | static_cast<unsigned char>(text[i]);
    sqlite3_result_int64(ctx, code);
}

void fnNvl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // SQLite has evaluated both arguments by now, so an error in the second one is raised even
    // when the first is not null. The result keeps the type of the argument chosen.
    resultValue(ctx, isNullOrEmpty(argv[0]) ? argv[1] : argv[0]);
}

void fnNvl2(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    resultValue(ctx, isNullOrEmpty(argv[0]) ? argv[2] : argv[1]);
}

void greatestLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest)
{
    if (argc == 0) {
        resultError(ctx, "ORA-00938: not enough arguments for function");
        return;
    }
    // One null makes the whole result null, so this comes before any comparison or conversion.
    for (int i = 0; i < argc; ++i) {
        if (isNullOrEmpty(argv[i])) {
            sqlite3_result_null(ctx);
            return;
        }
    }
    // The first argument decides whether the comparison is numeric or textual.
    const int type = sqlite3_value_type(argv[0]);
    // GREATEST(2, '10') compares numbers and gives 10, while GREATEST('2', 10) compares text and
    // gives '2'. In the numeric case a later text that is no number raises ORA-01722.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        Number best;
        for (int i = 0; i < argc; ++i) {
            Number n;
            if (!readNumber(ctx, argv[i], n))
                return;
            // The comparison is strict, so among equal values the earliest argument wins and its
            // kind, integer or real, is what is returned.
            if (i == 0 || (greatest ? n.value() > best.value() : n.value() < best.value()))
                best = n;
        }
        resultNumber(ctx, best);
        return;
    }
    TextArg bestText(ctx, argv[0]);
    std::string bestValue(bestText.view());
    for (int i = 1; i < argc; ++i) {
        TextArg t(ctx, argv[i]);
        // Compares bytes, which for UTF-8 is the order of the code points and follows no
        // language's sorting rules.
        const int cmp = t.view().compare(bestValue);
        if (greatest ? cmp > 0 : cmp < 0)
            bestValue = std::string(t.view());
    }
    resultText(ctx, bestValue);
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    greatestLeast(ctx, argc, argv, true);
}

void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    greatestLeast(ctx, argc, argv, false);
}

// ------------------------------------------------------- number functions

// Reads one or two numeric arguments; false when an error was raised or
// a result (null) was already given.
bool readNumbers(sqlite3_context* ctx, sqlite3_value** argv, int count, Number* out)
{
    for (int i = 0; i < count; ++i) {
        if (!readNumber(ctx, argv[i], out[i]))
            return false;
    }
    // Nulls are looked at only after all arguments were read, so a text that is no number is an
    // error even beside a null.
    for (int i = 0; i < count; ++i) {
        if (out[i].isNull()) {
            sqlite3_result_null(ctx);
            return false;
        }
    }
    return true;
}

void resultDecimal(sqlite3_context* ctx, const OracleDecimal& d, bool asInteger)
{
    const double v = d.toDouble();
    // The bound keeps the value inside the 64-bit range, so the cast is defined; a larger result
    // goes out as a real.
    if (asInteger && std::fabs(v) < 9.0e18)
        sqlite3_result_int64(ctx, static_cast<qint64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// Number TRUNC / ROUND to `places` decimals on the decimal value; integers
// stay integers and reals stay reals.
void truncOrRoundNumber(sqlite3_context* ctx, const Number& x, qint64 places, bool round)
{
    // Doubles reach from about 1e-324 to 1e308, so more than 400 places either way changes
    // nothing, and the clamp makes the cast to int exact.
    const int p = static_cast<int>(std::clamp<qint64>(places, -400, 400));
    if (x.isInteger()) {
        // An integer has no decimals to lose. Only negative places change it, as in TRUNC(1250,
        // -2), which gives the integer 1200.
        if (p >= 0) {
            sqlite3_result_int64(ctx, x.i);
            return;
        }
        OracleDecimal d = OracleDecimal::fromInteger(x.i);
        round ? d.round(p) : d.truncate(p);
        resultDecimal(ctx, d, true);
        return;
    }
    // Infinity has no decimal digits to round and is returned as it came.
    if (!std::isfinite(x.d)) {
        sqlite3_result_double(ctx, x.d);
        return;
    }
    OracleDecimal d = OracleDecimal::fromDouble(x.d);
    round ? d.round(p) : d.truncate(p);
    resultDecimal(ctx, d, false);
}

void truncOrRoundDate(sqlite3_context* ctx, sqlite3_value* value, const QString& unit, bool round)
{
    std::optional<double> days;
    if (!readDate(ctx, value, days))
        return;
    if (!days) {
        sqlite3_result_null(ctx);
        return;
    }
    QString error;
    const auto result = round ? roundOracleDate(*days, unit, &error) : truncOracleDate(*days, unit, &error);
    if (!result)
        resultError(ctx, error);
    else
        sqlite3_result_double(ctx, *result);
}

// TRUNC and ROUND serve both numbers and dates, and a day count looks like any number, so the
// arguments decide. A second text argument that is no number names a date unit; otherwise the call
// is numeric, except for a single text that reads only as a date.
void truncOrRound(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round)
{
    const SessionState& state = session(ctx);
    if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT) {
        TextArg unit(ctx, argv[1]);
        if (unit.isNull()) {
            sqlite3_result_null(ctx);
            return;
        }
        // A text that is no number names a date unit: TRUNC(d, 'MM').
        if (!oracleTextToNumber(unit.toQString(), state.nls)) {
            truncOrRoundDate(ctx, argv[0], unit.toQString(), round);
            return;
        }
    }
    Number places{Number::Kind::Integer, 0, 0};
    if (argc > 1 && !readNumber(ctx, argv[1], places))
        return;
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
        // A text that is no number may still be a date in the session's format.
        TextArg text(ctx, argv[0]);
        // Tried as a number first, so '12.7' is a number where the session's settings allow it.
        // The date reading applies only without a second argument, because a number of places
        // makes no sense for a date.
        if (!text.isNull() && !oracleTextToNumber(text.toQString(), state.nls)) {
            const auto days = argc == 1
                ? parseOracleDate(text.toQString(), state.nls.dateFormat, sessionToday(state), nullptr)
                : std::nullopt;
            if (!days) {
                resultError(ctx, oraerr::InvalidNumber);
                return;
            }
            QString error;
            const auto result = round ? roundOracleDate(*days, u"DD", &error) : truncOracleDate(*days, u"DD", &error);
            if (!result)
                resultError(ctx, error);
            else
                sqlite3_result_double(ctx, *result);
            return;
        }
    }
    Number x;
    if (!readNumber(ctx, argv[0], x))
        return;
    if (x.isNull() || places.isNull()) {
        sqlite3_result_null(ctx);
        return;
    }
    truncOrRoundNumber(ctx, x, wholeNumber(places), round);
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    truncOrRound(ctx, argc, argv, false);
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    truncOrRound(ctx, argc, argv, true);
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Number n[2];
    if (!readNumbers(ctx, argv, 2, n))
        return;
    const Number& a = n[0];
    const Number& b = n[1];
    // Division by zero is no error for MOD: the first argument is returned unchanged.
    if (b.value() == 0) {
        resultNumber(ctx, a);
        return;
    }
    if (a.isInteger() && b.isInteger()) {
        // The remainder by -1 is 0 for each integer, and computing it for the smallest 64-bit
        // integer would overflow in the processor's division.
        sqlite3_result_int64(ctx, b.i == -1 ? 0 : a.i % b.i);
        return;
    }
    // x - y * TRUNC(x / y) on the decimal values, so 5.5 mod 0.1 is 0.
    const double x = a.value(), y = b.value();
    OracleDecimal quotient = OracleDecimal::fromDouble(x / y);
    quotient.truncate(0);
    const double remainder = x - y * quotient.toDouble();
    // The subtraction leaves noise in proportion to the larger operand, so the remainder is kept
    // to 15 digits counted from that operand's first digit. With 5.5 and 0.1 the magnitude is 1
    // and the remainder is rounded to 14 decimals.
    const double scale = std::max(std::fabs(x), std::fabs(y));
    const int magnitude = scale > 0 ? static_cast<int>(std::floor(std::log10(scale))) + 1 : 0;
    OracleDecimal cleaned = OracleDecimal::fromDouble(remainder);
    cleaned.round(15 - magnitude);
    sqlite3_result_double(ctx, cleaned.toDouble());
}

void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Number n;
    if (!readNumbers(ctx, argv, 1, &n))
        return;
    const double v = n.value();
    sqlite3_result_int64(ctx, v > 0 ? 1 : (v < 0 ? -1 : 0));
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Number n;
    if (!readNumbers(ctx, argv, 1, &n))
        return;
    // The smallest 64-bit integer has no positive counterpart in 64 bits; negating it would
    // overflow, so it goes to the real branch.
    if (n.isInteger() && n.i != LLONG_MIN)
        sqlite3_result_int64(ctx, n.i < 0 ? -n.i : n.i);
    else
        sqlite3_result_double(ctx, std::fabs(n.value()));
}

void floorCeil(sqlite3_context* ctx, sqlite3_value** argv, bool ceil)
{
    Number n;
    if (!readNumbers(ctx, argv, 1, &n))
        return;
    if (n.isInteger() || !std::isfinite(n.d)) {
        resultNumber(ctx, n);
        return;
    }
    // On the decimal value: FLOOR(2.0000000000000004) is 2, as it is in Oracle.
    OracleDecimal whole = OracleDecimal::fromDouble(n.d);
    // Must be asked before the truncation, which removes the fraction.
    const bool fraction = whole.hasFraction();
    whole.truncate(0);
    double v = whole.toDouble();
    // Truncation moves toward zero, so only two cases need a step: CEIL(2.3) goes from 2 to 3 and
    // FLOOR(-2.3) from -2 to -3. CEIL(-2.3) and FLOOR(2.3) are already right.
    if (fraction && ceil && n.d > 0)
        v += 1;
    else if (fraction && !ceil && n.d < 0)
        v -= 1;
    sqlite3_result_double(ctx, v);
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    floorCeil(ctx, argv, false);
}

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    floorCeil(ctx, argv, true);
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Number n[2];
    if (!readNumbers(ctx, argv, 2, n))
        return;
    // Small whole powers are multiplied out so that the result stays an exact integer: POWER(2,
    // 62) comes from this loop, while POWER(2, 63) overflows it and is computed as a real below.
    if (n[0].isInteger() && n[1].isInteger() && n[1].i >= 0 && n[1].i < 64) {
        qint64 result = 1;
        bool overflow = false;
        for (qint64 k = 0; k < n[1].i && !overflow; ++k)
            overflow = __builtin_mul_overflow(result, n[0].i, &result);
        if (!overflow) {
            sqlite3_result_int64(ctx, result);
            return;
        }
    }
    const double x = n[0].value(), y = n[1].value();
    // std::pow would return NaN for a negative base with a fractional exponent, so this is
    // reported as an argument error before the call.
    if (x < 0 && y != std::trunc(y)) {
        resultError(ctx, oraerr::argumentOutOfRange(x));
        return;
    }
    const double r = std::pow(x, y);
    // Catches results too large for a double and also zero raised to a negative power, which
    // std::pow gives as infinity.
    if (!std::isfinite(r)) {
        resultError(ctx, oraerr::NumericOverflow);
        return;
    }
    sqlite3_result_double(ctx, r);
}

void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    Number n;
    if (!readNumbers(ctx, argv, 1, &n))
        return;
    if (n.value() < 0) {
        resultError(ctx, oraerr::argumentOutOfRange(n.value()));
        return;
    }
    sqlite3_result_double(ctx, std::sqrt(n.value()));
}

// ------------------------------------------------------- conversions

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    if (argc == 1) {
        if (type == SQLITE_TEXT) {
            resultValue(ctx, argv[0]);
        } else {
            TextArg s(ctx, argv[0]);
            resultText(ctx, s.view());
        }
        return;
    }
    TextArg formatArg(ctx, argv[1]);
    if (type == SQLITE_NULL || formatArg.isNull() || isNullOrEmpty(argv[0])) {
        sqlite3_result_null(ctx);
        return;
    }
    const SessionState& state = session(ctx);
    const QString format = formatArg.toQString();
    QString error;
    // The format decides how the first argument is read, since a day count and a number look the
    // same to SQLite. Number models are tried first, and a text argument is converted to whichever
    // kind the model asks for.
    if (isOracleNumberFormat(format)) {
        OracleDecimal value;
        if (type == SQLITE_INTEGER) {
            value = OracleDecimal::fromInteger(sqlite3_value_int64(argv[0]));
        } else if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(argv[0]);
            // A value that is not finite has no digits for the model to lay out, so it is written
            // as TO_CHAR without a format would write it.
            if (!std::isfinite(d)) {
                resultText(ctx, oracleNumberToText(d, state.nls));
                return;
            }
            value = OracleDecimal::fromDouble(d);
        } else {
            Number n;
            if (!readNumber(ctx, argv[0], n))
                return;
            value = n.isInteger() ? OracleDecimal::fromInteger(n.i) : OracleDecimal::fromDouble(n.d);
        }
        const auto text = formatOracleNumber(value, format, state.nls, &error);
        if (!text)
            resultError(ctx, error);
        else
            resultText(ctx, *text);
        return;
    }
    if (isOracleDateFormat(format)) {
        std::optional<double> days;
        if (!readDate(ctx, argv[0], days))
            return;
        const auto text = formatOracleDate(*days, format, &error);
        if (!text)
            resultError(ctx, error);
        else
            resultText(ctx, *text);
        return;
    }
    // The model fits neither kind, so its digits 9 and 0 decide which of the two errors is the
    // more useful one to report.
    const bool looksNumeric = format.contains(QLatin1Char('9')) || format.contains(QLatin1Char('0'));
    resultError(ctx, looksNumeric ? oraerr::InvalidNumberFormat : oraerr::DateFormatUnknown);
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionState& state = session(ctx);
    const int type = sqlite3_value_type(argv[0]);
    if (isNullOrEmpty(argv[0]) || (argc > 1 && isNullOrEmpty(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    // A day count is already a date; with a model Oracle would write it with
    // the session's format and read it back with the model.
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && argc == 1) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    QString text;
    QString error;
    // With a model, a real is taken for a date and written out first in the session's format. An
    // integer takes the other branch and is read by its digits, so TO_DATE(20240131, 'YYYYMMDD')
    // parses the text "20240131".
    if (type == SQLITE_FLOAT) {
        const auto written = formatOracleDate(sqlite3_value_double(argv[0]), state.nls.dateFormat, &error);
        if (!written) {
            resultError(ctx, error);
            return;
        }
        text = *written;
    } else {
        TextArg s(ctx, argv[0]);
        text = s.toQString();
    }
    QString format = state.nls.dateFormat;
    if (argc > 1) {
        TextArg f(ctx, argv[1]);
        format = f.toQString();
    }
    const auto days = parseOracleDate(text, format, sessionToday(state), &error);
    if (!days)
        resultError(ctx, error);
    else
        sqlite3_result_double(ctx, *days);
}

void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const int type = sqlite3_value_type(argv[0]);
    // A number is returned as it is, even when a format is given, so the format is not checked in
    // that case.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    if (isNullOrEmpty(argv[0]) || (argc > 1 && isNullOrEmpty(argv[1]))) {
        sqlite3_result_null(ctx);
        return;
    }
    if (argc == 1) {
        Number n;
        if (readNumber(ctx, argv[0], n))
            resultNumber(ctx, n);
        return;
    }
    TextArg s(ctx, argv[0]);
    TextArg f(ctx, argv[1]);
    QString error;
    const auto value = parseOracleNumber(s.toQString(), f.toQString(), session(ctx).nls, &error);
    if (!value)
        resultError(ctx, error);
    else
        resultNumber(ctx, numberFromDouble(*value));
}

// ------------------------------------------------------- date functions

// A date and a number as the first two arguments; false, with the result
// given (an error, or null for a null argument), where nothing is left to
// compute.
bool readDateAndNumber(sqlite3_context* ctx, sqlite3_value** argv, double& days, Number& number)
{
    std::optional<double> date;
    // The date is read first, so when both arguments are bad the date's error is the one reported.
    if (!readDate(ctx, argv[0], date) || !readNumber(ctx, argv[1], number))
        return false;
    if (!date || number.isNull()) {
        sqlite3_result_null(ctx);
        return false;
    }
    days = *date;
    return true;
}

void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double days = 0;
    Number months;
    if (!readDateAndNumber(ctx, argv, days, months))
        return;
    // Beyond ten thousand years no month count can land on a date.
    const qint64 count = wholeNumber(months);
    // Tested before the calendar arithmetic, so that addOracleMonths only gets a real date and a
    // count of bounded size. A fractional count was already cut toward zero, so 1.9 adds one
    // month.
    if (!isOracleDate(days) || count > 120000 || count < -120000) {
        resultError(ctx, oraerr::YearRange);
        return;
    }
    const double result = addOracleMonths(days, count);
    // A valid date and an allowed count can still end outside the calendar, so the result needs
    // its own test.
    if (!isOracleDate(result)) {
        resultError(ctx, oraerr::YearRange);
        return;
    }
    sqlite3_result_double(ctx, result);
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::optional<double> days;
    if (!readDate(ctx, argv[0], days))
        return;
    if (!days)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, lastDayOfMonth(*days));
}

void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::optional<double> a, b;
    if (!readDate(ctx, argv[0], a) || !readDate(ctx, argv[1], b))
        return;
    if (!a || !b)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, monthsBetween(*a, *b));
}

// date + days (days negative for date - days), and date - date.
void oraDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    double days = 0;
    Number delta;
    if (!readDateAndNumber(ctx, argv, days, delta))
        return;
    const std::optional<double> sum = addOracleDays(days, delta.value());
    if (!sum)
        resultError(ctx, oraerr::YearRange);
    else
        sqlite3_result_double(ctx, *sum);
}

void oraDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    std::optional<double> a, b;
    if (!readDate(ctx, argv[0], a) || !readDate(ctx, argv[1], b))
        return;
    if (!a || !b)
        sqlite3_result_null(ctx);
    else
        sqlite3_result_double(ctx, oracleDaysBetween(*a, *b));
}

// Oracle's LIKE ('%' any run, '_' one character, an optional escape) for
// patterns longer than SQLite's LIKE takes.
bool likeMatches(QStringView text, QStringView pattern, std::optional<QChar> escape)
{
    // Remembers only the latest '%' and the text position it was tried from. For 'abcab' LIKE
    // '%ab' the first 'ab' matches but text remains, so the '%' takes one more character each time
    // until 'ab' is tried at index 3 and reaches the end. Earlier '%' signs need no second try,
    // which avoids recursion.
    qsizetype t = 0, p = 0, starP = -1, starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar c = pattern[p];
            if (escape && c == *escape && p + 1 < pattern.size()) {
                // An escaped character must match literally. If it does not, control falls to the
                // retry below like any other mismatch.
                if (pattern[p + 1] == text[t]) {
                    p += 2;
                    ++t;
                    continue;
                }
            } else if (c == u'%') {
                starP = p++;
                starT = t;
                continue;
            } else if (c == u'_' || c == text[t]) {
                ++p;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        // Lets the last '%' swallow one more character and matches the rest of the pattern again
        // from there.
        p = starP + 1;
        t = ++starT;
    }
    // The text is used up, so what is left of the pattern may only be '%' signs, which match
    // nothing at all.
    while (p < pattern.size() && pattern[p] == u'%')
        ++p;
    return p == pattern.size();
}

void oraLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const TextArg text(ctx, argv[0]);
    const TextArg pattern(ctx, argv[1]);
    std::optional<QChar> escape;
    if (argc > 2) {
        const TextArg e(ctx, argv[2]);
        const QString escapeText = e.toQString();
        // A null or empty escape has size 0 and is refused too. This comes before the null test,
        // so a bad escape is an error even when the text is null.
        if (escapeText.size() != 1)
            return resultError(ctx, "ORA-01425: escape character must be character string of length 1");
        escape = escapeText[0];
    }
    if (text.isNull() || pattern.isNull())
        return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, likeMatches(text.toQString(), pattern.toQString(), escape) ? 1 : 0);
}

using ScalarFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// No C++ exception may unwind through SQLite's C frames: each function's
// failure becomes the statement's error.
template <ScalarFunction F>
void guarded(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The function is a template parameter, so each wrapper is a plain function with the signature
    // SQLite expects. The memory failure is caught ahead of std::exception, its base class, so
    // that it is reported as SQLite's own out-of-memory error.
    try {
        F(ctx, argc, argv);
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(ctx);
    } catch (const Error& e) {
        resultError(ctx, e.message());
    } catch (const std::exception& e) {
        resultError(ctx, e.what());
    } catch (...) {
        resultError(ctx, "ORA-00600: internal error code");
    }
}

// One row of the registration table. registerOracleFunctions registers the name once for each
// argument count from minArgs to maxArgs, so a function may index argv up to minArgs without
// looking at argc.
struct FunctionSpec {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    ScalarFunction function;
    bool deterministic;
};

// USER changes with the session, so it is evaluated on every call. SYSDATE
// is deterministic on purpose: SQLite then computes it once per execution
// of a statement, as Oracle does.
const FunctionSpec kFunctions[] = {
    {"ora_concat", 0, -1, guarded<oraConcat>, true},
    {"ora_calc", 1, -1, guarded<oraCalc>, true},
    {"ora_sysdate", 0, 0, guarded<oraSysdate>, true},
    {"ora_user", 0, 0, guarded<oraUser>, false},
    {"ora_implicit_date", 1, 1, guarded<oraImplicitDate>, true},
    {"ora_implicit_number", 1, 1, guarded<oraImplicitNumber>, true},
    {"ora_date_text", 1, 1, guarded<oraDateText>, true},
    {"ora_date_value", 1, 1, guarded<oraDateValue>, true},
    {"ora_date_add", 2, 2, guarded<oraDateAdd>, true},
    {"ora_like", 2, 3, guarded<oraLike>, true},
    {"ora_date_diff", 2, 2, guarded<oraDateDiff>, true},
    {"upper", 1, 1, guarded<fnUpper>, true},
    {"lower", 1, 1, guarded<fnLower>, true},
    {"initcap", 1, 1, guarded<fnInitcap>, true},
    {"substr", 2, 3, guarded<fnSubstr>, true},
    {"instr", 2, 4, guarded<fnInstr>, true},
    {"length", 1, 1, guarded<fnLength>, true},
    {"replace", 2, 3, guarded<fnReplace>, true},
    {"lpad", 2, 3, guarded<fnLpad>, true},
    {"rpad", 2, 3, guarded<fnRpad>, true},
    {"ltrim", 1, 2, guarded<fnLtrim>, true},
    {"rtrim", 1, 2, guarded<fnRtrim>, true},
    {"trim", 1, 2, guarded<fnTrim>, true},
    {"chr", 1, 1, guarded<fnChr>, true},
    {"ascii", 1, 1, guarded<fnAscii>, true},
    {"nvl", 2, 2, guarded<fnNvl>, true},
    {"nvl2", 3, 3, guarded<fnNvl2>, true},
    {"greatest", 1, -1, guarded<fnGreatest>, true},
    {"least", 1, -1, guarded<fnLeast>, true},
    {"trunc", 1, 2, guarded<fnTrunc>, true},
    {"round", 1, 2, guarded<fnRound>, true},
    {"mod", 2, 2, guarded<fnMod>, true},
    {"sign", 1, 1, guarded<fnSign>, true},
    {"abs", 1, 1, guarded<fnAbs>, true},
    {"floor", 1, 1, guarded<fnFloor>, true},
    {"ceil", 1, 1, guarded<fnCeil>, true},
    {"power", 2, 2, guarded<fnPower>, true},
    {"sqrt", 1, 1, guarded<fnSqrt>, true},
    {"to_char", 1, 2, guarded<fnToChar>, true},
    {"to_date", 1, 2, guarded<fnToDate>, true},
    {"to_number", 1, 2, guarded<fnToNumber>, true},
    {"add_months", 2, 2, guarded<fnAddMonths>, true},
    {"last_day", 1, 1, guarded<fnLastDay>, true},
    {"months_between", 2, 2, guarded<fnMonthsBetween>, true},
};

void create(sqlite3* db, SessionState* state, const FunctionSpec& spec, int nArg)
{
    // Innocuous: none of them has a side effect, so views and triggers of a
    // database file may use them with trusted_schema off.
    const int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS | (spec.deterministic ? SQLITE_DETERMINISTIC : 0);
    // SQLite stores only the pointer to `state` and gets no destructor for it, so the state must
    // live as long as statements of this connection can call the function.
    const int rc = sqlite3_create_function_v2(db, spec.name, nArg, flags, state, spec.function,
                                              nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw DatabaseError(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db)),
                                                          QString::fromLatin1(spec.name)));
}

} // namespace

namespace {

// SUM and AVG as Oracle's decimal NUMBER gives them: every value is read as
// its decimal and added exactly, so the total of thousands of weights with
// three decimals is their decimal total (not 302476.83100000053), whatever
// the order, and a sum of partial sums equals the sum of the values. Whole
// numbers stay whole. A window frame that slides takes values out again
// through the inverse step, exactly. The state lives in SQLite's zeroed
// aggregate memory, which is the value 0.
struct SumState {
    qint64 count;    // non-null values in the frame
    bool fractional; // a value that was not an integer
    Decimal total;
    // The last result, for window sums asked once per row of an unchanged frame.
    bool cached;
    Decimal lastTotal;
    double lastResult;
};

// Adds a value to the running total, or takes it out again when `sign` is -1. Both directions read
// the value in the same way, so a value leaving a window cancels what it added.
void sumAdd(sqlite3_context* ctx, sqlite3_value* value, int sign)
{
    // Asks SQLite to turn text that looks like a number into one. Other text keeps its type and
    // goes through the session's number settings in readCalcOperand.
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_NULL)
        return;
    // Text that is not a number stops the sum, as on the server, instead of
    // counting as zero and lowering a total unseen; an empty text is null.
    CalcValue v;
    if (!readCalcOperand(ctx, value, v) || v.null)
        return;
    // The first call for a group allocates the zeroed state and later calls return the same
    // memory. No constructor or destructor runs on it, so each field of SumState must be valid as
    // zero bytes and own nothing.
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, sizeof(SumState)));
    if (!st)
        return sqlite3_result_error_nomem(ctx);
    st->count += sign;
    // Only ever raised, never cleared by the inverse step, so once a real has been in the frame
    // the sum is given as a real.
    st->fractional = st->fractional || !v.whole;
    st->total = sign > 0 ? st->total + v.value : st->total - v.value;
}

void sumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sumAdd(ctx, argv[0], 1);
}

void sumInverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    sumAdd(ctx, argv[0], -1);
}

// The total as a double, once per changed frame.
std::optional<double> sumResult(sqlite3_context* ctx, SumState& st, const Decimal& value)
{
    // `value` is the total for SUM and the quotient for AVG, so lastTotal holds whichever was
    // converted last. `cached` keeps the zeroed lastTotal of a new group from being taken for a
    // finished result.
    if (!st.cached || !(st.lastTotal == value)) {
        const auto result = roundedResult(ctx, value);
        if (!result)
            return std::nullopt;
        st.cached = true;
        st.lastTotal = value;
        st.lastResult = *result;
    }
    return st.lastResult;
}

void sumValue(sqlite3_context* ctx)
{
    // Size 0 asks for the existing state without creating one; it is null when no value was ever
    // added. An empty group, or one of nulls only, therefore gives null rather than 0.
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || st->count == 0)
        return sqlite3_result_null(ctx);
    // Whole totals go out as integers; one too large for 64 bits continues below as a real instead
    // of raising an overflow.
    if (!st->fractional) {
        if (const auto whole = st->total.toInt64())
            return sqlite3_result_int64(ctx, *whole);
    }
    if (const auto result = sumResult(ctx, *st, st->total))
        sqlite3_result_double(ctx, *result);
}

// AVG: the exact total divided by the count, to 38 digits, then the nearest double.
void avgValue(sqlite3_context* ctx)
{
    auto* st = static_cast<SumState*>(sqlite3_aggregate_context(ctx, 0));
    if (!st || st->count == 0)
        return sqlite3_result_null(ctx);
    // The count was found to be other than zero above, so the division has a result and can be
    // dereferenced.
    if (const auto result = sumResult(ctx, *st, *st->total.dividedBy(Decimal::fromInt64(st->count))))
        sqlite3_result_double(ctx, *result);
}

} // namespace

// Call it once a connection is open and before statements that use these functions are prepared.
// The functions keep `state`, and the calculating ones also write to it, so it must outlive their
// use and belong to this session alone.
void registerOracleFunctions(sqlite3* db, SessionState* state)
{
    // Replace SQLite's own sum() and avg() of one argument, as aggregates and windows.
    const int sumFlags = SQLITE_UTF8 | SQLITE_INNOCUOUS | SQLITE_DETERMINISTIC;
    using Final = void (*)(sqlite3_context*);
    // The same function serves as final and as value step, because reading the result leaves the
    // total untouched and a window can go on sliding afterwards.
    for (const auto& [name, value] : {std::pair<const char*, Final>{"sum", sumValue}, {"avg", avgValue}}) {
        if (sqlite3_create_window_function(db, name, 1, sumFlags, state, sumStep, value, value, sumInverse, nullptr)
            != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }

    for (const FunctionSpec& spec : kFunctions) {
        if (spec.maxArgs < 0) {
            // Exact counts as well, so that SQLite's own function of the same
            // name and count can never be preferred.
            create(db, state, spec, -1);
            // Calls with more than three arguments are served by the open-ended registration
            // above.
            for (int n = spec.minArgs; n <= 3; ++n)
                create(db, state, spec, n);
            continue;
        }
        for (int n = spec.minArgs; n <= spec.maxArgs; ++n)
            create(db, state, spec, n);
    }
}

// The settings and the temporary table belong to the connection and not to the database file, so
// each new connection needs this call. Repeating it leaves ora_dual with its single row, since the
// row is inserted only into an empty table.
void setOracleLikeBehaviour(sqlite3* db)
{
    char* message = nullptr;
    // A table rather than a query in each FROM DUAL: SQLite's parser has
    // little depth to spare for nested scalar subqueries.
    if (sqlite3_exec(db,
                     "PRAGMA case_sensitive_like = ON; "
                     // Set before the table: a change of temp_store drops the temporary tables.
                     // Sorts and intermediate results beyond the page cache spill to a file,
                     // not to the process's memory.
                     "PRAGMA temp_store = FILE; "
                     "CREATE TEMP TABLE IF NOT EXISTS ora_dual (DUMMY VARCHAR2(1)); "
                     "INSERT INTO ora_dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM ora_dual)",
                     nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied into a QString before the message is freed; the message comes from
        // SQLite's allocator and has to go back through sqlite3_free.
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw DatabaseError(text);
    }
    // Stops SQLite from reading a double-quoted name it cannot resolve as a string literal. As in
    // Oracle, a misspelt "COLUMN" is then an error instead of a constant text in each row.
    for (int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL}) {
        if (sqlite3_db_config(db, option, 0, static_cast<int*>(nullptr)) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
    }
}

} // namespace tavro::db::sqlite
