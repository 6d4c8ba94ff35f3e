/*
 * Sets up the shared database connection, language dispatcher and widget localizer, and prepares
 * each database session as it opens. The constructor only configures these objects; translations
 * are loaded in the separate DataModuleCreate step, so a program directory must be set before that
 * call. On connect, the handler sends the role statement, the NLS setup and the company in that
 * order. SetEmpresa later repeats just the company step, finding the connection by name.
 */
#include "data/U_Datamodule_Library.h"

#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/lang/LangDispatcher.h"
#include "platform/lang/Localizer.h"
#include "platform/settings/Settings.h"
#include "platform/types/FormatSettings.h"
#include "platform/types/SqlText.h"
#include "platform/ui/EventGuard.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using tavro::Settings;
using tavro::db::Database;
using tavro::db::Query;

TDataModule_Library::TDataModule_Library(QObject* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    siLangDispatcher_Main = new tavro::lang::LangDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->setLanguageNames(
        {QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")});
    siLangDispatcher_Main->setActiveLanguage(1);

    Database1 = new Database(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    // Queries find the connection by this name: SetEmpresa and the shared SQL functions use the
    // same literal, so change them together.
    Database1->setDatabaseName(QStringLiteral("Data_Base"));
    Database1->setDriverName(QStringLiteral("ORACLE"));
    // Server, user and password are read from the settings here, so the settings must be available
    // before the module is constructed.
    Database1->setParams(designTimeParams());
    Database1->setAfterConnect([this](Database& database) { Database1AfterConnect(database); });

    cxLocalizer = new tavro::lang::Localizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));
}

// Database1 is deleted here because QObject would delete its children only after this class's own
// members are gone, and the connection's callback holds a pointer to the module.
TDataModule_Library::~TDataModule_Library()
{
    // Closing lets an adopted host session go without closing it.
    delete Database1;
    Database1 = nullptr;
}

QStringList TDataModule_Library::designTimeParams()
{
    // Each entry is NAME=value. DEFAULT COMPANY is read back by Database1AfterConnect, so its
    // spelling must match there.
    return {
        QStringLiteral("SERVER NAME=") + Settings::value(QStringLiteral("database/server")),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + Settings::value(QStringLiteral("database/user"), QStringLiteral("tavro$admin")),
        QStringLiteral("PASSWORD=") + Settings::value(QStringLiteral("database/password")),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString TDataModule_Library::localizerFilePath() const
{
    QString dir = m_programDirectory;
    // applicationDirPath needs an application object. Without one and with no directory set, the
    // path is relative to the current directory.
    if (dir.isEmpty() && QCoreApplication::instance())
        dir = QCoreApplication::applicationDirPath();
    return QDir(dir).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    try {
        const QString path = localizerFilePath();
        // A missing file is a normal case: return before the localizer is touched.
        if (!QFileInfo::exists(path))
            return;
        cxLocalizer->load(path);
        cxLocalizer->setLanguageIndex(1);
        cxLocalizer->activate();
    } catch (const std::exception& e) {
        tavro::ui::handleException(this, e);
    }
}

void TDataModule_Library::Database1AfterConnect(Database& database)
{
    Query q(database.databaseName());
    // The role password is a site setting.
    q.sql().add(tavro::db::setRoleStatement(u"TAVRO_USER", Settings::value(QStringLiteral("database/role_password"))));
    q.execSQL();

    // The query object is reused, and add appends, so the previous statement must be cleared
    // first.
    q.sql().clear();
    q.sql().add(QStringLiteral("BEGIN TAVRO.SET_NLS_PARAMETERS; END;"));
    q.execSQL();

    double empresa = 1;
    const QString defaultCompany = database.paramValue(QStringLiteral("DEFAULT COMPANY"));
    // A missing or non-numeric parameter falls back to company 1, whatever the failed parse left
    // in the variable.
    if (!tavro::db::FormatSettings::global().tryStrToFloat(defaultCompany, empresa))
        empresa = 1;
    q.sql().clear();
    q.sql().add(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    q.execSQL();
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    // DEFAULT COMPANY is not updated here, so a later reconnect starts again from that parameter.
    Query q(QStringLiteral("Data_Base"));
    q.sql().add(QStringLiteral("BEGIN TAVRO.PKG_TAVRO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    q.execSQL();
}
