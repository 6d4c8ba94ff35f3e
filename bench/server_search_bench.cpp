// Times each tab's search of a year of a busy plant on a PostgreSQL server:
// the list's statement opened through the client API (a Query on a Database
// opened with a connection string, every row and cell read) beside the same
// translated statement with the same values run by psql, in one run, with
// their ratio (goal: at most 1.3). Beside them, the same EXECUTE through
// the ODBC driver alone: what reading the rows through the driver costs
// before the module keeps any.
//
//   bench_server_search [--connection STRING] [--scale N] [--runs N] [--list NAME]... [--show]
//
// Without --connection the bench starts a throwaway cluster
// (tools/pg-test-server) and removes it at the end. With one, the server's
// administrator comes from the settings (database/admin_user,
// database/admin_password) and the plant (seed 1) is created there only when
// the database does not hold it yet; psql reaches the server through the
// PGHOST and PGPORT of the environment. The demo user logs on with the
// site's password (one is drawn for the run when the settings have none).
//
// Both sides run as the demo user with the role, the national settings and
// company 1 set; the lists run for every company and the whole period, all
// filters 0, as the screen binds them. psql's time is its \timing of the
// EXECUTE of the statement PREPAREd with the driver's text (its "?" markers
// as $1, $2, ...) and the binds' types, the rows received and written to
// /dev/null; the module's is the wall clock of open and read. Wall clock:
// most of both is the server's work, which processor time of this process
// would not see. Medians of --runs runs each (default 3), taken in turns,
// after one of each that is not timed. --show prints each psql script.

#include "bench/BenchSupport.h"
#include "host/common/HostSession.h"
#include "host/plantdb/PlantDb.h"
#include "host/plantdb/ServerPlant.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/db/odbc/OdbcColumnBinding.h"
#include "platform/db/odbc/OdbcConnection.h"
#include "platform/db/odbc/PostgresFunctions.h"
#include "platform/db/odbc/OdbcStatementText.h"
#include "platform/settings/Settings.h"
#include "platform/types/DateTime.h"
#include "platform/types/Errors.h"
#include "platform/types/SqlLines.h"
#include "platform/types/Variant.h"
#include "screens/U_ConsultaEntradaProducaoDesossaSql.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <vector>

using namespace tavro;
using bench::median;
using db::DateTime;
using db::Variant;
namespace sql = ConsultaEntradaProducaoDesossaSql;

namespace {

const QString kUser = QStringLiteral("DEMO");
constexpr int kCompany = 1;

QString drawnPassword()
{
    QString out;
    for (int i = 0; i < 20; ++i)
        out += QChar(u'a' + char16_t(QRandomGenerator::system()->bounded(26)));
    return out;
}

// A throwaway cluster, removed when the bench ends however it ends.
class ThrowawayServer {
public:
    ThrowawayServer()
    {
        if (!m_dir.isValid())
            throw db::Error(QStringLiteral("no temporary folder for the cluster's state"));
        m_state = m_dir.filePath(QStringLiteral("state"));
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(script(), {QStringLiteral("start"), m_state});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw db::Error(QStringLiteral("tools/pg-test-server did not start a cluster"));
        QFile state(m_state);
        if (!state.open(QIODevice::ReadOnly))
            throw db::Error(QStringLiteral("no cluster state in %1").arg(m_state));
        // Where the driver manager finds the driver, and the administrator.
        while (!state.atEnd()) {
            const QByteArray line = state.readLine().trimmed();
            const qsizetype eq = line.indexOf('=');
            if (eq > 0)
                qputenv(line.left(eq).constData(), line.mid(eq + 1));
        }
    }
    ~ThrowawayServer() { QProcess::execute(script(), {QStringLiteral("stop"), m_state}); }
    QString connection() const { return qEnvironmentVariable("TAVRO_PG_TEST_CONNECTION"); }

private:
    static QString script() { return QStringLiteral(TAVRO_SOURCE_DIR "/tools/pg-test-server"); }
    QTemporaryDir m_dir;
    QString m_state;
};

db::odbc::OdbcConnection::Options adminLogon(const QString& connection)
{
    return {connection, Settings::value(QStringLiteral("database/admin_user")),
            Settings::value(QStringLiteral("database/admin_password")), {}};
}

// The plant on the server: created when missing, its users' passwords the
// site's in any case.
void ensureServerPlant(const QString& connection, const plantdb::PlantOptions& plant)
{
    const db::odbc::OdbcConnection::Options logon = adminLogon(connection);
    std::unique_ptr<db::odbc::OdbcConnection> admin = db::odbc::OdbcConnection::open(logon);
    std::unique_ptr<db::BackendCursor> present = admin->openNativeCursor(
        QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname = 'TAVRO_PCP'"), {});
    const bool exists = present->next() && present->cellInteger(0) > 0;
    present.reset();
    if (exists) {
        std::printf("the plant is on the server already: its rows are used as they are\n");
        plantdb::setServerRoles(*admin, plant.demoUser, host::sitePasswords());
        return;
    }
    plantdb::ServerPlantOptions options;
    options.rows = plantdb::ServerRows::SamplePlant;
    options.plant = plant;
    options.passwords = host::sitePasswords();
    options.openSession = [&logon] { return db::odbc::OdbcConnection::open(logon); };
    QElapsedTimer timer;
    timer.start();
    options.stage = [&](const QString& stage) {
        std::printf("  %6.1f s  %s\n", bench::seconds(timer), qPrintable(stage));
        std::fflush(stdout);
    };
    const plantdb::ServerPlantTimes times = plantdb::createServerPlant(*admin, options);
    std::printf("plant (scale %d) loaded in %.1f s: generation %.1f s, transfer %.1f s, keys, indexes and "
                "statistics %.1f s\n",
                plant.scale, times.total, times.generation, times.load, times.keys);
}

struct List {
    const char* name;
    QStringList lines;
};

// The search's values, as the screen binds them.
db::ParamValues searchValues(const plantdb::PlantPeriod& period, const QString& formato)
{
    return {{QStringLiteral("codigo_empresa"), Variant::fromDouble(0)},
            {QStringLiteral("data_inicial"), Variant(DateTime::fromQDate(period.first))},
            {QStringLiteral("data_final"), Variant(DateTime::fromQDate(period.last))},
            {QStringLiteral("ID_LOCAL_PRODUCAO"), Variant::fromInt32(0)},
            {QStringLiteral("ID_LINHA_PRODUCAO"), Variant::fromDouble(0)},
            {QStringLiteral("CODIGO_FAMILIA"), Variant::fromDouble(0)},
            {QStringLiteral("formato"), Variant::fromString(formato)}};
}

// Opens the list through Query and reads every row and cell; the row count.
qint64 throughModule(const QString& text, const db::ParamValues& values)
{
    db::Query q(QStringLiteral("Data_Base"));
    q.setSqlText(text);
    for (const db::ParamValue& p : values)
        q.paramByName(p.name).setValue(p.value);
    q.open();
    qint64 rows = 0;
    volatile int sink = 0;
    for (q.first(); !q.eof(); q.next()) {
        ++rows;
        for (int c = 0; c < q.fieldCount(); ++c)
            sink = sink + int(q.field(c).value().kind());
    }
    return rows;
}

const Variant& valueNamed(const db::ParamValues& values, const QString& name)
{
    for (const db::ParamValue& p : values) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return p.value;
    }
    throw db::Error(QStringLiteral("no value for :%1").arg(name));
}

// PostgreSQL's type and literal of a bound value, as the driver sends it.
QPair<QString, QString> typedLiteral(const Variant& v)
{
    if (v.isDateTime())
        return {QStringLiteral("timestamp"),
                u'\'' + v.toDateTime().toQDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + u'\''};
    if (v.isInteger())
        return {QStringLiteral("integer"), QString::number(v.toInt64())};
    if (v.isNumeric())
        return {QStringLiteral("numeric"), QString::number(v.toDouble(), 'g', 17)};
    QString text = v.toString();
    text.replace(u'\'', QStringLiteral("''"));
    return {QStringLiteral("varchar"), u'\'' + text + u'\''};
}

// The driver's text with its "?" markers numbered ($1, $2, ...): quoted
// texts, quoted names and comments keep theirs.
QString numberedMarkers(const QString& text)
{
    QString out;
    int marker = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (ch == u'\'' || ch == u'"') {
            const qsizetype end = text.indexOf(ch, i + 1);
            const qsizetype stop = end < 0 ? text.size() - 1 : end;
            out += text.mid(i, stop - i + 1);
            i = stop;
        } else if (ch == u'-' && i + 1 < text.size() && text[i + 1] == u'-') {
            const qsizetype end = text.indexOf(u'\n', i);
            const qsizetype stop = end < 0 ? text.size() - 1 : end;
            out += text.mid(i, stop - i + 1);
            i = stop;
        } else if (ch == u'?') {
            out += u'$' + QString::number(++marker);
        } else {
            out += ch;
        }
    }
    return out;
}

// What psql runs: the session set up as the module's start-up does, the
// statement PREPAREd with the driver's text, and its EXECUTE.
struct ServerStatements {
    QStringList setup;
    QString prepare;
    QString execute;
};

ServerStatements serverStatements(const db::odbc::PositionalStatement& statement, const db::ParamValues& values)
{
    QStringList types, literals;
    for (const QString& name : statement.bindNames) {
        const auto [type, literal] = typedLiteral(valueNamed(values, name));
        types << type;
        literals << literal;
    }
    ServerStatements out;
    out.setup = {QStringLiteral("SET SESSION AUTHORIZATION \"%1\"").arg(kUser),
                 QStringLiteral("SET ROLE \"TAVRO_USER\"")};
    // As the module's session: its settings (the plan for each run's values,
    // no JIT) and the functions it makes at logon, which the translated
    // statements call.
    out.setup += db::odbc::sessionSettings();
    out.setup += {QStringLiteral("SELECT \"TAVRO\".\"SET_NLS_PARAMETERS\"()"),
                  QStringLiteral("SELECT \"TAVRO\".\"PKG_TAVRO.SET_EMPRESA\"(%1)").arg(kCompany)};
    out.setup += db::odbc::oracleSessionFunctions();
    out.prepare = QStringLiteral("PREPARE busca") + (types.isEmpty() ? QString() : u'(' + types.join(u',') + u')')
        + QStringLiteral(" AS\n") + numberedMarkers(statement.text);
    out.execute = QStringLiteral("EXECUTE busca")
        + (literals.isEmpty() ? QString() : u'(' + literals.join(u',') + u')');
    return out;
}

QByteArray psqlScript(const ServerStatements& statements)
{
    QString script = QStringLiteral("\\set ON_ERROR_STOP 1\n");
    for (const QString& line : statements.setup)
        script += line + QStringLiteral(";\n");
    script += statements.prepare + QStringLiteral(";\n\\timing on\n") + statements.execute + QStringLiteral(";\n");
    return script.toUtf8();
}

// Runs the script through psql as the administrator; the EXECUTE's seconds.
double throughPsql(const QByteArray& script)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGUSER"), Settings::value(QStringLiteral("database/admin_user")));
    env.insert(QStringLiteral("PGPASSWORD"), Settings::value(QStringLiteral("database/admin_password")));
    p.setProcessEnvironment(env);
    const QString bindir = qEnvironmentVariable("PG_BINDIR");
    p.start(bindir.isEmpty() ? QStringLiteral("psql") : bindir + QStringLiteral("/psql"),
            {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-A"), QStringLiteral("-t"),
             QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-f"), QStringLiteral("-")});
    p.write(script);
    p.closeWriteChannel();
    if (!p.waitForFinished(-1) || p.exitCode() != 0)
        throw db::Error(QStringLiteral("psql failed: %1").arg(QString::fromUtf8(p.readAllStandardError())));
    // \timing writes to standard output, which -o leaves alone.
    static const QRegularExpression time(QStringLiteral("Time: ([0-9.]+) ms"));
    QRegularExpressionMatch last;
    for (auto it = time.globalMatch(QString::fromUtf8(p.readAllStandardOutput())); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        throw db::Error(QStringLiteral("psql printed no time"));
    return last.captured(1).toDouble() / 1000.0;
}

// The same EXECUTE through the ODBC driver alone, as the administrator
// with psql's session: every column bound as the module binds it, the rows
// fetched in the module's blocks and nothing kept. What the driver costs before the module sees a
// row; the seconds of the EXECUTE and its fetches.
class DriverAlone {
public:
    explicit DriverAlone(const QString& connection)
    {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_env);
        SQLSetEnvAttr(m_env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_env, &m_dbc);
        // The driver set up as the module's logon sets it.
        QString login = db::odbc::connectionStringWithLogin(db::odbc::connectionStringWithCursorMode(connection),
                                                            Settings::value(QStringLiteral("database/admin_user")),
                                                            Settings::value(QStringLiteral("database/admin_password")));
        const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, reinterpret_cast<SQLWCHAR*>(login.data()),
                                               SQLSMALLINT(login.size()), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
        db::odbc::wipe(login);
        if (!SQL_SUCCEEDED(rc))
            throw db::Error(QStringLiteral("the driver alone did not log on"));
        m_longTextHead = db::odbc::readsValuesInBlocks(m_dbc);
        m_utf8Text = db::odbc::convertsTextToCharacterSet(m_dbc) && db::odbc::characterSetIsUtf8();
    }
    ~DriverAlone()
    {
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_env);
    }

    void run(const QString& sql)
    {
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        QString text = sql;
        const SQLRETURN rc = SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()));
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
            throw db::Error(QStringLiteral("the driver alone failed on: %1").arg(sql.left(80)));
    }

    // Seconds of `execute` and the fetch of all its rows, which must be
    // `expectedRows`.
    double timed(const QString& execute, qint64 expectedRows)
    {
        QElapsedTimer timer;
        timer.start();
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt);
        QString text = execute;
        if (!SQL_SUCCEEDED(SQLExecDirectW(stmt, reinterpret_cast<SQLWCHAR*>(text.data()), SQLINTEGER(text.size()))))
            throw db::Error(QStringLiteral("the driver alone failed on the EXECUTE"));
        SQLSMALLINT count = 0;
        SQLNumResultCols(stmt, &count);
        std::vector<db::odbc::ColumnBinding> bindings;
        size_t rowBytes = 0;
        bool anyUnbound = false;
        for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
            SQLSMALLINT type = 0, scale = 0, nullable = 0, nameLength = 0;
            SQLULEN size = 0;
            SQLWCHAR name[128];
            SQLDescribeColW(stmt, i, name, 128, &nameLength, &type, &size, &scale, &nullable);
            bindings.push_back(db::odbc::columnBinding(db::odbc::fetchOfSqlType(type, size), size, m_longTextHead, m_utf8Text));
            rowBytes += size_t(bindings.back().width) + sizeof(SQLLEN);
            anyUnbound = anyUnbound || bindings.back().width == 0;
        }
        const SQLULEN blockRows = db::odbc::rowsPerBlock(rowBytes, anyUnbound);
        SQLULEN fetched = 0;
        SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(blockRows), 0);
        SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
        std::vector<std::vector<char>> data(bindings.size());
        std::vector<std::vector<SQLLEN>> indicators(bindings.size(), std::vector<SQLLEN>(blockRows));
        for (size_t i = 0; i < bindings.size(); ++i) {
            if (bindings[i].width == 0)
                continue; // the module reads it whole with SQLGetData; here it is left unread
            data[i].resize(size_t(bindings[i].width) * blockRows);
            SQLBindCol(stmt, SQLUSMALLINT(i + 1), bindings[i].cType, data[i].data(), bindings[i].width,
                       indicators[i].data());
        }
        qint64 rows = 0;
        SQLRETURN rc = SQL_SUCCESS;
        while (SQL_SUCCEEDED(rc = SQLFetch(stmt)))
            rows += qint64(fetched);
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
        const double seconds = bench::seconds(timer);
        if (rc != SQL_NO_DATA || rows != expectedRows)
            throw db::Error(QStringLiteral("the driver alone read %1 rows, the module %2").arg(rows).arg(expectedRows));
        return seconds;
    }

private:
    SQLHENV m_env = SQL_NULL_HENV;
    SQLHDBC m_dbc = SQL_NULL_HDBC;
    bool m_longTextHead = false;
    bool m_utf8Text = false;
};

} // namespace

int main(int argc, char* argv[])
{
    if (tavro::bench::printedUsage(argc, argv,
                                   "usage: bench_server_search [--connection STRING] [--scale N] [--runs N] [--list NAME]... [--show]\n  each list of the screen on a PostgreSQL server against psql running the same statement"))
        return 0;
    QCoreApplication app(argc, argv);
    host::registerPlantBackends();
    QString connection;
    int runs = 3;
    plantdb::PlantOptions plant;
    plant.scale = 12;
    plant.demoUser = kUser;
    QStringList only;
    bool show = false;
    QStringList args = app.arguments().mid(1);
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == u"--connection" && !args.isEmpty())
            connection = args.takeFirst();
        else if (option == u"--scale" && !args.isEmpty())
            plant.scale = qMax(1, args.takeFirst().toInt());
        else if (option == u"--runs" && !args.isEmpty())
            runs = qMax(1, args.takeFirst().toInt());
        else if (option == u"--list" && !args.isEmpty())
            only << args.takeFirst();
        else if (option == u"--show")
            show = true;
        else {
            std::fprintf(stderr, "usage: bench_server_search [--connection STRING] [--scale N] [--runs N] [--list NAME]... [--show]\n");
            return 2;
        }
    }
    for (const char* key : {"database/password", "database/role_password"}) {
        if (Settings::value(QString::fromLatin1(key)).isEmpty())
            qputenv(Settings::environmentName(QString::fromLatin1(key)).toLatin1().constData(), drawnPassword().toLatin1());
    }

    try {
        std::unique_ptr<ThrowawayServer> server;
        if (connection.isEmpty()) {
            server = std::make_unique<ThrowawayServer>();
            connection = server->connection();
        }
        ensureServerPlant(connection, plant);

        db::Database database;
        database.setDatabaseName(QStringLiteral("Data_Base"));
        host::openPlantDatabase(database, connection, kUser);
        host::prepareSession(database, kCompany);
        auto* odbc = database.session()->backendAs<db::odbc::OdbcConnection>();
        if (!odbc)
            throw db::Error(QStringLiteral("%1 is no ODBC connection").arg(connection));

        const plantdb::PlantPeriod period = plantdb::plantPeriod(plant);
        const std::vector<List> lists = {
            {"Q_EntradaAgrupado", sql::Q_EntradaAgrupado()}, {"Q_EntradaAnalitico", sql::Q_EntradaAnalitico()},
            {"Q_Producao", sql::Q_Producao()},               {"Q_Reprocesso", sql::Q_Reprocesso()},
            {"qryReimpressao", sql::qryReimpressao()},
        };
        std::printf("%s to %s, every company, all filters 0; wall-clock median of %d runs\n",
                    qPrintable(period.first.toString(QStringLiteral("dd/MM/yyyy"))),
                    qPrintable(period.last.toString(QStringLiteral("dd/MM/yyyy"))), runs);
        std::printf("  %-20s %3s %8s %11s %11s %11s %8s\n", "list", "fmt", "rows", "module (s)", "driver (s)", "psql (s)",
                    "ratio");
        DriverAlone driver(connection);
        std::vector<double> ratios;
        for (const char* formato : {"S", "A"}) {
            const db::ParamValues values = searchValues(period, QString::fromLatin1(formato));
            for (const List& list : lists) {
                if (!only.isEmpty() && !only.contains(QLatin1String(list.name)))
                    continue;
                db::SqlLines lines;
                lines.setLines(list.lines);
                const QString text = lines.text(); // as Query sends it
                const ServerStatements statements = serverStatements(odbc->driverStatement(text, values), values);
                const QByteArray script = psqlScript(statements);
                if (show)
                    std::printf("%s\n", script.constData());
                driver.run(QStringLiteral("DEALLOCATE ALL"));
                for (const QString& line : statements.setup)
                    driver.run(line);
                driver.run(statements.prepare);
                // The first of each translates, prepares and warms the cache.
                const qint64 rows = throughModule(text, values);
                throughPsql(script);
                driver.timed(statements.execute, rows);
                std::vector<double> module, alone, psql;
                for (int i = 0; i < runs; ++i) {
                    QElapsedTimer timer;
                    timer.start();
                    throughModule(text, values);
                    module.push_back(bench::seconds(timer));
                    alone.push_back(driver.timed(statements.execute, rows));
                    psql.push_back(throughPsql(script));
                }
                const double m = median(module);
                const double d = median(alone);
                const double p = median(psql);
                ratios.push_back(p > 0 ? m / p : 0);
                std::printf("  %-20s %3s %8lld %11.3f %11.3f %11.3f %8.2f%s\n", list.name, formato,
                            static_cast<long long>(rows), m, d, p, ratios.back(),
                            ratios.back() > 1.3 ? "  above 1.3" : "");
                std::fflush(stdout);
            }
        }
        if (!ratios.empty())
            std::printf("highest ratio %.2f (goal <= 1.3)\n", *std::max_element(ratios.begin(), ratios.end()));
    } catch (const db::Error& e) {
        std::fprintf(stderr, "bench_server_search: %s\n", qPrintable(e.message()));
        return 1;
    }
    return 0;
}
