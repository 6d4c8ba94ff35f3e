#pragma once

#include <QString>
#include <QStringList>

namespace tavro {

// Site settings (database file or server, users, passwords). A value comes
// from the environment first (TAVRO_ and the key in upper case, "/" and "."
// as "_": "database/password" is TAVRO_DATABASE_PASSWORD), then from the
// user's settings file, then from the settings file beside the program.
// Values are never logged or shown by the code that reads them.
class Settings {
public:
    static QString value(const QString& key, const QString& fallback = QString());
    static bool contains(const QString& key);

    // Files searched after the environment, first match wins.
    static QStringList files();
    // Replaces the files searched (tests, tools given --settings FILE).
    static void setFiles(const QStringList& files);

    static QString environmentName(const QString& key);
};

} // namespace tavro
