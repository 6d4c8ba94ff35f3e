#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace tavro::db {
class Database;
}
namespace tavro::lang {
class LangDispatcher;
class Localizer;
} // namespace tavro::lang

// The module's shared services: the connection Data_Base, the language
// dispatcher and the translation file of the grid and editor widgets.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* parent = nullptr);
    ~TDataModule_Library() override;

    // Languages 1 Portuguese, 2 Spanish, 3 English; 1 is active at first.
    tavro::lang::LangDispatcher* siLangDispatcher_Main = nullptr;
    // Named Data_Base; closed until a query needs it or the host hands its session over.
    tavro::db::Database* Database1 = nullptr;
    // Inactive unless the translation file sits beside the host program.
    tavro::lang::Localizer* cxLocalizer = nullptr;

    // Switches the company of the database session.
    void SetEmpresa(double codigo_empresa);

    // Creation handler: loads "traducaodevexpress.ini" from the program
    // directory when it exists. A file that cannot be read or parsed is
    // reported through the application's exception handling; the module
    // goes on without translations.
    void DataModuleCreate();
    // Runs each time Database1 opens from its own parameter list.
    void Database1AfterConnect(tavro::db::Database& database);

    // The design-time parameter list: the site's server, user and password
    // come from the settings.
    static QStringList designTimeParams();

    // Where the translation file is looked for; the host program's folder
    // unless set.
    void setProgramDirectory(const QString& directory) { m_programDirectory = directory; }
    QString localizerFilePath() const;

private:
    QString m_programDirectory;
};
