/*
 * Builds the SQL that makes a PostgreSQL session read and check dates as Oracle does: SET
 * statements, and CREATE statements for functions in the session's temporary schema. The function
 * sources are raw string templates with a name in braces wherever an Oracle message belongs, and
 * withMessages puts in the texts from oracle::oraerr. Nothing is run here, so both lists have to
 * be executed in a session before any statement in which PostgresDialect calls pg_temp.ora_to_date
 * or pg_temp.ora_date. The text form of ora_to_date does the reading; the date and number forms
 * turn their argument into text and hand it on.
 */
#include "platform/db/odbc/PostgresFunctions.h"

#include "platform/db/oracle/OracleFormat.h"

#include <QHash>

namespace tavro::db::odbc {

namespace {

// Raises Oracle's message as the server's error, typed as the expression it
// stands in for; the backend reads the ORA code back from the message.
const char* const kRaise = R"(
CREATE OR REPLACE FUNCTION pg_temp.ora_raise(message text, model anyelement) RETURNS anyelement
LANGUAGE plpgsql STABLE AS $body$
BEGIN
    RAISE EXCEPTION USING MESSAGE = message, ERRCODE = '22008';
END
$body$)";

// A date within Oracle's years 1 to 9999; written so that the server can
// inline it into the statement.
const char* const kDateInRange = R"(
CREATE OR REPLACE FUNCTION pg_temp.ora_date(d timestamp) RETURNS timestamp
LANGUAGE sql STABLE AS $body$
SELECT CASE WHEN d IS NULL OR (d >= TIMESTAMP '0001-01-01' AND d < TIMESTAMP '10000-01-01') THEN d
            ELSE pg_temp.ora_raise('{YearRange}', d) END
$body$)";

// Which of `names` (1-based; 0 for none) the text holds at `pos`, full names
// first, then their first three letters, and how many letters it took.
const char* const kNameAt = R"(
CREATE OR REPLACE FUNCTION pg_temp.ora_name_at(t text, pos integer, names text[], OUT hit integer,
                                               OUT letters integer)
LANGUAGE plpgsql IMMUTABLE AS $body$
DECLARE
    word text;
BEGIN
    hit := 0;
    letters := 0;
    FOR pass IN 0 .. 1 LOOP
        FOR i IN 1 .. cardinality(names) LOOP
            word := CASE WHEN pass = 0 THEN names[i] ELSE left(names[i], 3) END;
            IF upper(substr(t, pos, length(word))) = word THEN
                hit := i;
                letters := length(word);
                RETURN;
            END IF;
        END LOOP;
    END LOOP;
END
$body$)";

// TO_DATE(text, format) as Oracle reads it: the format's elements in turn,
// any punctuation for any, a two-digit year by the RR rule, fields within
// their ranges, nothing left over, each failure with Oracle's code. The
// embedded engine's reading (parseOracleDate) is the model, element for
// element.
const char* const kToDate = R"(
CREATE OR REPLACE FUNCTION pg_temp.ora_to_date(t text, f text) RETURNS timestamp
LANGUAGE plpgsql STABLE AS $body$
DECLARE
    months constant text[] := ARRAY['JANUARY', 'FEBRUARY', 'MARCH', 'APRIL', 'MAY', 'JUNE', 'JULY', 'AUGUST',
                                    'SEPTEMBER', 'OCTOBER', 'NOVEMBER', 'DECEMBER'];
    day_names constant text[] := ARRAY['MONDAY', 'TUESDAY', 'WEDNESDAY', 'THURSDAY', 'FRIDAY', 'SATURDAY',
                                       'SUNDAY'];
    romans constant text[] := ARRAY['I', 'II', 'III', 'IV', 'V', 'VI', 'VII', 'VIII', 'IX', 'X', 'XI', 'XII'];
    -- Longest spelling first wherever one keyword begins another.
    keywords constant text[] := ARRAY['SYYYY', 'SCC', 'SSSSS', 'SS', 'YYYY', 'YYY', 'YY', 'Y', 'RRRR', 'RR', 'RM',
                                      'IYYY', 'IW', 'CC', 'Q', 'MONTH', 'MON', 'MM', 'MI', 'WW', 'W', 'DDD', 'DD',
                                      'DAY', 'DY', 'D', 'J', 'HH24', 'HH12', 'HH', 'A.M.', 'P.M.', 'AM', 'PM',
                                      'FM', 'FX'];
    time_elements constant text[] := ARRAY['HH24', 'HH12', 'HH', 'MI', 'SS', 'SSSSS', 'AM', 'PM', 'A.M.', 'P.M.',
                                           '', 'FM', 'FX'];
    today constant date := current_date;
    this_year constant integer := extract(year FROM current_date);
    elements text[] := '{}';   -- '' for a literal
    literals text[] := '{}';
    quoted boolean[] := '{}';
    yr integer := this_year;
    mo integer := extract(month FROM current_date);
    dy integer := 1;
    hour24 integer := -1;
    hour12 integer := -1;
    minutes integer := 0;
    seconds integer := 0;
    seconds_in_day integer := -1;
    day_of_year integer := -1;
    julian bigint := -1;
    meridian integer := -1;
    exact boolean := false;
    fl constant integer := length(f);
    tl integer;
    i integer := 1;
    pos integer := 1;
    stop integer;
    c text;
    k text;
    e text;
    matched boolean;
    width integer;
    digits integer;
    v bigint;
    found_at integer;
    best integer;
    century integer;
    result date;
    hour integer;
BEGIN
    -- Oracle has no empty text: it is null.
    IF t IS NULL OR t = '' OR f IS NULL OR f = '' THEN
        RETURN NULL;
    END IF;
    tl := length(t);

    WHILE i <= fl LOOP
        c := substr(f, i, 1);
        IF c = '"' THEN
            stop := strpos(substr(f, i + 1), '"');
            IF stop = 0 THEN
                RAISE EXCEPTION USING MESSAGE = '{DateFormatUnknown}', ERRCODE = '22007';
            END IF;
            elements := elements || ''::text;
            literals := literals || substr(f, i + 1, stop - 1);
            quoted := quoted || true;
            i := i + stop + 1;
            CONTINUE;
        END IF;
        IF c !~ '^[[:alnum:]]$' THEN
            IF cardinality(elements) > 0 AND elements[cardinality(elements)] = ''
               AND NOT quoted[cardinality(elements)] THEN
                literals[cardinality(elements)] := literals[cardinality(elements)] || c;
            ELSE
                elements := elements || ''::text;
                literals := literals || c;
                quoted := quoted || false;
            END IF;
            i := i + 1;
            CONTINUE;
        END IF;
        matched := false;
        FOREACH k IN ARRAY keywords LOOP
            IF upper(substr(f, i, length(k))) = k THEN
                elements := elements || k;
                literals := literals || ''::text;
                quoted := quoted || false;
                i := i + length(k);
                matched := true;
                EXIT;
            END IF;
        END LOOP;
        IF NOT matched THEN
            RAISE EXCEPTION USING MESSAGE = '{DateFormatUnknown}', ERRCODE = '22007';
        END IF;
    END LOOP;

    WHILE pos <= tl AND substr(t, pos, 1) = ' ' LOOP
        pos := pos + 1;
    END LOOP;

    FOR ti IN 1 .. cardinality(elements) LOOP
        e := elements[ti];
        IF e = 'FM' THEN
            CONTINUE;
        END IF;
        IF e = 'FX' THEN
            exact := NOT exact;
            CONTINUE;
        END IF;
        IF pos > tl THEN
            -- A text may stop before trailing time fields, never before a date field.
            FOR rest IN ti .. cardinality(elements) LOOP
                IF NOT (elements[rest] = ANY (time_elements)) THEN
                    RAISE EXCEPTION USING MESSAGE = '{NotLongEnough}', ERRCODE = '22007';
                END IF;
            END LOOP;
            EXIT;
        END IF;
        IF e = '' THEN
            IF quoted[ti] OR exact THEN
                IF upper(substr(t, pos, length(literals[ti]))) <> upper(literals[ti]) THEN
                    RAISE EXCEPTION USING MESSAGE = '{LiteralMismatch}', ERRCODE = '22007';
                END IF;
                pos := pos + length(literals[ti]);
            ELSE
                -- Any punctuation in the text stands for any in the model.
                WHILE pos <= tl AND substr(t, pos, 1) !~ '^[[:alnum:]]$' LOOP
                    pos := pos + 1;
                END LOOP;
            END IF;
            CONTINUE;
        END IF;

        width := CASE e WHEN 'SYYYY' THEN 4 WHEN 'YYYY' THEN 4 WHEN 'RRRR' THEN 4 WHEN 'YYY' THEN 3
                        WHEN 'DDD' THEN 3 WHEN 'YY' THEN 2 WHEN 'RR' THEN 2 WHEN 'MM' THEN 2 WHEN 'DD' THEN 2
                        WHEN 'HH24' THEN 2 WHEN 'HH12' THEN 2 WHEN 'HH' THEN 2 WHEN 'MI' THEN 2 WHEN 'SS' THEN 2
                        WHEN 'Y' THEN 1 WHEN 'D' THEN 1 WHEN 'SSSSS' THEN 5 WHEN 'J' THEN 7 ELSE 0 END;
        -- Oracle falls back from YY and RR to a four-digit year when one is there.
        IF e IN ('YY', 'RR') AND NOT exact THEN
            width := 4;
        END IF;
        IF width > 0 AND NOT (e = 'MM' AND substr(t, pos, 1) ~ '^[[:alpha:]]$') THEN
            stop := pos;
            WHILE stop <= tl AND stop - pos < width AND substr(t, stop, 1) ~ '^[0-9]$' LOOP
                stop := stop + 1;
            END LOOP;
            IF stop = pos THEN
                RAISE EXCEPTION USING MESSAGE = '{NonNumeric}', ERRCODE = '22007';
            END IF;
            IF exact AND stop - pos <> width THEN
                RAISE EXCEPTION USING MESSAGE = '{LengthMismatch}', ERRCODE = '22007';
            END IF;
            digits := stop - pos;
            v := CAST(substr(t, pos, digits) AS bigint);
            pos := stop;
            IF e = 'MM' AND (v < 1 OR v > 12) THEN
                RAISE EXCEPTION USING MESSAGE = '{InvalidMonth}', ERRCODE = '22008';
            ELSIF e = 'DD' AND (v < 1 OR v > 31) THEN
                RAISE EXCEPTION USING MESSAGE = '{DayOfMonth}', ERRCODE = '22008';
            ELSIF e = 'DDD' AND (v < 1 OR v > 366) THEN
                RAISE EXCEPTION USING MESSAGE = '{DayOfYear}', ERRCODE = '22008';
            ELSIF e = 'D' AND (v < 1 OR v > 7) THEN
                RAISE EXCEPTION USING MESSAGE = '{InvalidWeekday}', ERRCODE = '22008';
            ELSIF e = 'J' AND (v < 1 OR v > 5373484) THEN
                RAISE EXCEPTION USING MESSAGE = '{JulianDate}', ERRCODE = '22008';
            ELSIF e = 'HH24' AND v > 23 THEN
                RAISE EXCEPTION USING MESSAGE = '{Hour24}', ERRCODE = '22008';
            ELSIF e IN ('HH12', 'HH') AND (v < 1 OR v > 12) THEN
                RAISE EXCEPTION USING MESSAGE = '{Hour12}', ERRCODE = '22008';
            ELSIF e = 'MI' AND v > 59 THEN
                RAISE EXCEPTION USING MESSAGE = '{Minutes}', ERRCODE = '22008';
            ELSIF e = 'SS' AND v > 59 THEN
                RAISE EXCEPTION USING MESSAGE = '{Seconds}', ERRCODE = '22008';
            ELSIF e = 'SSSSS' AND v > 86399 THEN
                RAISE EXCEPTION USING MESSAGE = '{SecondsInDay}', ERRCODE = '22008';
            END IF;
            century := this_year / 100 * 100;
            CASE e
            WHEN 'SYYYY', 'YYYY' THEN
                yr := v;
            WHEN 'RRRR', 'YY', 'RR' THEN
                IF digits > 2 THEN
                    yr := v;
                ELSIF e = 'YY' THEN
                    yr := century + v;
                ELSIF v < 50 THEN
                    yr := CASE WHEN this_year % 100 < 50 THEN century + v ELSE century + 100 + v END;
                ELSE
                    yr := CASE WHEN this_year % 100 < 50 THEN century - 100 + v ELSE century + v END;
                END IF;
            WHEN 'YYY' THEN
                yr := this_year / 1000 * 1000 + v;
            WHEN 'Y' THEN
                yr := this_year / 10 * 10 + v;
            WHEN 'MM' THEN
                mo := v;
            WHEN 'DD' THEN
                dy := v;
            WHEN 'DDD' THEN
                day_of_year := v;
            WHEN 'J' THEN
                julian := v;
            WHEN 'HH24' THEN
                hour24 := v;
            WHEN 'HH12', 'HH' THEN
                hour12 := v;
            WHEN 'MI' THEN
                minutes := v;
            WHEN 'SS' THEN
                seconds := v;
            WHEN 'SSSSS' THEN
                seconds_in_day := v;
            ELSE
                NULL;
            END CASE;
            CONTINUE;
        END IF;

        IF e IN ('MON', 'MONTH', 'MM') THEN
            SELECT n.hit, n.letters INTO found_at, best FROM pg_temp.ora_name_at(t, pos, months) AS n;
            IF found_at = 0 THEN
                RAISE EXCEPTION USING MESSAGE = '{InvalidMonth}', ERRCODE = '22008';
            END IF;
            mo := found_at;
            pos := pos + best;
        ELSIF e = 'RM' THEN
            -- Longest numeral first so that "VIII" is not read as "V".
            found_at := 0;
            best := 0;
            FOR m IN 1 .. 12 LOOP
                IF length(romans[m]) > best AND upper(substr(t, pos, length(romans[m]))) = romans[m] THEN
                    found_at := m;
                    best := length(romans[m]);
                END IF;
            END LOOP;
            IF found_at = 0 THEN
                RAISE EXCEPTION USING MESSAGE = '{InvalidMonth}', ERRCODE = '22008';
            END IF;
            mo := found_at;
            pos := pos + best;
        ELSIF e IN ('DAY', 'DY') THEN
            SELECT n.hit, n.letters INTO found_at, best FROM pg_temp.ora_name_at(t, pos, day_names) AS n;
            IF found_at = 0 THEN
                RAISE EXCEPTION USING MESSAGE = '{InvalidWeekday}', ERRCODE = '22008';
            END IF;
            pos := pos + best;
        ELSIF e IN ('AM', 'PM', 'A.M.', 'P.M.') THEN
            k := upper(substr(t, pos, 4));
            IF k = 'A.M.' OR k = 'P.M.' THEN
                meridian := CASE WHEN k = 'A.M.' THEN 0 ELSE 1 END;
                pos := pos + 4;
            ELSIF left(k, 2) IN ('AM', 'PM') THEN
                meridian := CASE WHEN left(k, 2) = 'AM' THEN 0 ELSE 1 END;
                pos := pos + 2;
            ELSE
                RAISE EXCEPTION USING MESSAGE = '{AmPmRequired}', ERRCODE = '22007';
            END IF;
        ELSE
            RAISE EXCEPTION USING MESSAGE = '{NotInInputFormat}', ERRCODE = '22007';
        END IF;
    END LOOP;

    WHILE pos <= tl AND substr(t, pos, 1) = ' ' LOOP
        pos := pos + 1;
    END LOOP;
    IF pos <= tl THEN
        RAISE EXCEPTION USING MESSAGE = '{PictureEnds}', ERRCODE = '22007';
    END IF;

    IF julian >= 0 THEN
        result := to_date(CAST(julian AS text), 'J');
    ELSE
        -- No dates before the Christian era are kept.
        IF yr < 1 OR yr > 9999 THEN
            RAISE EXCEPTION USING MESSAGE = '{YearRange}', ERRCODE = '22008';
        END IF;
        IF day_of_year > 0 THEN
            IF day_of_year > make_date(yr, 12, 31) - make_date(yr, 1, 1) + 1 THEN
                RAISE EXCEPTION USING MESSAGE = '{DayOfYear}', ERRCODE = '22008';
            END IF;
            result := make_date(yr, 1, 1) + (day_of_year - 1);
        ELSE
            IF dy > extract(day FROM make_date(yr, mo, 1) + interval '1 month - 1 day') THEN
                RAISE EXCEPTION USING MESSAGE = '{DayNotInMonth}', ERRCODE = '22008';
            END IF;
            result := make_date(yr, mo, dy);
        END IF;
    END IF;

    hour := 0;
    IF hour12 >= 0 THEN
        hour := hour12 % 12 + CASE WHEN meridian = 1 THEN 12 ELSE 0 END;
    ELSIF hour24 >= 0 THEN
        hour := hour24;
    END IF;
    IF seconds_in_day >= 0 THEN
        RETURN result + make_interval(secs => seconds_in_day);
    END IF;
    RETURN result + make_interval(hours => hour, mins => minutes, secs => seconds);
END
$body$)";

// TO_DATE of a date reads the date's text in the session's format, as
// Oracle's implicit conversion does; of a number, its digits.
const char* const kToDateOfDate = R"(
CREATE OR REPLACE FUNCTION pg_temp.ora_to_date(d timestamp, f text) RETURNS timestamp
LANGUAGE sql STABLE AS $body$
SELECT pg_temp.ora_to_date(to_char(d, coalesce(nullif(current_setting('tavro.nls_date_format', true), ''),
                                                'DD/MM/YYYY HH24:MI:SS')), f)
$body$)";

// An overload on the type of the first argument, so that one and the same pg_temp.ora_to_date call
// can be written whatever the value is. The server picks this one for integers too, which convert
// implicitly to numeric but not to text. 20240131 with 'YYYYMMDD' becomes '20240131' and is read
// as 31 January 2024. A number has no leading zeros to give: 1012024 with 'DDMMYYYY' is read as
// day 10, month 12 and year 24. A null number becomes a null text, for which the text form returns
// null. STABLE rather than IMMUTABLE because that form takes a missing year or month from the
// current date.
const char* const kToDateOfNumber = R"(
CREATE OR REPLACE FUNCTION pg_temp.ora_to_date(n numeric, f text) RETURNS timestamp
LANGUAGE sql STABLE AS $body$
SELECT pg_temp.ora_to_date(CAST(n AS text), f)
$body$)";

// Turns one of the templates above into a statement ready to run. A placeholder has to stand
// inside a single-quoted SQL literal, as in MESSAGE = '{Hour24}', because the message is escaped
// for that place only. A placeholder without an entry in the table below is not reported: it stays
// in the SQL, the function is still created, and the server raises the bare name in braces as its
// message. A new placeholder in a template therefore needs its entry here as well.
QString withMessages(const char* text)
{
    using namespace oracle::oraerr;
    // Built once, on the first call, and only read afterwards. The braces belong to the keys: with
    // them {Seconds} cannot match the beginning of {SecondsInDay}, and the same word elsewhere in
    // a template, such as the variable "seconds", is left alone. The empty arrays written '{}' in
    // the PL/pgSQL source match no key either. The values are plain pointers to the message
    // constants, which have to live as long as the table does.
    static const QHash<QString, const char*> messages = {
        {QStringLiteral("{YearRange}"), YearRange},
        {QStringLiteral("{DateFormatUnknown}"), DateFormatUnknown},
        {QStringLiteral("{NotLongEnough}"), NotLongEnough},
        {QStringLiteral("{LiteralMismatch}"), LiteralMismatch},
        {QStringLiteral("{NonNumeric}"), NonNumeric},
        {QStringLiteral("{LengthMismatch}"), LengthMismatch},
        {QStringLiteral("{InvalidMonth}"), InvalidMonth},
        {QStringLiteral("{DayOfMonth}"), DayOfMonth},
        {QStringLiteral("{DayOfYear}"), DayOfYear},
        {QStringLiteral("{InvalidWeekday}"), InvalidWeekday},
        {QStringLiteral("{JulianDate}"), JulianDate},
        {QStringLiteral("{Hour24}"), Hour24},
        {QStringLiteral("{Hour12}"), Hour12},
        {QStringLiteral("{Minutes}"), Minutes},
        {QStringLiteral("{Seconds}"), Seconds},
        {QStringLiteral("{SecondsInDay}"), SecondsInDay},
        {QStringLiteral("{AmPmRequired}"), AmPmRequired},
        {QStringLiteral("{NotInInputFormat}"), NotInInputFormat},
        {QStringLiteral("{PictureEnds}"), PictureEnds},
        {QStringLiteral("{DayNotInMonth}"), DayNotInMonth},
    };
    // A raw string begins with the line break after its opening parenthesis; trimming removes it,
    // so that the statement starts with CREATE. Only the ends are trimmed. The line breaks inside
    // have to stay, because the function bodies hold "--" comments, which would otherwise swallow
    // the code after them.
    QString sql = QString::fromUtf8(text).trimmed();
    // Every message is tried on every template, and one whose placeholder is absent changes
    // nothing: the template of ora_name_at, which raises no error, passes through as it is. A
    // QHash has no fixed order, which does not matter as long as no message contains another
    // message's placeholder.
    for (auto it = messages.constBegin(); it != messages.constEnd(); ++it) {
        // A fresh copy for each pass, because the next line changes it in place. Doubling the
        // quotes in a shared copy would double them again with the next template. The bytes are
        // read as Latin-1, one character each, while the template itself is read as UTF-8.
        QString message = QString::fromLatin1(it.value());
        // The message lands in a single-quoted literal, where an apostrophe would end the text
        // early: "day's" has to be written 'day''s'. One doubling is enough, since the function
        // body around it is quoted with $body$, inside which quotes need no escaping of their own.
        // A percent sign needs none either, because the text is given through USING MESSAGE and
        // not as RAISE's format string. All occurrences are replaced at once; {InvalidMonth}, for
        // one, stands in three places of ora_to_date.
        sql.replace(it.key(), message.replace(u'\'', QStringLiteral("''")));
    }
    // The result is a single statement without a semicolon at its end, though its body may contain
    // many. It has to reach the server whole: splitting it at semicolons would cut the body apart.
    return sql;
}

} // namespace

// Plain SET lasts for the session, not just for the transaction, but it is undone if the
// transaction it ran in is rolled back. Each new connection starts from the server's defaults
// again and needs the whole list. The functions of oracleSessionFunctions fix no search_path of
// their own, so unqualified names in their bodies, such as to_char and to_date, are looked up
// along the path set here.
QStringList sessionSettings()
{
    // Each entry is one complete statement, and none depends on another. Naming pg_catalog at the
    // end of the path is what puts it last: left out, it would be searched before every schema
    // listed, and the built-in functions would win over those of the same name and arguments in
    // "oracle". A schema in the path that does not exist is passed over without an error, so this
    // SET succeeds even where there is no schema "oracle". The temporary schema is never searched
    // for functions, which is why calls to the functions created below are written with pg_temp in
    // front.
    return {
        // The Oracle function library (orafce's schema "oracle") before the
        // built-in one, whose functions of the same names behave otherwise.
        QStringLiteral("SET search_path TO oracle, \"$user\", public, pg_catalog"),
        // Literals are written for this setting, whatever the database or the
        // role chose: a backslash in a text is the text's own.
        QStringLiteral("SET standard_conforming_strings TO on"),
        // Statements stay prepared, but each run is planned for its values:
        // after a few runs the server would otherwise keep one plan for any
        // period and filter, which for a year's search can be many times
        // slower.
        QStringLiteral("SET plan_cache_mode TO force_custom_plan"),
        // Compiling a plan costs the lists' searches more than it saves them.
        QStringLiteral("SET jit TO off"),
    };
}

// Functions in pg_temp belong to the session that created them and vanish with it, so they leave
// nothing in the database for others to see, and a new connection has to create them again. The
// user logged on needs the right to create temporary objects in the database. Running the list
// twice in one session does no harm, as each statement is CREATE OR REPLACE.
QStringList oracleSessionFunctions()
{
    QStringList functions;
    // The order matters. The server checks the body of a LANGUAGE sql function when it is created,
    // and by default refuses one that calls an unknown function: ora_date needs ora_raise to
    // exist, and the date and number forms of ora_to_date need the text form. A PL/pgSQL body is
    // checked for syntax only, so ora_to_date would be created without ora_name_at and fail later,
    // on the first month or day name it had to read. A function added here belongs after those it
    // calls.
    for (const char* text : {kRaise, kDateInRange, kNameAt, kToDate, kToDateOfDate, kToDateOfNumber})
        functions.append(withMessages(text));
    // To be run one by one in this order. If they are created inside a transaction that is rolled
    // back, the functions are gone with it, and later calls to them fail as unknown.
    return functions;
}

} // namespace tavro::db::odbc
