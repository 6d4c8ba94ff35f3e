#include "host/plantdb/ServerPlant.h"

#include "host/plantdb/Credentials.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/db/odbc/PostgresDialect.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlScript.h"
#include "platform/types/SqlText.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>

namespace tavro::plantdb {

using db::BackendCursor;
using db::DatabaseError;
using db::Variant;

namespace {

const QString kRole = QStringLiteral("TAVRO_USER");

// A block of rows moved in one statement: large enough that the server's
// per-statement cost vanishes, small enough to keep the client's memory low.
constexpr qsizetype kBlockRows = 50000;
constexpr qsizetype kBlockChars = 24 * 1024 * 1024;

QStringList schemasOfPlant()
{
    QStringList schemas;
    for (const QString& table : tableNames()) {
        const QString schema = table.section(u'.', 0, 0);
        if (!schemas.contains(schema))
            schemas.append(schema);
    }
    return schemas;
}

QString name(const QString& text)
{
    return db::quotedIdentifier(text);
}

QString table(const QString& dotted)
{
    return name(dotted.section(u'.', 0, 0)) + u'.' + name(dotted.section(u'.', 1));
}

QStringList column0(OdbcConnection& c, const QString& sql, const db::ParamValues& params = {})
{
    std::unique_ptr<BackendCursor> cursor = c.openNativeCursor(sql, params);
    QStringList out;
    while (cursor->next()) {
        const std::string_view t = cursor->cellText(0);
        out.append(QString::fromUtf8(t.data(), qsizetype(t.size())));
    }
    return out;
}

bool isIndex(const QString& statement)
{
    static const QRegularExpression re(QStringLiteral("^\\s*CREATE\\s+(UNIQUE\\s+)?INDEX\\b"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(statement).hasMatch();
}

// Runs an Oracle script's statements through the translation.
void runTranslated(OdbcConnection& c, const QString& script, const std::function<bool(const QString&)>& wanted)
{
    for (const db::ScriptStatement& statement : db::splitSqlScript(script)) {
        if (!wanted(statement.text))
            continue;
        try {
            c.execute(statement.text, {});
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1 (script line %2)").arg(e.message()).arg(statement.line));
        }
    }
}

// The session-private tables of the plant (marked in the catalog).
QStringList sessionTables(OdbcConnection& c)
{
    return column0(c,
                   QStringLiteral("SELECT n.nspname || '.' || c.relname FROM pg_class c"
                                  " JOIN pg_namespace n ON n.oid = c.relnamespace"
                                  " WHERE c.relkind = 'r' AND obj_description(c.oid, 'pg_class') = :M"),
                   {{QStringLiteral("M"), Variant(QString::fromLatin1(db::odbc::kSessionPrivateComment))}});
}

bool roleExists(OdbcConnection& c, const QString& role)
{
    return !column0(c, QStringLiteral("SELECT rolname FROM pg_roles WHERE rolname = :R"),
                    {{QStringLiteral("R"), Variant(role)}})
                .isEmpty();
}

void setRolePassword(OdbcConnection& c, const QString& role, const QString& password)
{
    // Only the verifier reaches the server; it holds no quote.
    c.executeNative(QStringLiteral("ALTER ROLE %1 PASSWORD %2")
                        .arg(name(role), password.isEmpty() ? QStringLiteral("NULL")
                                                            : u'\'' + credentials::scramSha256Verifier(password) + u'\''),
                    {});
}

// ---------------------------------------------------------------- rows

enum class Kind { Number, Date, Text };

struct TargetColumn {
    QString name;
    Kind kind;
};

QList<TargetColumn> targetColumns(OdbcConnection& c, const QString& dotted)
{
    std::unique_ptr<BackendCursor> cursor = c.openNativeCursor(
        QStringLiteral("SELECT a.attname, t.typcategory FROM pg_attribute a JOIN pg_type t ON t.oid = a.atttypid"
                       " WHERE a.attrelid = to_regclass(quote_ident(:S) || '.' || quote_ident(:T))"
                       " AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
        {{QStringLiteral("S"), Variant(dotted.section(u'.', 0, 0))},
         {QStringLiteral("T"), Variant(dotted.section(u'.', 1))}});
    QList<TargetColumn> columns;
    while (cursor->next()) {
        const std::string_view n = cursor->cellText(0);
        const std::string_view category = cursor->cellText(1);
        const Kind kind = category == "N" ? Kind::Number : category == "D" ? Kind::Date : Kind::Text;
        columns.append({QString::fromUtf8(n.data(), qsizetype(n.size())), kind});
    }
    if (columns.isEmpty())
        throw DatabaseError(QStringLiteral("ORA-00942: table or view does not exist (%1)").arg(dotted));
    return columns;
}

const char* arrayType(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return "numeric[]";
    case Kind::Date:
        return "timestamp(0)[]";
    case Kind::Text:
        break;
    }
    return "text[]";
}

// One column's values as the text of a PostgreSQL array, element by element.
class ArrayText {
public:
    void null() { separator(); m_text += QLatin1String("NULL"); }
    void plain(const QString& text) { separator(); m_text += text; }
    void quoted(QStringView text)
    {
        separator();
        m_text += u'"';
        for (QChar ch : text) {
            if (ch == u'"' || ch == u'\\')
                m_text += u'\\';
            m_text += ch;
        }
        m_text += u'"';
    }
    qsizetype size() const { return m_text.size(); }
    QString take()
    {
        QString out = u'{' + m_text + u'}';
        m_text.clear();
        m_first = true;
        return out;
    }

private:
    void separator()
    {
        if (!m_first)
            m_text += u',';
        m_first = false;
    }
    QString m_text;
    bool m_first = true;
};

// A date of the file (days since 30/12/1899) to the second, as the server reads it.
QString dateText(double days)
{
    const qint64 seconds = std::llround(days * 86400.0);
    qint64 day = seconds / 86400;
    qint64 second = seconds % 86400;
    if (second < 0) {
        second += 86400;
        --day;
    }
    const QDate date = QDate(1899, 12, 30).addDays(day);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(second / 3600, 2, 10, QLatin1Char('0'))
        .arg(second / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(second % 60, 2, 10, QLatin1Char('0'));
}

void copyTable(EmbeddedConnection& from, OdbcConnection& to, const QString& dotted)
{
    const QList<TargetColumn> columns = targetColumns(to, dotted);
    QStringList names, arrays, selected;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        names << name(columns[i].name);
        selected << name(columns[i].name);
        arrays << QStringLiteral("CAST(:A%1 AS %2)").arg(i).arg(QLatin1String(arrayType(columns[i].kind)));
    }
    const QString insert = QStringLiteral("INSERT INTO %1 (%2) SELECT * FROM unnest(%3)")
                               .arg(table(dotted), names.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")));
    std::unique_ptr<BackendCursor> cursor = from.openCursor(
        QStringLiteral("SELECT %1 FROM %2").arg(selected.join(QStringLiteral(", ")), dotted), {});
    std::vector<ArrayText> values(static_cast<size_t>(columns.size()));
    qsizetype rows = 0;
    qsizetype chars = 0;
    auto flush = [&] {
        if (rows == 0)
            return;
        db::ParamValues params;
        params.reserve(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            params.push_back({QStringLiteral("A%1").arg(i), Variant(values[i].take())});
        to.executeNative(insert, params);
        rows = 0;
        chars = 0;
    };
    const int count = static_cast<int>(columns.size());
    while (cursor->next()) {
        for (int c = 0; c < count; ++c) {
            ArrayText& out = values[static_cast<size_t>(c)];
            const qsizetype before = out.size();
            switch (cursor->cellType(c)) {
            case BackendCursor::CellType::Null:
                out.null();
                break;
            case BackendCursor::CellType::Integer:
                if (columns[c].kind == Kind::Date)
                    out.plain(dateText(double(cursor->cellInteger(c))));
                else
                    out.plain(QString::number(cursor->cellInteger(c)));
                break;
            case BackendCursor::CellType::Real:
                if (columns[c].kind == Kind::Date)
                    out.plain(dateText(cursor->cellReal(c)));
                else
                    // The shortest text that reads back as the same double: the
                    // decimal the generator meant.
                    out.plain(QString::number(cursor->cellReal(c), 'g', QLocale::FloatingPointShortest));
                break;
            case BackendCursor::CellType::Text: {
                const std::string_view t = cursor->cellText(c);
                // Oracle keeps no empty text: it is NULL there.
                if (t.empty())
                    out.null();
                else
                    out.quoted(QString::fromUtf8(t.data(), qsizetype(t.size())));
                break;
            }
            }
            chars += out.size() - before;
        }
        if (++rows >= kBlockRows || chars >= kBlockChars)
            flush();
    }
    flush();
}

} // namespace

QString serverRoutinesScript()
{
    QFile file(QStringLiteral(":/plantdb/postgres_routines.sql"));
    if (!file.open(QIODevice::ReadOnly))
        throw db::Error(QStringLiteral("Missing built-in script %1").arg(file.fileName()));
    return QString::fromUtf8(file.readAll());
}

void createServerRoutines(OdbcConnection& admin)
{
    for (const db::ScriptStatement& statement : db::splitSqlScript(serverRoutinesScript())) {
        try {
            admin.executeNative(statement.text, {});
        } catch (const DatabaseError& e) {
            throw DatabaseError(QStringLiteral("%1 (routines script line %2)").arg(e.message()).arg(statement.line));
        }
    }
    admin.clearSchemaCache();
}

void setServerRoles(OdbcConnection& admin, const QString& demoUser, const PlantPasswords& passwords)
{
    // The role may not log on: a logon as it only checks its password, for
    // SET ROLE ... IDENTIFIED BY.
    if (!roleExists(admin, kRole))
        admin.executeNative(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(name(kRole)), {});
    setRolePassword(admin, kRole, passwords.role);
    const QStringList schemas = schemasOfPlant();
    for (const QString& schema : schemas) {
        admin.executeNative(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO %2").arg(name(schema), name(kRole)), {});
        admin.executeNative(QStringLiteral("GRANT SELECT ON ALL TABLES IN SCHEMA %1 TO %2").arg(name(schema), name(kRole)),
                            {});
        // The routines are the role's, not everybody's.
        admin.executeNative(QStringLiteral("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA %1 FROM PUBLIC").arg(name(schema)), {});
        admin.executeNative(
            QStringLiteral("GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %1 TO %2").arg(name(schema), name(kRole)), {});
    }
    admin.executeNative(QStringLiteral("GRANT INSERT, DELETE ON %1 TO %2")
                            .arg(table(QStringLiteral("TAVRO_FIS.INCONSISTENCIA_CONTABILIZACAO")), name(kRole)),
                        {});
    // Every session copies the session-private tables at logon, before it
    // sets the role; the stored ones never hold a row.
    for (const QString& dotted : sessionTables(admin)) {
        admin.executeNative(QStringLiteral("GRANT USAGE ON SCHEMA %1 TO PUBLIC").arg(name(dotted.section(u'.', 0, 0))),
                            {});
        admin.executeNative(QStringLiteral("GRANT SELECT ON %1 TO PUBLIC").arg(table(dotted)), {});
    }
    // The users have the plant's rights only once the role is set.
    const QList<QPair<QString, QString>> users = {{demoUser.toUpper(), passwords.demo},
                                                  {supervisorUser(), passwords.supervisor}};
    for (const auto& [user, password] : users) {
        if (!roleExists(admin, user))
            admin.executeNative(QStringLiteral("CREATE ROLE %1 LOGIN NOINHERIT").arg(name(user)), {});
        setRolePassword(admin, user, password);
        admin.executeNative(QStringLiteral("GRANT %1 TO %2").arg(name(kRole), name(user)), {});
    }
}

void copyPlantRows(EmbeddedConnection& from, OdbcConnection& to)
{
    const QStringList privateTables = sessionTables(to);
    for (const QString& dotted : tableNames()) {
        if (!privateTables.contains(dotted))
            copyTable(from, to, dotted);
    }
}

QList<TableCount> countRows(OdbcConnection& connection)
{
    QList<TableCount> counts;
    for (const QString& dotted : tableNames()) {
        std::unique_ptr<BackendCursor> cursor =
            connection.openNativeCursor(QStringLiteral("SELECT count(*) FROM ") + table(dotted), {});
        counts.append({dotted, cursor->next() ? cursor->cellInteger(0) : 0});
    }
    return counts;
}

ServerPlantTimes createServerPlant(OdbcConnection& admin, const ServerPlantOptions& options)
{
    if (admin.dialect() != db::odbc::SqlDialect::PostgreSQL)
        throw db::Error(QStringLiteral("O servidor %1 não é PostgreSQL: o banco da planta é criado apenas em PostgreSQL.")
                            .arg(admin.dbmsName()));
    QElapsedTimer total;
    total.start();
    ServerPlantTimes times;
    auto stage = [&](const QString& text) {
        if (options.stage)
            options.stage(text);
    };
    const QStringList schemas = schemasOfPlant();
    const QStringList present = column0(
        admin, QStringLiteral("SELECT nspname FROM pg_namespace WHERE nspname = ANY (string_to_array(:S, ','))"),
        {{QStringLiteral("S"), Variant(schemas.join(u','))}});
    if (!present.isEmpty()) {
        if (!options.replace)
            throw db::Error(QStringLiteral("O banco já tem os esquemas da planta (%1); use --force para substituí-los.")
                                .arg(present.join(QStringLiteral(", "))));
        stage(QStringLiteral("removendo a planta anterior"));
        for (const QString& schema : present)
            admin.executeNative(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(name(schema)), {});
        admin.clearSchemaCache();
    }
    // A failed load leaves nothing worth keeping; nobody waits for the
    // disk while a plant is written.
    admin.executeNative(QStringLiteral("SET synchronous_commit TO off"), {});
    stage(QStringLiteral("criando esquemas, tabelas e rotinas"));
    admin.executeNative(QStringLiteral("CREATE EXTENSION IF NOT EXISTS orafce"), {});
    for (const QString& schema : schemas)
        admin.executeNative(QStringLiteral("CREATE SCHEMA %1").arg(name(schema)), {});
    admin.clearSchemaCache();
    const QString script = schemaScript();
    runTranslated(admin, script, [](const QString& s) { return !isIndex(s); });
    createServerRoutines(admin);
    setServerRoles(admin, options.plant.demoUser, options.passwords);

    switch (options.rows) {
    case ServerRows::None:
        break;
    case ServerRows::SmallFixture:
        stage(QStringLiteral("gravando o conjunto de teste"));
        runTranslated(admin, smallFixtureScript(), [](const QString&) { return true; });
        break;
    case ServerRows::SamplePlant: {
        // Made where it is made fastest, then moved across table by table.
        QTemporaryDir dir;
        if (!dir.isValid())
            throw db::Error(QStringLiteral("Não foi possível criar uma pasta temporária para gerar a planta."));
        QElapsedTimer timer;
        timer.start();
        stage(QStringLiteral("gerando a planta"));
        {
            auto file = db::sqlite::EmbeddedConnection::open(
                {dir.filePath(QStringLiteral("planta.db")), options.plant.demoUser, true, false});
            createSchema(*file, SchemaPart::TablesAndViews);
            generateSamplePlant(*file, options.plant);
            times.generation = timer.restart() / 1000.0;
            stage(QStringLiteral("transferindo as linhas"));
            copyPlantRows(*file, admin);
            times.load = timer.elapsed() / 1000.0;
        }
        break;
    }
    }
    stage(QStringLiteral("criando índices"));
    runTranslated(admin, script, isIndex);
    admin.executeNative(QStringLiteral("ANALYZE"), {});
    admin.executeNative(QStringLiteral("SET synchronous_commit TO DEFAULT"), {});
    admin.clearSchemaCache();
    times.total = total.elapsed() / 1000.0;
    return times;
}

} // namespace tavro::plantdb
