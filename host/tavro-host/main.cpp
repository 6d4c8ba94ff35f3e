// tavro-host: the stand-in for the suite's host program. It opens the plant
// database (the demo plant, created on first run), writes the session rows the
// module takes over, loads the module, hands it its session and opens the
// deboning production query screen.

#include "forms/U_Preview.h"
#include "host/common/HostSession.h"
#include "host/plantdb/PlantDb.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/report/PageArchive.h"
#include "platform/settings/Settings.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>

#include <dlfcn.h>

#include <cstdio>

using namespace tavro;

namespace {

using DBSyncFn = void (*)(void*, void*, void*);
using OpenScreenFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

const char* kModuleFile = "libK31904_TM22750.so";

void say(const QString& text)
{
    std::fprintf(stderr, "tavro-host: %s\n", qPrintable(text));
}

QString defaultDatabasePath()
{
    const QString configured = Settings::value(QStringLiteral("database/server"));
    if (!configured.isEmpty())
        return configured;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (dir.isEmpty())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("tavro-demo.db"));
}

// The demo plant, built on first run with the site's passwords.
void createDemoPlant(const QString& path, const QString& user)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    say(QStringLiteral("criando a planta de demonstração em %1").arg(path));
    try {
        auto connection = db::sqlite::EmbeddedConnection::open({path, user, true, false});
        plantdb::PlantOptions options;
        options.demoUser = user;
        plantdb::createSamplePlant(*connection, options);
        plantdb::setPasswords(*connection, user,
                              {Settings::value(QStringLiteral("database/password")),
                               Settings::value(QStringLiteral("database/supervisor_password")),
                               Settings::value(QStringLiteral("database/role_password"))});
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

// A page archive in the preview window; a damaged or foreign file is
// refused with the reader's message.
void viewArchive(const QString& fileName)
{
    report::PageModel pages = report::readArchive(fileName);
    TF_Preview preview;
    preview.Execute(std::move(pages));
}

int run(QApplication& app, const QCommandLineParser& options)
{
    const QString path = options.isSet(QStringLiteral("database")) ? options.value(QStringLiteral("database"))
                                                                    : defaultDatabasePath();
    const QString user = host::sessionUser(options.value(QStringLiteral("user")));
    auto option = [&](const char* name, const QString& fallback) {
        const QString key = QString::fromLatin1(name);
        return options.isSet(key) ? options.value(key) : fallback;
    };
    const int language = option("language", Settings::value(QStringLiteral("host/language"), QStringLiteral("1"))).toInt();
    const int company = option("company", Settings::value(QStringLiteral("host/default_company"), QStringLiteral("1"))).toInt();
    const double clockOffset = option("clock-offset", QStringLiteral("0")).toDouble();
    const bool modeless = options.isSet(QStringLiteral("modeless"));
    const int screens = std::max(1, option("screens", QStringLiteral("1")).toInt());

    if (!QFileInfo::exists(path))
        createDemoPlant(path, user);
    say(QStringLiteral("banco de dados: %1 (usuário %2)").arg(path, user));

    db::Database database;
    database.setDatabaseName(QStringLiteral("TavroHost"));
    host::openPlantDatabase(database, path, user);
    host::prepareSession(database, company, clockOffset);
    host::writeSessionRows(database, path, user, company, language);

    const QString modulePath = QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kModuleFile));
    void* module = dlopen(QFile::encodeName(modulePath).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module)
        throw db::Error(QStringLiteral("Não foi possível carregar o módulo %1: %2").arg(modulePath, QString::fromLocal8Bit(dlerror())));
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(module, "DBSync"));
    auto openScreen = reinterpret_cast<OpenScreenFn>(dlsym(module, "Ex_F_ConsultaEntradaProducaoDesossa"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(module, "LibExit"));
    if (!dbSync || !openScreen || !libExit) {
        dlclose(module);
        throw db::Error(QStringLiteral("O módulo %1 não exporta os pontos de entrada esperados").arg(modulePath));
    }

    int status = 0;
    try {
        dbSync(nullptr, database.session(), nullptr);
        for (int i = 0; i < screens; ++i)
            openScreen(nullptr, modeless ? 0 : 1);
        if (modeless) {
            // The module's screens only hide when closed: the host ends once
            // none of its windows is visible any more.
            QTimer watch;
            QObject::connect(&watch, &QTimer::timeout, &app, [&app] {
                const QWidgetList windows = QApplication::topLevelWidgets();
                const bool anyVisible = std::any_of(windows.begin(), windows.end(),
                                                    [](const QWidget* w) { return w->isVisible(); });
                if (!anyVisible)
                    app.quit();
            });
            watch.start(250);
            status = app.exec();
        }
    } catch (...) {
        libExit();
        dlclose(module);
        throw;
    }
    libExit();
    dlclose(module);
    database.close();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tavro"));
    QApplication::setOrganizationName(QStringLiteral("tavro"));

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Host of the deboning production query module"));
    options.addHelpOption();
    options.addOptions({
        {QStringLiteral("database"), QStringLiteral("Plant database file (created with the demo plant when missing)."), QStringLiteral("FILE")},
        {QStringLiteral("user"), QStringLiteral("Database user (setting database/user, DEMO by default)."), QStringLiteral("NAME")},
        {QStringLiteral("language"), QStringLiteral("Language number: 1 Portuguese, 2 Spanish, 3 English."), QStringLiteral("N")},
        {QStringLiteral("company"), QStringLiteral("Company set for the session."), QStringLiteral("N")},
        {QStringLiteral("clock-offset"), QStringLiteral("Hours added to the database server's clock."), QStringLiteral("HOURS")},
        {QStringLiteral("modeless"), QStringLiteral("Open the screens modelessly.")},
        {QStringLiteral("screens"), QStringLiteral("How many screens to open."), QStringLiteral("N")},
        {QStringLiteral("settings"), QStringLiteral("Settings file to read instead of the usual ones."), QStringLiteral("FILE")},
        {QStringLiteral("view-archive"), QStringLiteral("Show a report's page archive (.raf) in the preview window."), QStringLiteral("FILE")},
    });
    options.process(app);
    if (options.isSet(QStringLiteral("settings")))
        Settings::setFiles({options.value(QStringLiteral("settings"))});

    try {
        if (options.isSet(QStringLiteral("view-archive"))) {
            viewArchive(options.value(QStringLiteral("view-archive")));
            return 0;
        }
        return run(app, options);
    } catch (const db::Error& e) {
        say(e.message());
        QMessageBox::critical(nullptr, QStringLiteral("Tavro"), e.message());
    } catch (const std::exception& e) {
        say(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
