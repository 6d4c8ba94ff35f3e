#include "platform/lang/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace tavro::lang {

namespace {

// Marks the application as served, so that a host and a module that both
// ask install one set.
const char* const kInstalledProperty = "tavroQtTranslations";

} // namespace

bool installQtTranslations(const QLocale& locale)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return false;
    const QString name = locale.name();
    if (app->property(kInstalledProperty).toString() == name)
        return true;
    // The translator belongs to QtCore's application object, so that it
    // outlives a module that installed it and is unloaded.
    auto* translator = new QTranslator(app);
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    app->setProperty(kInstalledProperty, name);
    return true;
}

QLocale windowLocale()
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil);
}

} // namespace tavro::lang
