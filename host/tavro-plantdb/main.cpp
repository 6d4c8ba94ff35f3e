// tavro-plantdb: writes a new plant database, an embedded file or the plant
// on a PostgreSQL server.
//
//   tavro-plantdb create FILE|CONNECTION [--scale N] [--months N] [--seed S] [--start DD/MM/YYYY]
//                             [--demo-user NAME] [--force]
//   tavro-plantdb schema FILE|CONNECTION [--force]
//   tavro-plantdb fixture FILE|CONNECTION [--force]
//   tavro-plantdb users FILE|CONNECTION [--demo-user NAME]
//
// CONNECTION is an ODBC connection string ("DRIVER={PostgreSQL Unicode};
// SERVER=...;PORT=...;DATABASE=..."): the plant goes into the database it
// names, whose schemas, routines and roles are created as the server's
// administrator (settings database/admin_user and database/admin_password).
// --force there drops the plant's schemas first.
//
// "create" writes the schema and the sample plant, "schema" the schema with
// no rows, "fixture" the schema and the small fixed fixture. Each prints one
// line per table, "SCHEMA.TABLE rows", on standard output. "users" gives an
// existing file the site's users and role (passwords from the settings), so
// that the host and the batch program may log on to it. The demo user is
// the setting database/user (DEMO when unset) unless --demo-user names one.

#include "host/common/HostSession.h"
#include "host/common/ProgressLine.h"
#include "host/plantdb/PlantDb.h"
#include "host/plantdb/ServerPlant.h"

#include "platform/db/odbc/OdbcConnection.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/settings/Settings.h"
#include "platform/types/Errors.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTextStream>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>

#include <pthread.h>

using namespace tavro;

namespace {

constexpr int kInterruptedStatus = 128 + SIGINT;

// Ctrl-C while a plant is written on the server: the sessions' statements
// are cancelled (again and again, until the run has stopped: one may start
// just after a cancel), the stages stop, and the run ends saying what the
// database holds. A second Ctrl-C ends the program at once. SIGINT is
// blocked in every thread and taken by a watcher of its own, so that the
// cancel runs outside a signal handler.
class ServerInterrupt {
public:
    ServerInterrupt()
    {
        sigemptyset(&m_signals);
        sigaddset(&m_signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &m_signals, nullptr);
        m_watcher = std::thread([this] { watch(); });
    }
    ~ServerInterrupt()
    {
        m_done = true;
        m_watcher.join();
    }
    ServerInterrupt(const ServerInterrupt&) = delete;
    ServerInterrupt& operator=(const ServerInterrupt&) = delete;

    bool interrupted() const { return m_interrupted; }
    // Throws once Ctrl-C came: for the points between statements.
    void check() const
    {
        if (m_interrupted)
            throw db::Error(QStringLiteral("ORA-01013: user requested cancel of current operation"));
    }
    void atWork(db::odbc::OdbcConnection& session, bool atWork)
    {
        std::lock_guard lock(m_lock);
        if (atWork)
            m_sessions.insert(&session);
        else
            m_sessions.erase(&session);
    }
    // Ends the cancelling, before the run looks at what it left.
    void stopCancelling()
    {
        std::lock_guard lock(m_lock);
        m_sessions.clear();
    }

private:
    void watch()
    {
        while (!m_done) {
            const timespec wait{0, 100 * 1000 * 1000};
            if (sigtimedwait(&m_signals, nullptr, &wait) == SIGINT) {
                if (m_interrupted)
                    std::_Exit(kInterruptedStatus);
                m_interrupted = true;
            }
            if (m_interrupted) {
                std::lock_guard lock(m_lock);
                for (db::odbc::OdbcConnection* session : m_sessions)
                    session->cancel();
            }
        }
    }

    sigset_t m_signals;
    std::atomic<bool> m_interrupted{false};
    std::atomic<bool> m_done{false};
    std::mutex m_lock;
    std::set<db::odbc::OdbcConnection*> m_sessions;
    std::thread m_watcher;
};

// What a run that stopped half way left on the server, said on standard
// error after why it stopped.
void sayWhatWasLeft(db::odbc::OdbcConnection& admin, const QString& shown, const QString& why)
{
    QString left;
    try {
        switch (plantdb::serverPlantState(admin)) {
        case plantdb::ServerPlantState::Complete:
            left = QStringLiteral("a planta em %1 está inteira e os programas a aceitam.").arg(shown);
            break;
        case plantdb::ServerPlantState::Incomplete:
            left = QStringLiteral("a planta em %1 ficou incompleta e os programas a recusam; crie-a de novo com: "
                                  "tavro-plantdb create \"%1\" --force")
                       .arg(shown);
            break;
        case plantdb::ServerPlantState::Absent:
            left = QStringLiteral("o banco %1 ficou sem a planta; crie-a com: tavro-plantdb create \"%1\" --force")
                       .arg(shown);
            break;
        }
    } catch (const db::Error& e) {
        left = QStringLiteral("não foi possível ver o que ficou em %1 (%2); os programas recusam uma planta "
                              "incompleta.")
                   .arg(shown, e.message());
    }
    std::fprintf(stderr, "tavro-plantdb: %s: %s\n", qPrintable(why), qPrintable(left));
}

const char kUsage[] =
    "uso: tavro-plantdb create ARQUIVO|CONEXÃO [--scale N] [--months N] [--seed S] [--start DD/MM/AAAA]\n"
    "                          [--demo-user NOME] [--force]\n"
    "     tavro-plantdb schema ARQUIVO|CONEXÃO [--force]\n"
    "     tavro-plantdb fixture ARQUIVO|CONEXÃO [--force]\n"
    "     tavro-plantdb users ARQUIVO|CONEXÃO [--demo-user NOME]\n"
    "\n"
    "create grava uma planta nova com os dados de exemplo (--scale 1: um mês de uma planta; 12: um ano de uma\n"
    "planta movimentada; --months dá o período à parte do movimento: --scale 12 --months 24 são dois anos da\n"
    "planta movimentada; a mesma --seed dá as mesmas linhas); schema, o esquema sem linhas; fixture, o esquema com\n"
    "o pequeno conjunto fixo dos testes; users dá a um arquivo existente os usuários e o papel, com as senhas das\n"
    "configurações. CONEXÃO é uma cadeia de conexão ODBC de um servidor PostgreSQL. --force substitui o que existe.\n";

int usage(const QString& problem)
{
    std::fprintf(stderr, "tavro-plantdb: %s\n", qPrintable(problem));
    std::fputs(kUsage, stderr);
    return 2;
}

// The plant on the server a connection string names, as its administrator.
int onServer(const QString& command, const QString& connection, const plantdb::PlantOptions& options, bool force)
{
    const QString shown = host::shownDatabase(connection);
    ServerInterrupt interrupt;
    std::unique_ptr<db::odbc::OdbcConnection> admin;
    try {
        const QString adminUser = Settings::value(QStringLiteral("database/admin_user"));
        if (adminUser.isEmpty()) {
            std::fprintf(stderr, "tavro-plantdb: configure o administrador do servidor (database/admin_user, "
                                 "TAVRO_DATABASE_ADMIN_USER) para criar uma planta em %s\n",
                         qPrintable(shown));
            return 1;
        }
        db::odbc::OdbcConnection::Options logon;
        logon.connection = connection;
        logon.user = adminUser;
        logon.password = Settings::value(QStringLiteral("database/admin_password"));
        if (logon.password.isEmpty()) {
            std::fprintf(stderr, "tavro-plantdb: ORA-01005: null password given; logon denied (defina a senha de "
                                 "%s em database/admin_password ou TAVRO_DATABASE_ADMIN_PASSWORD)\n",
                         qPrintable(adminUser));
            return 1;
        }
        admin = db::odbc::OdbcConnection::open(logon);
        // The password stays in memory only while the plant is written, for
        // the second session that loads rows beside the first.
        struct Wipe {
            QString& text;
            ~Wipe() { db::odbc::wipe(text); }
        } wipe{logon.password};
        if (command == u"users") {
            plantdb::setServerRoles(*admin, options.demoUser, host::sitePasswords());
            std::fprintf(stderr, "tavro-plantdb: usuários de %s gravados\n", qPrintable(shown));
            return 0;
        }
        plantdb::ServerPlantOptions server;
        server.rows = command == u"create"    ? plantdb::ServerRows::SamplePlant
            : command == u"fixture"            ? plantdb::ServerRows::SmallFixture
                                               : plantdb::ServerRows::None;
        server.plant = options;
        server.plant.dayProgress = [&interrupt](const plantdb::PlantProgress&) { interrupt.check(); };
        server.sessionAtWork = [&interrupt](db::odbc::OdbcConnection& session, bool atWork) {
            interrupt.atWork(session, atWork);
        };
        // The schema alone has users too: on a server they are roles of the
        // database, not rows of the plant.
        server.passwords = host::sitePasswords();
        server.replace = force;
        server.openSession = [&logon] { return db::odbc::OdbcConnection::open(logon); };
        host::ProgressLine line;
        server.stage = [&line, &interrupt](const QString& stage) {
            interrupt.check();
            if (line.isEnabled())
                line.show(QStringLiteral("tavro-plantdb: ") + stage, false);
        };
        const plantdb::ServerPlantTimes times = plantdb::createServerPlant(*admin, server);
        if (interrupt.interrupted())
            throw db::Error(QStringLiteral("interrompido"));
        line.show(QStringLiteral("tavro-plantdb: planta gravada"), true);
        QTextStream out(stdout);
        for (const plantdb::TableCount& count : plantdb::countRows(*admin))
            out << count.table << ' ' << count.rows << '\n';
        out.flush();
        std::fflush(stdout);
        if (command == u"create")
            std::fprintf(stderr,
                         "tavro-plantdb: %s gravado em %.1f s (geração %.1f s, transferência %.1f s, "
                         "chaves, índices e estatísticas %.1f s)\n",
                         qPrintable(shown), times.total, times.generation, times.load, times.keys);
        else
            std::fprintf(stderr, "tavro-plantdb: %s gravado em %.1f s\n", qPrintable(shown), times.total);
        return 0;
    } catch (const db::Error& e) {
        if (!interrupt.interrupted())
            std::fprintf(stderr, "tavro-plantdb: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        if (!interrupt.interrupted())
            std::fprintf(stderr, "tavro-plantdb: %s\n", e.what());
    }
    interrupt.stopCancelling();
    const QString why = interrupt.interrupted() ? QStringLiteral("interrompido (Ctrl-C)") : QStringLiteral("parou");
    if (admin && command != u"users")
        sayWhatWasLeft(*admin, shown, why);
    else if (interrupt.interrupted())
        std::fprintf(stderr, "tavro-plantdb: %s antes de chegar a %s.\n", qPrintable(why), qPrintable(shown));
    return interrupt.interrupted() ? kInterruptedStatus : 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    host::registerPlantBackends();
    QStringList args = app.arguments().mid(1);
    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (args.isEmpty())
        return usage(QStringLiteral("nenhum comando dado"));
    const QString command = args.takeFirst();
    if (command != u"create" && command != u"schema" && command != u"fixture" && command != u"users")
        return usage(QStringLiteral("comando desconhecido: %1").arg(command));
    // An empty name would be SQLite's private temporary database, gone when
    // the tool ends: a plant "written" nowhere.
    if (args.isEmpty() || args.first().startsWith(QLatin1Char('-')) || args.first().trimmed().isEmpty())
        return usage(QStringLiteral("%1 precisa do ARQUIVO do banco de dados").arg(command));
    const QString path = args.takeFirst();

    plantdb::PlantOptions options;
    // The plant's demo user is the user the host and the tools log on as.
    options.demoUser = host::sessionUser();
    bool force = false;
    while (!args.isEmpty()) {
        const QString option = args.takeFirst();
        if (option == u"--force" && command != u"users") {
            force = true;
            continue;
        }
        const bool takesValue = option == u"--scale" || option == u"--months" || option == u"--seed"
            || option == u"--start" || option == u"--demo-user";
        if (!option.startsWith(QLatin1Char('-')))
            return usage(QStringLiteral("argumento inesperado: %1").arg(option));
        if (!takesValue || (command != u"create" && !(command == u"users" && option == u"--demo-user")))
            return usage(QStringLiteral("opção desconhecida: %1").arg(option));
        if (args.isEmpty())
            return usage(QStringLiteral("falta o valor de %1").arg(option));
        const QString value = args.takeFirst();
        bool ok = true;
        if (option == u"--scale") {
            options.scale = value.toInt(&ok);
            ok = ok && options.scale >= 1;
        } else if (option == u"--months") {
            options.months = value.toInt(&ok);
            ok = ok && options.months >= 1;
        } else if (option == u"--seed") {
            options.seed = value.toULongLong(&ok);
        } else if (option == u"--start") {
            options.start = QDate::fromString(value, QStringLiteral("dd/MM/yyyy"));
            ok = options.start.isValid();
        } else {
            options.demoUser = value.trimmed().toUpper();
            ok = !options.demoUser.isEmpty();
        }
        if (!ok)
            return usage(QStringLiteral("valor inválido para %1: %2").arg(option, value));
    }

    if (host::namesServer(path))
        return onServer(command, path, options, force);

    if (command == u"users") {
        try {
            auto connection = db::sqlite::EmbeddedConnection::open({path, options.demoUser, false, false});
            host::setSitePasswords(*connection, options.demoUser);
            std::fprintf(stderr, "tavro-plantdb: usuários de %s gravados\n", qPrintable(path));
            return 0;
        } catch (const db::Error& e) {
            std::fprintf(stderr, "tavro-plantdb: %s\n", qPrintable(e.message()));
            return 1;
        }
    }

    if (QFileInfo::exists(path)) {
        if (!force) {
            std::fprintf(stderr, "tavro-plantdb: %s já existe (use --force para substituí-lo)\n", qPrintable(path));
            return 1;
        }
        plantdb::removeDatabaseFiles(path);
    }

    QElapsedTimer timer;
    timer.start();
    try {
        QList<plantdb::TableCount> counts;
        // A half-written database is of no use to anyone: a failure removes it.
        plantdb::writeNewDatabaseFile(path, options.demoUser, [&](db::sqlite::EmbeddedConnection& connection) {
            if (command == u"create") {
                // On a terminal only: one line, rewritten as the days go by.
                host::ProgressLine line;
                if (line.isEnabled()) {
                    options.dayProgress = [&line](const plantdb::PlantProgress& p) {
                        line.show(QStringLiteral("tavro-plantdb: %1% (%2), %3 linhas gravadas; %4: %5")
                                      .arg(p.percent)
                                      .arg(p.month, host::ProgressLine::count(p.rowsWritten), p.table,
                                           host::ProgressLine::count(p.tableRows))
                                      + (p.percent == 100 ? QStringLiteral("; criando índices…") : QString()),
                                  p.percent == 100);
                    };
                }
                plantdb::createSamplePlant(connection, options);
                line.show(QStringLiteral("tavro-plantdb: 100%, dados, índices e estatísticas gravados"), true);
            } else {
                plantdb::createSchema(connection);
                if (command == u"fixture")
                    plantdb::buildSmallFixture(connection);
            }
            if (command != u"schema")
                host::setSitePasswords(connection, options.demoUser);
            counts = plantdb::countRows(connection);
        });
        QTextStream out(stdout);
        for (const plantdb::TableCount& count : counts)
            out << count.table << ' ' << count.rows << '\n';
        out.flush();
        std::fflush(stdout);
        std::fprintf(stderr, "tavro-plantdb: %s gravado em %.1f s\n", qPrintable(path), timer.elapsed() / 1000.0);
        return 0;
    } catch (const db::Error& e) {
        std::fprintf(stderr, "tavro-plantdb: %s\n", qPrintable(e.message()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tavro-plantdb: %s\n", e.what());
    }
    return 1;
}
