// tavro-host: the stand-in for the suite's host program. It opens the plant
// database (the demo plant, created on first run), writes the session rows the
// module takes over, loads the module, hands it its session and opens the
// deboning production query screen.

#include "forms/U_Preview.h"
#include "host/common/CommandLineText.h"
#include "host/common/HostSession.h"
#include "host/common/ProgramStart.h"
#include "host/plantdb/PlantDb.h"
#include "host/plantdb/TavroPackages.h"
#include "platform/db/Database.h"
#include "platform/db/Session.h"
#include "platform/db/sqlite/EmbeddedConnection.h"
#include "platform/lang/QtTranslations.h"
#include "platform/report/PageArchive.h"
#include "platform/settings/Settings.h"
#include "platform/types/Errors.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include <dlfcn.h>

#include <cstdio>

using namespace tavro;
using tavro::host::UsageError;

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
    plantdb::writeNewDatabaseFile(path, user, [&](db::sqlite::EmbeddedConnection& connection) {
        plantdb::PlantOptions options = plantdb::demoPlantOptions(QDate::currentDate());
        options.demoUser = user;
        plantdb::createSamplePlant(connection, options);
        host::setSitePasswords(connection, user);
    });
}

// What the command line asks for; everything on it is checked before any
// window or database is touched.
struct HostOptions {
    QString database; // empty: the setting database/server, else the demo plant
    QString user;
    std::optional<int> language; // empty: the setting host/language
    std::optional<int> company;  // empty: the setting host/default_company
    double clockOffset = 0;
    bool modeless = false;
    int screens = 1;
    QString settingsFile;
    QString viewArchive;
};

QList<QCommandLineOption> optionList()
{
    return {
        {QStringLiteral("database"), QStringLiteral("Arquivo da planta (criado com a planta de demonstração quando não existe) ou cadeia de conexão ODBC de um servidor."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("user"), QStringLiteral("Usuário do banco de dados (configuração database/user; DEMO quando não há)."), QStringLiteral("NOME")},
        {QStringLiteral("language"), QStringLiteral("Número do idioma: 1 português, 2 espanhol, 3 inglês."), QStringLiteral("N")},
        {QStringLiteral("company"), QStringLiteral("Empresa da sessão."), QStringLiteral("N")},
        {QStringLiteral("clock-offset"), QStringLiteral("Horas somadas ao relógio do servidor de banco de dados."), QStringLiteral("HORAS")},
        {QStringLiteral("modeless"), QStringLiteral("Abre as telas sem bloquear as demais janelas.")},
        {QStringLiteral("screens"), QStringLiteral("Quantas telas abrir."), QStringLiteral("N")},
        {QStringLiteral("settings"), QStringLiteral("Arquivo de configurações lido no lugar dos habituais."), QStringLiteral("ARQUIVO")},
        {QStringLiteral("view-archive"), QStringLiteral("Mostra o arquivo de páginas (.raf) de um relatório na janela de visualização."), QStringLiteral("ARQUIVO")},
    };
}

QString usage()
{
    return host::commandLineHelp(QStringLiteral("tavro-host [opções]\n     tavro-host --view-archive ARQUIVO"),
                                 QStringLiteral("Hospedeiro do módulo de consulta de produção da desossa."), optionList());
}

int wholeNumber(const QCommandLineParser& parser, const QString& name, int minimum, int maximum)
{
    bool ok = false;
    const int value = parser.value(name).trimmed().toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw UsageError{QStringLiteral("--%1: número inválido: %2").arg(name, parser.value(name))};
    return value;
}

// `arguments` without the program name.
HostOptions parseOptions(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.addOptions(optionList());
    if (!parser.parse(QStringList{QStringLiteral("tavro-host")} + arguments))
        throw UsageError{host::commandLineError(parser)};
    if (!parser.positionalArguments().isEmpty())
        throw UsageError{QStringLiteral("argumento inesperado: %1").arg(parser.positionalArguments().first())};

    HostOptions o;
    auto file = [&](const char* name) {
        const QString key = QString::fromLatin1(name);
        if (parser.isSet(key) && parser.value(key).trimmed().isEmpty())
            throw UsageError{QStringLiteral("--%1: falta o nome do arquivo").arg(key)};
        return parser.value(key);
    };
    o.database = file("database");
    o.user = parser.value(QStringLiteral("user"));
    if (parser.isSet(QStringLiteral("language"))) {
        bool ok = false;
        const int language = parser.value(QStringLiteral("language")).trimmed().toInt(&ok);
        if (!ok || language < 1 || language > 3)
            throw UsageError{QStringLiteral("--language: use 1, 2 ou 3: %1").arg(parser.value(QStringLiteral("language")))};
        o.language = language;
    }
    if (parser.isSet(QStringLiteral("company")))
        o.company = wholeNumber(parser, QStringLiteral("company"), 1, std::numeric_limits<int>::max());
    if (parser.isSet(QStringLiteral("clock-offset"))) {
        bool ok = false;
        o.clockOffset = parser.value(QStringLiteral("clock-offset")).trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(o.clockOffset))
            throw UsageError{QStringLiteral("--clock-offset: número de horas inválido: %1")
                                 .arg(parser.value(QStringLiteral("clock-offset")))};
    }
    o.modeless = parser.isSet(QStringLiteral("modeless"));
    if (parser.isSet(QStringLiteral("screens")))
        o.screens = wholeNumber(parser, QStringLiteral("screens"), 1, 100);
    o.settingsFile = file("settings");
    // A settings file that is not there would leave the host on other settings unnoticed.
    if (!o.settingsFile.isEmpty() && !QFileInfo(o.settingsFile).isFile())
        throw UsageError{QStringLiteral("--settings: arquivo não encontrado: %1").arg(o.settingsFile)};
    o.viewArchive = file("view-archive");
    return o;
}

// Whether the windows go nowhere anybody sees (Qt's offscreen or minimal
// platform, as for a scheduler or a test).
bool showsNoWindows()
{
    const QString platform = QGuiApplication::platformName();
    return platform == u"offscreen" || platform == u"minimal";
}

// A page archive in the preview window; a damaged or foreign file is
// refused with the reader's message.
void viewArchive(const QString& fileName)
{
    report::PageModel pages = report::readArchive(fileName);
    TF_Preview preview;
    preview.Execute(std::move(pages));
}

int run(QApplication& app, const HostOptions& options)
{
    const QString path = options.database.isEmpty() ? defaultDatabasePath() : options.database;
    const QString user = host::sessionUser(options.user);
    const int language = host::sessionLanguage(options.language);
    const int company = host::sessionCompany(options.company);
    const double clockOffset = options.clockOffset;
    const bool modeless = options.modeless;
    const int screens = options.screens;

    if (!host::namesServer(path) && !QFileInfo::exists(path))
        createDemoPlant(path, user);
    say(QStringLiteral("banco de dados: %1 (usuário %2)").arg(host::shownDatabase(path), user));

    db::Database database;
    database.setDatabaseName(QStringLiteral("TavroHost"));
    host::openHostSession(database, path, user, company, language, clockOffset);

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
    HostOptions options;
    if (const auto status = host::readCommandLine(argc, argv, "tavro-host", usage(),
                                                  [&](const QStringList& arguments) { options = parseOptions(arguments); }))
        return *status;

    const std::unique_ptr<QApplication> app = host::startApplication(argc, argv, options.settingsFile);
    // The host's own messages and the archive viewer's dialogs in Portuguese.
    lang::installQtTranslations(lang::windowLocale());

    try {
        if (!options.viewArchive.isEmpty()) {
            viewArchive(options.viewArchive);
            return 0;
        }
        return run(*app, options);
    } catch (const db::Error& e) {
        say(e.message());
        // The user reads the suite's wording; the engine's own words stay
        // under the details, for support. Without a display nobody could
        // close the box: the message above and the status say it all.
        if (!showsNoWindows()) {
            QMessageBox box(QMessageBox::Critical, QStringLiteral("Tavro"),
                            plantdb::tavroErrorWording(e.message()), QMessageBox::Ok);
            box.setDetailedText(e.message());
            box.exec();
        }
    } catch (const std::exception& e) {
        say(QString::fromLocal8Bit(e.what()));
    }
    return 1;
}
