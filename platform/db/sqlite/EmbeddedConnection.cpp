/*
 * Runs Oracle statements on an SQLite file and hands back rows, change counts and ORA- style
 * errors. A statement goes through prepare, which finds it in a cache or has compile translate it
 * into steps and prepare their SQL; openCursor then binds a query and wraps it in a cursor, while
 * execute walks the steps in order. A prepared statement is shared between cache and cursors and
 * carries an in-use flag, because one SQLite statement has one position and one set of bindings.
 * Schema changes and a new generation of the routine registry empty the cache together with the
 * column classes the translations were built on. With autocommit off, statements gather in one
 * transaction, with a savepoint around the running one.
 */
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/db/sqlite/SqliteDialect.h"

#include "platform/db/RowOrder.h"
#include "platform/db/RowStore.h"
#include "platform/db/Session.h"
#include "platform/db/oracle/OracleTranslator.h"
#include "platform/db/sqlite/OracleFunctions.h"
#include "platform/db/sqlite/PendingChanges.h"
#include "platform/db/sqlite/RoutineRegistry.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"
#include "platform/types/SqlText.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QRegularExpression>

#include <sqlite3.h>

#include <algorithm>

namespace tavro::db::sqlite {

using namespace oracle;

namespace {

// The number of translated statements prepare keeps; beyond it the least recently used goes first.
constexpr int kCacheLimit = 256;

// SQLite's statement text for a step that has none (calls without arguments).
bool isSchemaChange(const QString& sql)
{
    // The comparison looks at the start of the text, so leading blanks must go first: "  drop
    // TABLE X" counts as a schema change, a SELECT that mentions CREATE further on does not.
    const QStringView s = QStringView(sql).trimmed();
    return s.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive);
}

// Searches the declared type for fragments, dates before texts before numbers, and the first hit
// wins: "TIMESTAMP(6)" is a DateTime, "VARCHAR2(60)" a String through CHAR, and "INTEGER" a Float
// like "NUMBER(15,3)". SQLite gives no declared type (null) for a computed column, which stays
// Unknown until the cursor asks kindOfClass.
FieldKind kindOfDeclaredType(const char* declared)
{
    if (!declared)
        return FieldKind::Unknown;
    const QByteArray t = QByteArray(declared).toUpper();
    if (t.contains("DATE") || t.contains("TIMESTAMP"))
        return FieldKind::DateTime;
    if (t.contains("CHAR") || t.contains("CLOB") || t.contains("TEXT"))
        return FieldKind::String;
    if (t.contains("NUMBER") || t.contains("INT") || t.contains("FLOAT") || t.contains("DEC")
        || t.contains("NUMERIC") || t.contains("REAL") || t.contains("DOUBLE"))
        return FieldKind::Float;
    return FieldKind::Unknown;
}

// Uses the fragments and order of kindOfDeclaredType, and the two must change together. Otherwise
// the translator would treat a column as one class while the cursor reports it as another.
ColumnClass classOfDeclaredType(const QString& declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("DATE")) || t.contains(QLatin1String("TIMESTAMP")))
        return ColumnClass::Date;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return ColumnClass::Text;
    if (t.contains(QLatin1String("NUMBER")) || t.contains(QLatin1String("INT")) || t.contains(QLatin1String("FLOAT"))
        || t.contains(QLatin1String("DEC")) || t.contains(QLatin1String("NUMERIC")) || t.contains(QLatin1String("REAL"))
        || t.contains(QLatin1String("DOUBLE")))
        return ColumnClass::Number;
    return ColumnClass::Unknown;
}

// The kind of a computed result column, as the translator could tell it.
FieldKind kindOfClass(const std::vector<std::pair<QString, ColumnClass>>& classes, const QString& name)
{
    // Names are compared exactly, case included, and the first entry of that name decides, even
    // when its class is Unknown.
    for (const auto& [column, cls] : classes) {
        if (column != name)
            continue;
        switch (cls) {
        case ColumnClass::Date:
            return FieldKind::DateTime;
        case ColumnClass::Number:
            return FieldKind::Float;
        case ColumnClass::Text:
            return FieldKind::String;
        case ColumnClass::Unknown:
            return FieldKind::Unknown;
        }
    }
    return FieldKind::Unknown;
}

// A value as SQLite stores it: numbers as integers or doubles, dates as day
// counts, and an empty text as null, as on the server.
struct SqlValue {
    // Tells which of the fields below holds the value; the others keep their defaults and mean
    // nothing.
    enum class Type { Null, Integer, Real, Text } type = Type::Null;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;
};

SqlValue sqlValueOf(const Variant& v)
{
    SqlValue out;
    switch (v.kind()) {
    case VariantKind::Empty:
    case VariantKind::Null:
        break;
    case VariantKind::Int8:
    case VariantKind::Int16:
    case VariantKind::Int32:
    case VariantKind::Int64:
    case VariantKind::UInt8:
    case VariantKind::UInt16:
    case VariantKind::UInt32:
        out.type = SqlValue::Type::Integer;
        out.integer = v.toInt64();
        break;
    case VariantKind::Boolean:
        out.type = SqlValue::Type::Integer;
        out.integer = v.toBool() ? 1 : 0;
        break;
    // An unsigned 64-bit number may be larger than SQLite's signed integer can hold, so it travels
    // as a double, as do the fractional kinds.
    case VariantKind::UInt64:
    case VariantKind::Single:
    case VariantKind::Double:
    case VariantKind::Currency:
        out.type = SqlValue::Type::Real;
        out.real = v.toDouble();
        break;
    case VariantKind::DateTime:
        out.type = SqlValue::Type::Real;
        out.real = v.toDateTime().days();
        break;
    case VariantKind::String:
        out.text = v.toString().toUtf8();
        // The type stays Null for a text of no length, so that '' and null are one value to the
        // engine, whether bound or returned by a routine.
        if (!out.text.isEmpty())
            out.type = SqlValue::Type::Text;
        break;
    }
    return out;
}

void bindVariant(sqlite3_stmt* stmt, int index, const Variant& v)
{
    const SqlValue s = sqlValueOf(v);
    switch (s.type) {
    case SqlValue::Type::Null:
        sqlite3_bind_null(stmt, index);
        return;
    case SqlValue::Type::Integer:
        sqlite3_bind_int64(stmt, index, s.integer);
        return;
    case SqlValue::Type::Real:
        sqlite3_bind_double(stmt, index, s.real);
        return;
    case SqlValue::Type::Text:
        // SQLITE_TRANSIENT makes SQLite copy the bytes now: s is a local and its buffer is gone
        // when this function returns, long before the statement is stepped.
        sqlite3_bind_text(stmt, index, s.text.constData(), static_cast<int>(s.text.size()), SQLITE_TRANSIENT);
        return;
    }
}

// Serves both the arguments of ora_call and the cells of a call's argument row. SQLite has no date
// type, so a date arrives here as the plain number it was stored as, and a blob comes out as null.
Variant variantOfValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return Variant::fromInt64(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return Variant::fromDouble(sqlite3_value_double(value));
    case SQLITE_TEXT:
        return Variant::fromString(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(value)),
                                                     sqlite3_value_bytes(value)));
    default:
        return Variant::null();
    }
}

// The counterpart of bindVariant for a function's result. Both go through sqlValueOf, so a value a
// routine returns is stored the same way as one that is bound.
void resultVariant(sqlite3_context* ctx, const Variant& v)
{
    const SqlValue s = sqlValueOf(v);
    switch (s.type) {
    case SqlValue::Type::Null:
        sqlite3_result_null(ctx);
        return;
    case SqlValue::Type::Integer:
        sqlite3_result_int64(ctx, s.integer);
        return;
    case SqlValue::Type::Real:
        sqlite3_result_double(ctx, s.real);
        return;
    case SqlValue::Type::Text:
        sqlite3_result_text(ctx, s.text.constData(), static_cast<int>(s.text.size()), SQLITE_TRANSIENT);
        return;
    }
}

Variant cellVariant(sqlite3_stmt* stmt, int column)
{
    return variantOfValue(sqlite3_column_value(stmt, column));
}

// Stored functions called from SQL: ora_call('SCHEMA.PKG.NAME', args...).
void oraCall(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // The connection that open registered the function with, so a routine called from SQL works on
    // the same session and transaction as the statement calling it.
    auto* connection = static_cast<EmbeddedConnection*>(sqlite3_user_data(ctx));
    // The first argument names the routine and the rest are its own arguments:
    // ora_call('TAVRO.PKG.NAME', 5) passes one value on.
    if (argc < 1 || sqlite3_value_type(argv[0]) != SQLITE_TEXT) {
        sqlite3_result_error(ctx, "ORA-00938: not enough arguments for function", -1);
        return;
    }
    const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])));
    const RoutineRegistry::Routine* routine = RoutineRegistry::instance().function(name);
    if (!routine) {
        const QByteArray msg = QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(name).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), static_cast<int>(msg.size()));
        return;
    }
    std::vector<Variant> args;
    args.reserve(argc - 1);
    for (int i = 1; i < argc; ++i)
        args.push_back(variantOfValue(argv[i]));
    // No exception may pass through SQLite's C code, so errors turn into the function's result
    // error here. The text comes back through sqlite3_errmsg, and oracleMessage leaves it as it is
    // when it already starts with ORA-.
    try {
        resultVariant(ctx, (*routine)(*connection, args));
    } catch (const Error& e) {
        const QByteArray msg = e.message().toUtf8();
        sqlite3_result_error(ctx, msg.constData(), static_cast<int>(msg.size()));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

// Oracle's dictionary views, so that an administrator can list what a file
// holds. They live in the connection's TEMP schema: the file is not touched
// and a read-only file gets them too. A table "SCHEMA.TABLE" belongs to
// SCHEMA; a table without a schema to whoever is logged on, as an
// unqualified name resolves for any user.
void execOrThrow(sqlite3* db, const QByteArray& sql)
{
    // SQLite allocates this text, so it is copied into a QString and released with sqlite3_free
    // before the throw.
    char* message = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw DatabaseError(text);
    }
}

// An existing file is a database when it starts with the engine's header; an
// empty one only when it is to be created.
bool isDatabaseFile(const QString& path, bool creating)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return true; // the engine reports why it cannot be read
    const QByteArray header = f.read(16);
    if (header.isEmpty())
        return creating;
    // The length 16 has to be given because the header ends in a zero byte: without it the
    // constant would stop after 15 bytes and match no file. A file shorter than 16 bytes fails the
    // comparison as well.
    return header == QByteArray("SQLite format 3\0", 16);
}

void createDictionaryViews(sqlite3* db)
{
    // Splits a stored name at its first dot: in "TAVRO.CLIENTES" the dot is character 6, so
    // characters 1 to 5 give the owner TAVRO and those from 7 on the table CLIENTES. Reading
    // main.sqlite_schema keeps the connection's TEMP objects out of the list, and names starting
    // with sqlite_ are the engine's own.
    const QByteArray objects =
        "SELECT name AS STORED_NAME, type AS OBJECT_TYPE,"
        " CASE WHEN instr(name, '.') > 0 THEN substr(name, 1, instr(name, '.') - 1) ELSE ora_user() END AS OWNER,"
        " CASE WHEN instr(name, '.') > 0 THEN substr(name, instr(name, '.') + 1) ELSE name END AS TABLE_NAME"
        " FROM main.sqlite_schema WHERE type IN ('table', 'view') AND substr(name, 1, 7) <> 'sqlite_'";
    // ALL_TAB_COLUMNS cuts a type at its parenthesis before naming it, so "VARCHAR(60)" becomes
    // VARCHAR and is listed as VARCHAR2. SQLite counts columns from 0 and Oracle from 1, hence cid
    // + 1.
    const QByteArray views[] = {
        "CREATE TEMP VIEW ALL_TABLES AS SELECT OWNER, TABLE_NAME FROM (" + objects + ") WHERE OBJECT_TYPE = 'table'",
        "CREATE TEMP VIEW USER_TABLES AS SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = ora_user()",
        // Oracle names the type without its size, stores the ANSI types as
        // its own, and makes a primary key column NOT NULL.
        "CREATE TEMP VIEW ALL_TAB_COLUMNS AS SELECT OWNER, TABLE_NAME, COLUMN_NAME,"
        " CASE WHEN TYPE_NAME IN ('INTEGER', 'INT', 'SMALLINT', 'DECIMAL', 'NUMERIC') THEN 'NUMBER'"
        " WHEN TYPE_NAME = 'VARCHAR' THEN 'VARCHAR2'"
        " WHEN TYPE_NAME IN ('REAL', 'DOUBLE PRECISION') THEN 'FLOAT' ELSE TYPE_NAME END AS DATA_TYPE,"
        " COLUMN_ID, NULLABLE FROM (SELECT o.OWNER AS OWNER, o.TABLE_NAME AS TABLE_NAME, c.name AS COLUMN_NAME,"
        " upper(CASE WHEN instr(c.type, '(') > 0 THEN rtrim(substr(c.type, 1, instr(c.type, '(') - 1)) ELSE c.type END)"
        " AS TYPE_NAME,"
        " c.cid + 1 AS COLUMN_ID,"
        " CASE WHEN c.\"notnull\" OR c.pk > 0 THEN 'N' ELSE 'Y' END AS NULLABLE"
        " FROM (" + objects + ") o, pragma_table_info(o.STORED_NAME, 'main') c)",
    };
    for (const QByteArray& sql : views)
        execOrThrow(db, sql.constData());
}

// Each connection keeps its own rows of the GLOBAL TEMPORARY tables (session
// parameters, IN lists): a TEMP copy of each, with its indexes, hides the
// stored table, which stays empty. Two sessions on one file never see or
// delete each other's rows, and writing them takes no lock on the file.
void createSessionTables(sqlite3* db)
{
    // Names and definitions are copied out and the statement finalized first, so that no read of
    // the schema is still open when the CREATE statements below change it.
    std::vector<std::pair<QByteArray, QByteArray>> tables; // name, definition
    {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT name, sql FROM main.sqlite_schema WHERE type = 'table' AND instr(sql, ?1) > 0",
                               -1, &stmt, nullptr) != SQLITE_OK)
            throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(db)));
        // The marker is a constant that outlives the statement, so SQLite may use it in place
        // (SQLITE_STATIC). The query finds it anywhere in a stored definition, since SQLite keeps
        // the comments inside a CREATE text.
        sqlite3_bind_text(stmt, 1, kSessionPrivateMarker, -1, SQLITE_STATIC);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)),
                                reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1)));
        }
        sqlite3_finalize(stmt);
    }
    static const QByteArray stored("CREATE TABLE ");
    for (const auto& [name, definition] : tables) {
        // SQLite stores an ordinary table's definition with exactly this opening, whatever the
        // case and spacing it was typed in; a definition that opens otherwise, such as a virtual
        // table's, is passed over.
        if (!definition.startsWith(stored))
            continue;
        // Replaces the first 13 characters: CREATE TABLE "X" (...) becomes CREATE TEMP TABLE "X"
        // (...). The name must stay the same, because SQLite looks an unqualified name up in TEMP
        // before main, and that is how the copy hides the stored table.
        execOrThrow(db, "CREATE TEMP TABLE " + definition.mid(stored.size()));
        sqlite3_stmt* stmt = nullptr;
        // Indexes that SQLite made itself for PRIMARY KEY and UNIQUE have no text in the schema;
        // the copied CREATE makes them again, so the ones with a text are enough.
        sqlite3_prepare_v2(db, "SELECT sql FROM main.sqlite_schema WHERE type = 'index' AND tbl_name = ?1 AND sql IS NOT NULL",
                           -1, &stmt, nullptr);
        sqlite3_bind_text(stmt, 1, name.constData(), -1, SQLITE_STATIC);
        std::vector<QByteArray> indexes;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            indexes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        sqlite3_finalize(stmt);
        // An unqualified index on a TEMP table goes into TEMP with it.
        for (const QByteArray& index : indexes)
            execOrThrow(db, index);
    }
}

} // namespace

// What the translator needs to know about the file's tables.
class EmbeddedSchema : public SchemaLookup {
public:
    explicit EmbeddedSchema(sqlite3* db) : m_db(db) {}

    // A table's columns are read once and kept under its upper-cased name. A table that does not
    // exist gives no rows and is kept as an empty entry, its columns Unknown until clear, so a
    // statement that creates it has to be followed by clear.
    ColumnClass columnClass(const QString& table, const QString& column) const override
    {
        auto it = m_tables.constFind(table.toUpper());
        if (it == m_tables.constEnd())
            it = m_tables.insert(table.toUpper(), loadTable(table));
        return it->value(column.toUpper(), ColumnClass::Unknown);
    }

    bool isRoutine(const QString& name) const override
    {
        return RoutineRegistry::instance().isRoutine(name);
    }

    bool isSchema(const QString& name) const override
    {
        if (RoutineRegistry::instance().isSchema(name))
            return true;
        // The flag is needed beside the set, since a file without dotted names leaves the set
        // empty and would otherwise be read again at each question. It is set after loadSchemas
        // returns, so a load that throws is tried again.
        if (!m_schemasLoaded) {
            loadSchemas();
            m_schemasLoaded = true;
        }
        return m_fileSchemas.contains(name.toUpper());
    }

    // Called whenever the statement cache is emptied: what was read here went into those
    // translations, and both grow stale together.
    void clear()
    {
        m_tables.clear();
        m_fileSchemas.clear();
        m_schemasLoaded = false;
    }

private:
    // A lookup that fails (a lock held for a moment, a damaged page) is an
    // error of the statement being translated, never an empty table kept.
    [[noreturn]] void failLookup() const
    {
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(m_db)));
    }

    QHash<QString, ColumnClass> loadTable(const QString& table) const
    {
        QHash<QString, ColumnClass> columns;
        const QByteArray sql = (QStringLiteral("PRAGMA table_info(") + quotedIdentifier(table) + u')').toUtf8();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
            failLookup();
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            // table_info gives a column's name in field 1 and its declared type in field 2. Names
            // are kept in upper case because columnClass asks for them so.
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1))).toUpper();
            const QString type = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 2)));
            columns.insert(name, classOfDeclaredType(type));
        }
        // Finalizing after a failed step reports that same error again, so failLookup still reads
        // the right message from the connection.
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            failLookup();
        return columns;
    }

    void loadSchemas() const
    {
        sqlite3_stmt* stmt = nullptr;
        const char* sql = "SELECT name FROM sqlite_schema WHERE type IN ('table','view') AND instr(name, '.') > 0";
        if (sqlite3_prepare_v2(m_db, sql, -1, &stmt, nullptr) != SQLITE_OK)
            failLookup();
        // Gathered in a local set and handed over at the end, so a read that breaks off halfway
        // leaves no partial list behind.
        QSet<QString> schemas;
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            // Keeps what stands before the first dot: "TAVRO.CLIENTES" adds TAVRO, and its other
            // tables add nothing new to the set.
            schemas.insert(name.section(QLatin1Char('.'), 0, 0).toUpper());
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE)
            failLookup();
        m_fileSchemas = schemas;
    }

    sqlite3* m_db;
    // The lookups are const for the translator and fill these on first use, hence mutable. Outer
    // and inner keys are both upper case.
    mutable QHash<QString, QHash<QString, ColumnClass>> m_tables;
    mutable QSet<QString> m_fileSchemas;
    mutable bool m_schemasLoaded = false;
};

// A translated statement with its prepared SQLite statements, one per step
// that has SQL (the arguments of a call are evaluated by a SELECT of them).
struct PreparedStatement {
    Translation translation;
    // Runs parallel to translation.steps: entry i belongs to step i and is null where the step has
    // no SQL or where runSteps prepares it when its turn comes.
    std::vector<sqlite3_stmt*> statements;
    // A query whose ORDER BY the reader may do: the text without it, for a
    // cursor whose rows are taken whole.
    sqlite3_stmt* unordered = nullptr;
    // Set while a cursor is open on the statement or execute is running it. prepare hands out a
    // private copy meanwhile, since a second user would reset the first one's position and
    // bindings.
    bool inUse = false;

    // The object owns its statements, and cache and cursors share it: a statement pushed out of
    // the cache under an open cursor is finalized when that cursor goes. Finalizing a null pointer
    // does nothing, so empty entries need no test.
    ~PreparedStatement()
    {
        for (sqlite3_stmt* s : statements)
            sqlite3_finalize(s);
        sqlite3_finalize(unordered);
    }

    // True for a single SQL step that returns rows. compile prepares such a step at once, which is
    // why a cursor may take statements[0] without testing it.
    bool isQuery() const
    {
        return translation.steps.size() == 1 && translation.steps[0].kind == TranslatedStep::Kind::Sql
            && translation.steps[0].returnsRows;
    }
};

// Reads rows straight from the SQLite statement without buffering them. It keeps the prepared
// statement alive through its shared pointer but the connection only by reference, so next needs a
// connection that still exists.
class EmbeddedCursor : public BackendCursor {
public:
    EmbeddedCursor(EmbeddedConnection& connection, std::shared_ptr<PreparedStatement> prepared)
        : m_connection(connection)
        , m_prepared(std::move(prepared))
        , m_stmt(m_prepared->statements[0])
    {
        const int n = sqlite3_column_count(m_stmt);
        m_columns.reserve(n);
        for (int i = 0; i < n; ++i) {
            ColumnInfo info;
            info.name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            info.kind = kindOfDeclaredType(sqlite3_column_decltype(m_stmt, i));
            // The declared type of a real column comes first; the translator's class fills in for
            // computed ones, such as a date plus a number of days, which SQLite reports as plain
            // numbers.
            if (info.kind == FieldKind::Unknown)
                info.kind = kindOfClass(m_prepared->translation.steps[0].resultClasses, info.name);
            m_columns.push_back(std::move(info));
        }
    }

    ~EmbeddedCursor() override
    {
        // openCursor bound both texts, so both are let go. The reset ends the read on the file,
        // which an abandoned half-read query would otherwise hold open, and after it the cached
        // statement may be handed out again.
        for (sqlite3_stmt* stmt : {m_prepared->statements[0], m_prepared->unordered}) {
            if (!stmt)
                continue;
            sqlite3_reset(stmt);
            sqlite3_clear_bindings(stmt);
        }
        m_prepared->inUse = false;
    }

    int columnCount() const override { return static_cast<int>(m_columns.size()); }
    const ColumnInfo& column(int index) const override { return m_columns.at(index); }

    bool next() override
    {
        // Stepping a finished SQLite statement runs it again from its first row, so the end has to
        // be remembered here. A failed step sets the flag too: after the throw, further calls
        // answer false.
        if (m_done)
            return false;
        m_started = true;
        // A cancel that came in between two fetches is dropped here; from now on the progress
        // handler sees those that arrive while this row is being fetched.
        m_connection.clearInterrupt();
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        m_done = true;
        if (rc == SQLITE_DONE)
            return false;
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_connection.handle()));
        sqlite3_reset(m_stmt);
        throw DatabaseError(m_connection.errorMessage(rc, message));
    }

    CellType cellType(int index) const override
    {
        switch (sqlite3_column_type(m_stmt, index)) {
        case SQLITE_INTEGER:
            return CellType::Integer;
        case SQLITE_FLOAT:
            return CellType::Real;
        case SQLITE_NULL:
            return CellType::Null;
        default:
            return CellType::Text;
        }
    }
    qint64 cellInteger(int index) const override { return sqlite3_column_int64(m_stmt, index); }
    double cellReal(int index) const override { return sqlite3_column_double(m_stmt, index); }
    std::string_view cellText(int index) const override
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, index));
        // The view points into SQLite's own memory and holds until the next step or reset. The
        // text is fetched before its size, because fetching may convert the value and the size
        // must be that of the converted text.
        return {text ? text : "", static_cast<size_t>(sqlite3_column_bytes(m_stmt, index))};
    }

    // Fills one cell per column, so the caller's array needs at least columnCount entries. Each
    // value is fetched from the statement once and then asked for its type and content.
    void readRow(RowStoreCell* cells, RowStore& store) const override
    {
        const int columns = static_cast<int>(m_columns.size());
        for (int i = 0; i < columns; ++i) {
            sqlite3_value* v = sqlite3_column_value(m_stmt, i);
            RowStoreCell& c = cells[i];
            c.length = 0;
            switch (sqlite3_value_type(v)) {
            case SQLITE_INTEGER:
                c.type = CellType::Integer;
                c.integer = sqlite3_value_int64(v);
                break;
            case SQLITE_FLOAT:
                c.type = CellType::Real;
                c.real = sqlite3_value_double(v);
                break;
            case SQLITE_NULL:
                c.type = CellType::Null;
                c.integer = 0;
                break;
            default: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(v));
                const int bytes = sqlite3_value_bytes(v);
                c.type = CellType::Text;
                // The cell points at what the store returns and not at SQLite's buffer, which the
                // next step overwrites.
                c.text = store.storeText({text ? text : "", static_cast<size_t>(bytes)});
                c.length = static_cast<quint32>(bytes);
                break;
            }
            }
        }
    }

    // Rows taken whole are ordered by the reader where the statement lets
    // it: the engine then runs the text without its ORDER BY. Rows read one
    // at a time keep the engine's order, which stops early where an index
    // gives it.
    bool takeRows(RowStore& rows, std::vector<int>& order, const std::function<bool()>& row) override
    {
        // Answering false leaves the cursor untouched, and the caller goes on with next. Once a
        // row has been read the switch is refused, because the other text would start again at the
        // first row, in another order.
        if (!m_prepared->unordered || m_started)
            return false;
        // next and readRow both work on m_stmt, so changing it here is enough to run the unordered
        // text.
        m_stmt = m_prepared->unordered;
        while (next()) {
            readRow(rows.appendRow(), rows);
            // The reader may stop early; the rows taken so far then stay in the engine's order and
            // the order list is left as it was passed in.
            if (!row())
                return true;
        }
        // Sorting waits for the last row, since any row still to come could belong first.
        order = orderRows(rows, m_prepared->translation.steps[0].rowOrder);
        return true;
    }

private:
    EmbeddedConnection& m_connection;
    std::shared_ptr<PreparedStatement> m_prepared;
    // Points at one of the statements m_prepared owns and is not finalized here.
    sqlite3_stmt* m_stmt;
    std::vector<ColumnInfo> m_columns;
    bool m_done = false;
    bool m_started = false;
};

// ---------------------------------------------------------------------------

EmbeddedConnection::EmbeddedConnection(sqlite3* db, QString path, QString user)
    : m_db(db)
    , m_path(std::move(path))
    , m_schema(std::make_unique<EmbeddedSchema>(db))
{
    m_state.user = std::move(user);
    // The client's number characters at logon, as an Oracle client announces
    // its language settings; the server's routines read them from here.
    const FormatSettings& client = FormatSettings::global();
    m_state.client.decimalSeparator = client.decimalSeparator;
    m_state.client.groupSeparator = client.thousandSeparator;
}

std::unique_ptr<EmbeddedConnection> EmbeddedConnection::open(const Options& options)
{
    // SQLite would open an empty name as a private temporary database that
    // vanishes on close: whatever was written there would be lost.
    if (options.path.trimmed().isEmpty())
        throw DatabaseError(QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified "
                                           "(nenhum arquivo de banco de dados foi informado)"));
    if (!options.create && !QFileInfo::exists(options.path) && options.path != QLatin1String(":memory:"))
        throw DatabaseError(QStringLiteral("ORA-12154: TNS:could not resolve the connect identifier specified (%1)")
                                .arg(options.path));
    const bool inMemory = options.path == QLatin1String(":memory:");
    const QFileInfo file(options.path);
    const bool existing = !inMemory && file.exists();
    // A file that is there but holds no database is not a name left
    // unresolved: it says what the file is.
    if (existing && !isDatabaseFile(options.path, options.create))
        throw DatabaseError(QStringLiteral("ORA-27048: skgfifi: file header information is invalid (%1 %2)")
                                .arg(options.path, QFileInfo(options.path).size() == 0
                                         ? QStringLiteral("está vazio: não é um banco de dados da planta")
                                         : QStringLiteral("não é um banco de dados da planta")));
    // Without the right to write the file or its folder (where the engine
    // keeps its shared-memory index) the file is only read, as it stands.
    const bool folderWritable = existing && QFileInfo(file.absolutePath()).isWritable();
    // A read-only file in a writable folder is opened for reading with the usual locks. A writable
    // file in a folder that is not writable is also only read, and is marked immutable as well, so
    // SQLite takes no locks and looks for no journal beside it.
    const bool readOnly = options.readOnly || (existing && (!file.isWritable() || !folderWritable));
    const bool immutable = existing && !folderWritable;
    // SQLITE_OPEN_URI makes SQLite read the path below as a file: address; without it the
    // immutable option would be taken as part of the file name.
    int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_URI;
    if (options.create)
        flags |= SQLITE_OPEN_CREATE;
    sqlite3* db = nullptr;
    // The encoding turns a blank into %20 and a question mark in a file name into %3F, so that
    // neither is mistaken for the start of the options.
    const QByteArray path = inMemory ? QByteArray(":memory:")
                                     : QUrl::fromLocalFile(file.absoluteFilePath()).toEncoded()
            + (immutable ? QByteArray("?immutable=1") : QByteArray());
    // With SQLITE_OPEN_NOMUTEX the library does not lock the connection, so one thread at a time
    // may use it. A cancel from another thread works because it sets a flag and leaves the handle
    // alone.
    const int rc = sqlite3_open_v2(path.constData(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite hands out a handle even when opening fails, to carry the message, and it has to
        // be closed too; it is null when there was no memory for one.
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        // A new file its folder does not take.
        if (!existing && !inMemory && !QFileInfo(file.absolutePath()).isWritable())
            throw DatabaseError(QStringLiteral("ORA-01119: error in creating database file '%1' (sem permissão de "
                                               "escrita na pasta %2)")
                                    .arg(options.path, file.absolutePath()));
        throw DatabaseError(QStringLiteral("ORA-12154: não foi possível abrir o banco de dados '%1': %2")
                                .arg(options.path, message));
    }
    // From here the connection owns the handle, so a throw further down closes it through the
    // destructor. The address handed to the progress handler and to ora_call stays valid, as
    // returning the unique_ptr moves the pointer and not the object.
    std::unique_ptr<EmbeddedConnection> connection(new EmbeddedConnection(db, options.path, options.user));
    sqlite3_busy_timeout(db, options.busyTimeoutMs);
    // Often enough for a cancel to land within milliseconds, rarely enough to cost nothing.
    sqlite3_progress_handler(db, 1000, &EmbeddedConnection::progressCallback, connection.get());
    // Result codes stay the primary ones, which oracleMessage compares directly: a busy file gives
    // 5 (SQLITE_BUSY) and not a finer code such as 261.
    sqlite3_extended_result_codes(db, 0);
    registerOracleFunctions(db, &connection->m_state);
    sqlite3_create_function_v2(db, "ora_call", -1, SQLITE_UTF8, connection.get(), oraCall, nullptr, nullptr, nullptr);
    // The whole file is mapped, up to the library's own limit (it maps no more
    // than the file holds): pages beyond the window would each be read into
    // the page cache with a copy, which made a month cost more in a bigger
    // plant. temp_store is set with the Oracle behaviour below.
    for (const char* pragma : {"PRAGMA foreign_keys = ON", "PRAGMA synchronous = NORMAL", "PRAGMA cache_size = -65536",
                               "PRAGMA mmap_size = 2147418112"}) {
        sqlite3_exec(db, pragma, nullptr, nullptr, nullptr);
    }
    // Write-ahead logging lets other sessions read while one writes. Switching to it writes to the
    // file, so it is left out for a file opened for reading, and a database in memory has no use
    // for it.
    if (!readOnly && !inMemory)
        sqlite3_exec(db, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    try {
        // Its DUAL table is the first thing that reads the file.
        setOracleLikeBehaviour(db);
        // The TEMP views and tables come after setOracleLikeBehaviour, because SQLite drops all
        // TEMP objects when temp_store changes.
        createDictionaryViews(db);
        createSessionTables(db);
    } catch (const DatabaseError& e) {
        // The low byte is the primary code: 267 & 0xff gives 11, SQLITE_CORRUPT.
        const int code = sqlite3_errcode(db) & 0xff;
        if (code == SQLITE_CORRUPT || code == SQLITE_NOTADB)
            throw DatabaseError(damagedFileMessage(options.path, e.message()));
        throw;
    }
    return connection;
}

QString EmbeddedConnection::damagedFileMessage(const QString& path, const QString& message)
{
    return QStringLiteral("ORA-01578: ORACLE data block corrupted (o arquivo %1 está danificado: %2)").arg(path, message);
}

// SQLite calls this while a statement runs, about once per thousand of its internal instructions;
// a result other than 0 ends the statement with SQLITE_INTERRUPT, which oracleMessage words as
// ORA-01013.
int EmbeddedConnection::progressCallback(void* self)
{
    return static_cast<EmbeddedConnection*>(self)->m_interrupted.load(std::memory_order_relaxed) ? 1 : 0;
}

// The flag stays set until clearInterrupt, so each operation that must not be stopped by an
// earlier cancel clears it before it starts.
void EmbeddedConnection::interrupt()
{
    m_interrupted.store(true, std::memory_order_relaxed);
}

EmbeddedConnection::~EmbeddedConnection()
{
    m_pending.reset(); // its hook goes before the session
    // Finalizes the cached statements no cursor holds, so that the close below can let go of the
    // file at once when no cursor is open.
    m_cache.clear();
    m_cacheOrder.clear();
    // Statements still held by open cursors keep the file open until they go.
    sqlite3_close_v2(m_db);
}

QString EmbeddedConnection::user() const
{
    return m_state.user.toUpper();
}

QString EmbeddedConnection::describe() const
{
    return QStringLiteral("%1@%2").arg(user(), m_path);
}

// Tells most errors apart by their text, because SQLite reports a wrong table, column or function
// under one general code. The first match wins: "UNIQUE constraint failed: CLIENTES.CODIGO"
// becomes "ORA-00001: unique constraint (CLIENTES.CODIGO) violated". What matches nothing ends as
// ORA-00600 with the engine's text kept.
QString EmbeddedConnection::oracleMessage(int code, const QString& message)
{
    // Errors raised by routines through ora_call already carry their Oracle wording and pass
    // unchanged.
    if (message.startsWith(QLatin1String("ORA-")))
        return message;
    auto after = [&](QLatin1String prefix) { return message.mid(prefix.size()).trimmed(); };
    if (message.startsWith(QLatin1String("no such table:")) || message.startsWith(QLatin1String("no such view:")))
        return QStringLiteral("ORA-00942: table or view does not exist");
    if (message.startsWith(QLatin1String("no such column:")))
        return QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(after(QLatin1String("no such column:")).toUpper());
    if (message.startsWith(QLatin1String("no such function:")))
        return QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(after(QLatin1String("no such function:")).toUpper());
    if (message.startsWith(QLatin1String("ambiguous column name:")))
        return QStringLiteral("ORA-00918: column ambiguously defined");
    if (message.startsWith(QLatin1String("UNIQUE constraint failed:")))
        return QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(after(QLatin1String("UNIQUE constraint failed:")));
    if (message.startsWith(QLatin1String("NOT NULL constraint failed:")))
        return QStringLiteral("ORA-01400: cannot insert NULL into (%1)").arg(after(QLatin1String("NOT NULL constraint failed:")));
    if (message.startsWith(QLatin1String("FOREIGN KEY constraint failed")))
        return QStringLiteral("ORA-02291: integrity constraint violated - parent key not found");
    if (message.startsWith(QLatin1String("CHECK constraint failed")))
        return QStringLiteral("ORA-02290: check constraint (%1) violated").arg(after(QLatin1String("CHECK constraint failed:")));
    if (message.contains(QLatin1String("already exists")))
        return QStringLiteral("ORA-00955: name is already used by an existing object");
    if (message.contains(QLatin1String("syntax error")) || message.contains(QLatin1String("incomplete input")))
        return QStringLiteral("ORA-00900: invalid SQL statement (%1)").arg(message);
    if (message.contains(QLatin1String("no such index")))
        return QStringLiteral("ORA-01418: specified index does not exist");
    // For locks, a full disk, a read-only file and a cancel the code is the surer sign, so it
    // decides once the texts above have not matched.
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        return QStringLiteral("ORA-00054: resource busy and acquire with NOWAIT specified "
                              "(outra sessão está gravando no banco de dados; tente novamente em instantes)");
    if (code == SQLITE_FULL)
        return QStringLiteral("ORA-01653: unable to extend table (%1)").arg(message);
    if (code == SQLITE_READONLY)
        return QStringLiteral("ORA-16000: database open for read-only access");
    if (code == SQLITE_INTERRUPT)
        return QStringLiteral("ORA-01013: user requested cancel of current operation");
    // Deeper than SQLite's parser goes (about 19 nested subqueries).
    if (message.contains(QLatin1String("parser stack overflow")) || message.contains(QLatin1String("too large"))
        || message.contains(QLatin1String("too many terms")))
        return QStringLiteral("ORA-03001: unimplemented feature (instrução aninhada demais para o banco embutido: %1)")
            .arg(message);
    return QStringLiteral("ORA-00600: internal error code, arguments: [%1]").arg(message);
}

void EmbeddedConnection::throwLastError(int code)
{
    // Reads the connection's latest message, so it has to be called before anything else is done
    // on the handle.
    throw DatabaseError(errorMessage(code, QString::fromUtf8(sqlite3_errmsg(m_db))));
}

QString EmbeddedConnection::errorMessage(int code, const QString& message) const
{
    // A damaged or cut file: which file, and what a DBA would read.
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB)
        return damagedFileMessage(m_path, message);
    return oracleMessage(code, message);
}

// The column classes go with the statements: a translation made from old classes would otherwise
// be cached anew. Cursors that are still open keep their own statement through the shared pointer.
void EmbeddedConnection::clearStatementCache()
{
    m_cache.clear();
    m_cacheOrder.clear();
    m_schema->clear();
}

void EmbeddedConnection::afterSchemaChange()
{
    clearStatementCache();
}

// Builds a new statement without putting it in the cache. If a step fails to prepare, the
// destructor of the half-built object finalizes what was prepared before it.
std::shared_ptr<PreparedStatement> EmbeddedConnection::compile(const QString& sql, const ParamValues& params)
{
    auto prepared = std::make_shared<PreparedStatement>();
    prepared->translation = translateOracle(sql, *m_schema, SqliteDialect(bindClasses(params)));
    prepared->statements.resize(prepared->translation.steps.size(), nullptr);
    for (size_t i = 0; i < prepared->translation.steps.size(); ++i) {
        const TranslatedStep& step = prepared->translation.steps[i];
        QString text;
        if (step.kind == TranslatedStep::Kind::Sql) {
            text = step.sql;
        } else if (step.kind == TranslatedStep::Kind::Call && !step.arguments.isEmpty()) {
            // A call's arguments are evaluated by the engine as one row: "?1" and "1 + 1" become
            // SELECT ?1, 1 + 1, whose two columns runSteps reads back as the routine's arguments.
            text = QLatin1String("SELECT ") + step.arguments.join(QLatin1String(", "));
        }
        if (text.isEmpty())
            continue;
        // DDL is prepared only when it runs: later steps may need what it creates.
        if (step.kind == TranslatedStep::Kind::Sql && prepared->translation.steps.size() > 1)
            continue;
        const QByteArray utf8 = text.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, utf8.constData(), static_cast<int>(utf8.size()),
                                          SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK)
            throwLastError(rc);
        prepared->statements[i] = stmt;
        // The translator gave a row order, so the query is prepared a second time without its
        // ORDER BY; takeRows chooses between the two later.
        if (!step.rowOrder.empty()) {
            const QByteArray unordered = step.unorderedSql.toUtf8();
            const int unorderedRc = sqlite3_prepare_v3(m_db, unordered.constData(), static_cast<int>(unordered.size()),
                                                       SQLITE_PREPARE_PERSISTENT, &prepared->unordered, nullptr);
            if (unorderedRc != SQLITE_OK)
                throwLastError(unorderedRc);
        }
    }
    return prepared;
}

std::shared_ptr<PreparedStatement> EmbeddedConnection::prepare(const QString& sql, const ParamValues& params)
{
    const quint64 generation = RoutineRegistry::instance().generation();
    // Whether a name is a routine was settled during translation, so once the registry has
    // changed, the cached translations may read a name wrongly.
    if (generation != m_registryGeneration) {
        clearStatementCache();
        m_registryGeneration = generation;
    }
    // A date bound reads as a date: the text translates once per classes of its binds.
    const QString key = sql + bindSignature(params);
    auto it = m_cache.find(key);
    if (it != m_cache.end()) {
        if (!(*it)->inUse) {
            // Moving the key to the front keeps the list in order of use, so the back is the entry
            // longest unused.
            m_cacheOrder.remove(key);
            m_cacheOrder.push_front(key);
            return *it;
        }
        // The cached one is busy with an open cursor: use a private copy.
        return compile(sql, params);
    }
    std::shared_ptr<PreparedStatement> prepared = compile(sql, params);
    bool changesSchema = false;
    for (const TranslatedStep& step : prepared->translation.steps)
        changesSchema = changesSchema || (step.kind == TranslatedStep::Kind::Sql && isSchemaChange(step.sql));
    // A statement that changes the schema is not kept, as running it empties the cache anyway.
    if (!changesSchema) {
        m_cache.insert(key, prepared);
        m_cacheOrder.push_front(key);
        // Eviction gives up the cache's share of the statement; a cursor still reading from it is
        // not disturbed.
        while (m_cacheOrder.size() > kCacheLimit) {
            m_cache.remove(m_cacheOrder.back());
            m_cacheOrder.pop_back();
        }
    }
    return prepared;
}

void EmbeddedConnection::bindStep(sqlite3_stmt* stmt, const QStringList& names, const ParamValues& params)
{
    // SQLite answers with the highest parameter number, not with how many are used. A step of a
    // block that uses ?1 and ?3 gives 3, and index 2 has no name there, so number stays 2 and is
    // filled like the others.
    const int count = sqlite3_bind_parameter_count(stmt);
    for (int i = 1; i <= count; ++i) {
        const char* raw = sqlite3_bind_parameter_name(stmt, i);
        // The translator writes ?N where N numbers the distinct names.
        int number = i;
        if (raw && raw[0] == '?' && raw[1] != '\0')
            number = QByteArray(raw + 1).toInt();
        if (number < 1 || number > names.size())
            continue;
        const QString& name = names.at(number - 1);
        const ParamValue* found = nullptr;
        // Names match without regard to case, and the first value of that name is used for all its
        // occurrences.
        for (const ParamValue& p : params) {
            if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
                found = &p;
                break;
            }
        }
        // SQLite would quietly read an unbound parameter as null, whereas Oracle refuses the
        // statement.
        if (!found)
            throw DatabaseError(QStringLiteral("ORA-01008: not all variables bound"));
        bindVariant(stmt, i, found->value);
    }
}

std::unique_ptr<BackendCursor> EmbeddedConnection::openCursor(const QString& sql, const ParamValues& params)
{
    clearInterrupt();
    m_state.roundedDecimals.clear();
    std::shared_ptr<PreparedStatement> prepared = prepare(sql, params);
    if (!prepared->isQuery())
        throw DatabaseError(QStringLiteral("Error creating cursor handle"));
    // Both texts are bound now, because which of them runs is known only when the reader calls
    // takeRows or next.
    for (sqlite3_stmt* stmt : {prepared->statements[0], prepared->unordered}) {
        if (!stmt)
            continue;
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
        bindStep(stmt, prepared->translation.parameters, params);
    }
    // Set after the binding, which may throw: no cursor would exist then to clear the flag, and
    // the cached statement would count as busy from there on.
    prepared->inUse = true;
    return std::make_unique<EmbeddedCursor>(*this, std::move(prepared));
}

qint64 EmbeddedConnection::execute(const QString& sql, const ParamValues& params)
{
    clearInterrupt();
    m_state.roundedDecimals.clear();
    std::shared_ptr<PreparedStatement> prepared = prepare(sql, params);
    prepared->inUse = true;
    // Clears the flag on return and on a throw alike. While it is set, a routine in this statement
    // that executes the same text gets its own copy.
    struct Release {
        PreparedStatement& p;
        ~Release() { p.inUse = false; }
    } release{*prepared};

    if (!m_autoCommit)
        return executeInTransaction(*prepared, params);
    // Sessions commit each statement (the suite's AUTOCOMMIT pass-through):
    // a COMMIT or ROLLBACK on its own has nothing left to act on.
    const bool block = prepared->translation.steps.size() > 1;
    // A single statement needs no savepoint: SQLite undoes a failed one by itself and commits a
    // successful one unless a transaction is open around it.
    if (!block)
        return runSteps(*prepared, params, false);
    // A block's work stands or falls as a whole, as on the server; inside it
    // COMMIT keeps what was done so far and ROLLBACK undoes it.
    sqlite3_exec(m_db, "SAVEPOINT ora_block", nullptr, nullptr, nullptr);
    // With no transaction open the savepoint started one, and releasing it commits the block.
    // Inside transaction() the release merely joins the block's work to the outer transaction.
    try {
        const qint64 changed = runSteps(*prepared, params, true);
        sqlite3_exec(m_db, "RELEASE ora_block", nullptr, nullptr, nullptr);
        return changed;
    } catch (...) {
        clearInterrupt(); // the undo must run to its end
        // ROLLBACK TO undoes the work but leaves the savepoint standing, so the RELEASE after it
        // is needed to end the transaction it opened.
        sqlite3_exec(m_db, "ROLLBACK TO ora_block", nullptr, nullptr, nullptr);
        sqlite3_exec(m_db, "RELEASE ora_block", nullptr, nullptr, nullptr);
        throw;
    }
}

// For statements whose failure must be reported. The undo paths call sqlite3_exec directly, so
// that a failing undo does not replace the error that led to it.
void EmbeddedConnection::exec(const char* sql)
{
    if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throwLastError(rc);
}

// executeInTransaction uses m_pending without testing it, so it has to exist while autocommit is
// off. Turning autocommit off twice keeps the first object with the changes it has recorded. An
// open transaction is neither committed nor rolled back here.
void EmbeddedConnection::setAutoCommit(bool on)
{
    m_autoCommit = on;
    if (on)
        m_pending.reset();
    else if (!m_pending)
        m_pending = std::make_unique<PendingChanges>(m_db);
}

void EmbeddedConnection::commit()
{
    clearInterrupt(); // an interrupt stops a statement, never the keeping of what came before
    // SQLite's own autocommit flag is off exactly while a transaction is open; a COMMIT outside
    // one would be an error.
    if (!sqlite3_get_autocommit(m_db))
        exec("COMMIT");
    // Reached after a successful COMMIT, as exec throws otherwise; a commit refused because the
    // file is busy keeps both the transaction and its record.
    if (m_pending)
        m_pending->clear();
}

// Runs one statement with autocommit off. The transaction begins with the first statement that
// finds none open, and the savepoint lets a failing statement be undone alone while the earlier
// ones stay. As in Oracle, a schema change commits what is pending before it runs and itself
// afterwards.
qint64 EmbeddedConnection::executeInTransaction(PreparedStatement& prepared, const ParamValues& params)
{
    const std::vector<TranslatedStep>& steps = prepared.translation.steps;
    const bool ddl = std::any_of(steps.begin(), steps.end(), [](const TranslatedStep& step) {
        return step.kind == TranslatedStep::Kind::Sql && isSchemaChange(step.sql);
    });
    if (ddl)
        commit();
    if (sqlite3_get_autocommit(m_db))
        exec("BEGIN");
    exec("SAVEPOINT ora_statement");
    // Marks where this statement's changes begin, so that the undo below can tell them from the
    // earlier ones.
    const PendingChanges::Mark before = m_pending->mark();
    qint64 changed = 0;
    try {
        changed = runSteps(prepared, params, true);
        exec("RELEASE ora_statement");
    } catch (...) {
        clearInterrupt(); // the undo must run to its end
        // The flag tells whether the transaction survived the error. If it did, the savepoint is
        // undone and released, and the record of this statement's changes is dropped from the mark
        // on.
        if (!sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK TO ora_statement", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE ora_statement", nullptr, nullptr, nullptr);
            m_pending->forgetFrom(before);
        } else {
            // An interrupted write (or a full disk) made the engine undo the
            // whole transaction: what came before this statement goes back.
            m_pending->restoreUpTo(before);
        }
        throw;
    }
    if (ddl)
        commit();
    return changed;
}

// Runs the steps in order and adds up the rows they changed. inBlock says that the caller has
// opened a savepoint which COMMIT and ROLLBACK steps may act on; the first error leaves the rest
// undone and the undoing to the caller.
qint64 EmbeddedConnection::runSteps(PreparedStatement& prepared, const ParamValues& params, bool inBlock)
{
    qint64 changed = 0;
    bool schemaChanged = false;
    for (size_t i = 0; i < prepared.translation.steps.size(); ++i) {
        const TranslatedStep& step = prepared.translation.steps[i];
        switch (step.kind) {
        case TranslatedStep::Kind::NoOp:
            break;
        case TranslatedStep::Kind::Commit:
        case TranslatedStep::Kind::Rollback: {
            if (!m_autoCommit) {
                // The whole transaction, then a new one for the rest of the block.
                exec(step.kind == TranslatedStep::Kind::Commit ? "COMMIT" : "ROLLBACK");
                m_pending->clear();
                exec("BEGIN");
                // Ending the transaction also ended the savepoint that executeInTransaction opened
                // and will release, so a new one has to stand in its place.
                exec("SAVEPOINT ora_statement");
                break;
            }
            if (!inBlock)
                break;
            // COMMIT moves the savepoint forward: in "insert A; COMMIT; insert B" followed by an
            // error, execute rolls back to the new savepoint, so A stays and B goes. ROLLBACK TO
            // keeps the savepoint, so the block can go on and roll back again.
            const char* sql = step.kind == TranslatedStep::Kind::Commit ? "RELEASE ora_block; SAVEPOINT ora_block"
                                                                        : "ROLLBACK TO ora_block";
            if (const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr); rc != SQLITE_OK)
                throwLastError(rc);
            break;
        }
        case TranslatedStep::Kind::SetRole: {
            const auto& check = RoutineRegistry::instance().roleCheck();
            if (check)
                check(*this, step.role, step.password);
            break;
        }
        case TranslatedStep::Kind::Sql: {
            sqlite3_stmt* stmt = prepared.statements[i];
            bool ownStatement = false;
            // compile left this step for now because its text may name what an earlier step
            // created. Such a statement belongs to this run and is finalized by Finish, while one
            // from the cache is reset and kept.
            if (!stmt) {
                const QByteArray utf8 = step.sql.toUtf8();
                const int rc = sqlite3_prepare_v2(m_db, utf8.constData(), static_cast<int>(utf8.size()), &stmt, nullptr);
                if (rc != SQLITE_OK)
                    throwLastError(rc);
                ownStatement = true;
            }
            // Runs on a throw as well, so a cached statement does not stay half-stepped with old
            // values bound. The error text has been read by then, as throwLastError takes it
            // before the stack unwinds.
            struct Finish {
                sqlite3_stmt* s;
                bool own;
                ~Finish()
                {
                    if (own)
                        sqlite3_finalize(s);
                    else {
                        sqlite3_reset(s);
                        sqlite3_clear_bindings(s);
                    }
                }
            } finish{stmt, ownStatement};
            sqlite3_reset(stmt);
            bindStep(stmt, prepared.translation.parameters, params);
            int rc;
            // A write takes effect when it is stepped to its end; the rows of a query run through
            // execute are dropped.
            while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            }
            if (rc != SQLITE_DONE)
                throwLastError(rc);
            // SQLite keeps the count of the last write, and a query does not reset it, so adding
            // it here would count an earlier statement's rows again.
            if (!step.returnsRows)
                changed += sqlite3_changes64(m_db);
            if (isSchemaChange(step.sql))
                schemaChanged = true;
            break;
        }
        case TranslatedStep::Kind::Call: {
            const RoutineRegistry::Routine* routine = RoutineRegistry::instance().procedure(step.routine);
            if (!routine)
                throw DatabaseError(QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier '%1' must be declared")
                                        .arg(step.routine));
            std::vector<Variant> args;
            if (sqlite3_stmt* stmt = prepared.statements[i]) {
                sqlite3_reset(stmt);
                sqlite3_clear_bindings(stmt);
                bindStep(stmt, prepared.translation.parameters, params);
                const int rc = sqlite3_step(stmt);
                // A SELECT without a table gives exactly one row, so anything else is an error in
                // evaluating an argument.
                if (rc != SQLITE_ROW) {
                    sqlite3_reset(stmt);
                    throwLastError(rc);
                }
                for (int c = 0; c < sqlite3_column_count(stmt); ++c)
                    args.push_back(cellVariant(stmt, c));
                // The arguments have been copied out, and the reset ends the read before the
                // routine runs, so the routine may write or execute the same text.
                sqlite3_reset(stmt);
            }
            (*routine)(*this, args);
            break;
        }
        }
    }
    // Emptying the cache here does not take away the statement being run, as execute still holds a
    // share of it.
    if (schemaChanged)
        afterSchemaChange();
    return changed;
}

// Translates and prepares but runs nothing. No values are given, so the binds have no known class
// and a later call with dates may be translated anew.
bool EmbeddedConnection::returnsRows(const QString& sql)
{
    return prepare(sql, {})->isQuery();
}

QString EmbeddedConnection::translatedText(const QString& sql, const ParamValues& params)
{
    const auto prepared = prepare(sql, params);
    return prepared->translation.steps.empty() ? QString() : prepared->translation.steps[0].sql;
}

QString EmbeddedConnection::unorderedText(const QString& sql, const ParamValues& params)
{
    const std::shared_ptr<PreparedStatement> prepared = prepare(sql, params);
    return prepared->translation.steps.empty() ? QString() : prepared->translation.steps[0].unorderedSql;
}

// Also true inside the savepoint of a block, so a routine called from one that uses transaction()
// joins the block's work.
bool EmbeddedConnection::inTransaction() const
{
    return sqlite3_get_autocommit(m_db) == 0;
}

void EmbeddedConnection::transaction(const std::function<void()>& work)
{
    // A nested call neither commits nor rolls back: its error passes to the outermost call, which
    // decides for all the work together.
    if (inTransaction()) {
        work();
        return;
    }
    if (int rc = sqlite3_exec(m_db, "BEGIN", nullptr, nullptr, nullptr); rc != SQLITE_OK)
        throwLastError(rc);
    try {
        work();
    } catch (...) {
        // After an error such as a full disk the engine may have ended the transaction already,
        // and then there is nothing left to roll back.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    if (int rc = sqlite3_exec(m_db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
        // The commit's own error, not the rollback's (which finds no
        // transaction when the engine already undid it, on a full disk).
        const QString message = oracleMessage(rc, QString::fromUtf8(sqlite3_errmsg(m_db)));
        // A COMMIT refused because the file is busy leaves the transaction open; without this
        // rollback the next call would take itself for a nested one and its work would not be
        // committed.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw DatabaseError(message);
    }
}

// Gives the first column of the first row, and null when there is no row, so a caller cannot tell
// an absent row from a null value.
Variant EmbeddedConnection::queryValue(const QString& sql, const ParamValues& params)
{
    std::unique_ptr<BackendCursor> cursor = openCursor(sql, params);
    if (!cursor->next() || cursor->columnCount() == 0)
        return Variant::null();
    auto* embedded = static_cast<EmbeddedCursor*>(cursor.get());
    switch (embedded->cellType(0)) {
    case BackendCursor::CellType::Null:
        return Variant::null();
    case BackendCursor::CellType::Integer:
        // SQLite stores whole numbers as integers and others as doubles; both come back as doubles
        // here, so a count of 3 and a sum of 3.5 have the same kind.
        return Variant::fromDouble(static_cast<double>(embedded->cellInteger(0)));
    case BackendCursor::CellType::Real:
        return Variant::fromDouble(embedded->cellReal(0));
    case BackendCursor::CellType::Text: {
        // The view ends with the cursor, which closes on return, so the text is copied into the
        // result first.
        const std::string_view t = embedded->cellText(0);
        return Variant::fromString(QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size())));
    }
    }
    return Variant::null();
}

// ---------------------------------------------------------------------------

std::unique_ptr<Session> openEmbeddedSession(const QStringList& params)
{
    return std::make_unique<Session>(connectEmbedded(params));
}

std::unique_ptr<EmbeddedConnection> connectEmbedded(const QStringList& params)
{
    EmbeddedConnection::Options options;
    options.path = paramValue(params, u"SERVER NAME");
    options.user = paramValue(params, u"USER NAME");
    // Catches a name of no length; one made of blanks passes here and is refused by open with
    // ORA-12154.
    if (options.path.isEmpty())
        throw DatabaseError(QStringLiteral("ORA-12162: TNS:net service name is incorrectly specified"));
    std::unique_ptr<EmbeddedConnection> connection = EmbeddedConnection::open(options);
    // The check runs on the open connection, since it may need to read the file. If it throws, the
    // connection is closed on the way out and the caller gets none.
    if (const auto& check = RoutineRegistry::instance().loginCheck())
        check(*connection, options.user, paramValue(params, u"PASSWORD"));
    return connection;
}

bool namesDatabaseFile(const QString& server)
{
    // A connection string starts with a keyword and an equals sign
    // ("DSN=...", "Driver={...};..."); anything else is a file.
    static const QRegularExpression keyword(QStringLiteral("^\\s*[A-Za-z][A-Za-z ]*="));
    // "DSN=PLANTA" and "Data Source=x" begin with letters or blanks up to an equals sign and are
    // not files. "C:\dados\planta.db" has a colon after its first letter and "/dados/a=b.db"
    // starts with a slash, so both count as files, and so does an empty name.
    return !keyword.match(server).hasMatch();
}

void registerEmbeddedBackend()
{
    // Registers the name, the test that claims a server name for this backend, and the function
    // that connects. The lambda spells out its return type because connectEmbedded returns a
    // pointer to the derived class.
    registerBackend({QStringLiteral("EMBEDDED"), namesDatabaseFile,
                     [](const QStringList& params) -> std::unique_ptr<BackendConnection> { return connectEmbedded(params); }});
}

} // namespace tavro::db::sqlite

