#include "module/Lifecycle.h"

#include "app/ModuleApplication.h"
#include "app/ModuleReferences.h"
#include "data/U_Datamodule_Library.h"
#include "data/U_SharedSql.h"
#include "dialogs/C_PesquisaGlobal.h"
#include "dialogs/C_PesquisaGlobal2.h"
#include "dialogs/C_PesquisaGlobal5.h"
#include "dialogs/C_PesquisaGlobal5Report.h"
#include "forms/U_Erro.h"
#include "forms/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/db/Database.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/QtTranslations.h"
#include "platform/types/Errors.h"
#include "platform/types/FormatSettings.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ProgressBox.h"
#include "screens/U_ConsultaEntradaProducaoDesossa.h"

#include <QApplication>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>

using tavro::db::DateTime;

namespace tavro::module {

namespace {

// The module's short date format, whatever the language.
const QString kShortDateFormat = QStringLiteral("dd/mm/yyyy");

// Numbers and dates are read and written as the session's language writes
// them (1 Portuguese, 2 Spanish, 3 English), whatever the computer's locale:
// a planner in Brazil reads "12.105,940" even on a machine set to C.
void applyLanguageFormats(int language)
{
    static const QLocale kLocales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil),
                                       QLocale(QLocale::Spanish, QLocale::Spain),
                                       QLocale(QLocale::English, QLocale::UnitedStates)};
    const QLocale& locale = language >= 1 && language <= 3 ? kLocales[language - 1] : kLocales[0];
    tavro::db::FormatSettings& settings = tavro::db::FormatSettings::global();
    settings = tavro::db::FormatSettings::fromLocale(locale);
    settings.shortDateFormat = kShortDateFormat;
    settings.dateSeparator = QLatin1Char('/');
}

// QApplication keeps references to these for its whole life.
int g_argc = 1;
char g_arg0[] = "K31904_TM22750";
char* g_argv[] = {g_arg0, nullptr};

QApplication* g_ownApplication = nullptr;
ModuleApplication* g_application = nullptr;

ModuleApplication& application()
{
    if (!g_application)
        throw tavro::db::Error(QStringLiteral("O módulo K31904_TM22750 não está carregado."));
    return *g_application;
}

TDataModule_Library& dataModule()
{
    if (!DataModule_Library)
        throw tavro::db::Error(QStringLiteral("O módulo K31904_TM22750 já foi finalizado."));
    return *DataModule_Library;
}

// Clears the reference first, so that nothing reaches an object on its way out.
template <class T>
void release(T*& reference)
{
    T* object = reference;
    reference = nullptr;
    delete object;
}

// Lines of a parameter text, as a string list takes a text.
QStringList textLines(const QString& text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

void startUp()
{
    if (g_application)
        return;
    if (!QCoreApplication::instance())
        g_ownApplication = new QApplication(g_argc, g_argv);
    else if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw tavro::db::Error(QStringLiteral("O módulo K31904_TM22750 precisa de uma aplicação com janelas."));

    g_application = new ModuleApplication();
    // Qt's own dialogs (printing, files, standard buttons) in Portuguese.
    tavro::lang::installQtTranslations(tavro::lang::windowLocale());
    // Until DBSync installs Translate, failures of the windows' handlers are
    // shown in the platform's message box.
    tavro::ui::setExceptionHandler({});
    // Long searches and reports keep the windows alive and can be cancelled.
    tavro::ui::enableProgressBoxes(true);
    g_application->createForm(F_PesquisaGlobal);
    g_application->createForm(F_PesquisaGlobal2);
    g_application->createForm(F_PesquisaGlobal5);
    g_application->createForm(F_PesquisaGlobal5Report);
    g_application->createForm(F_Erro);
    // The accounting road lists the recorded inconsistencies in their window.
    TF_Erro::setInconsistencyWindowFactory([] { return new TF_ProcessarContabilizacaoInconsistencia; });
    g_application->createForm(DataModule_Library);

    tavro::db::FormatSettings::global().shortDateFormat = kShortDateFormat;
}

bool isStarted()
{
    return g_application != nullptr;
}

void shutDown()
{
    ModuleApplication* app = g_application;
    g_application = nullptr;
    tavro::ui::setExceptionHandler({});
    tavro::ui::enableProgressBoxes(false);
    F_PesquisaGlobal = nullptr;
    F_PesquisaGlobal2 = nullptr;
    F_PesquisaGlobal5 = nullptr;
    F_PesquisaGlobal5Report = nullptr;
    F_Erro = nullptr;
    DataModule_Library = nullptr;
    F_ConsultaEntradaProducaoDesossa = nullptr;
    // With the host's QApplication already gone (process exit), windows can
    // no longer be destroyed safely; the process ends anyway.
    if (app && QCoreApplication::instance())
        delete app;
    if (g_ownApplication && g_ownApplication == QCoreApplication::instance())
        delete g_ownApplication;
    g_ownApplication = nullptr;
}

void dbSync(void* /*reserved1*/, tavro::db::Session* handle, void* /*reserved3*/)
{
    ModuleApplication& app = application();
    app.ensureHandle();
    // The event guard drops a silent abort before it gets here.
    tavro::ui::setExceptionHandler([](QObject* sender, const std::exception& error) {
        if (F_Erro)
            F_Erro->Translate(sender, error);
        else
            tavro::ui::showExceptionMessage(error);
    });

    tavro::db::Database& database = *dataModule().Database1;
    database.closeDatasets();
    database.close();
    database.adoptHandle(handle);
    const QString params = GetParametrosSessao();
    database.releaseHandle();
    database.setParams(textLines(params));
    database.adoptHandle(handle);

    int language = 1;
    try {
        language = static_cast<int>(tavro::db::FormatSettings::global().strToInt(
            database.paramValue(QStringLiteral("LANGUAGE"))));
    } catch (const tavro::db::ConversionError&) {
        language = 1;
    }
    dataModule().siLangDispatcher_Main->setActiveLanguage(language);
    applyLanguageFormats(language);
}

bool serverClockDiffers(DateTime server, DateTime local)
{
    const double s = server.days();
    const double l = local.days();
    return s - kMaxClockDifferenceDays > l || s + kMaxClockDifferenceDays < l;
}

void openScreen(void* /*reserved*/, unsigned char modal)
{
    ModuleApplication& app = application();
    TF_ConsultaEntradaProducaoDesossa* screen = app.createForm(F_ConsultaEntradaProducaoDesossa);
    if (!modal) {
        screen->show();
        return;
    }

    // The modal screen lives for this call only, whatever happens in it.
    struct Disposal {
        TF_ConsultaEntradaProducaoDesossa* screen;
        ~Disposal()
        {
            if (F_ConsultaEntradaProducaoDesossa == screen)
                F_ConsultaEntradaProducaoDesossa = nullptr;
            delete screen;
        }
    } disposal{screen};

    const DateTime server = GetDataServidor();
    const DateTime local = DateTime::currentDateTime();
    if (serverClockDiffers(server, local)) {
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Aviso"),
                        QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
                        QMessageBox::Ok);
        box.exec();
        return;
    }
    screen->exec();
}

void libExit()
{
    if (!g_application)
        return;
    release(F_PesquisaGlobal);
    release(F_PesquisaGlobal2);
    release(F_PesquisaGlobal5);
    release(F_PesquisaGlobal5Report);
    release(F_Erro);
    release(DataModule_Library);
}

} // namespace tavro::module
