#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <stdexcept>
#include <vector>

namespace tavro::lang {

// A translation file that exists but cannot be read or understood.
class LocalizerError : public std::runtime_error {
public:
    explicit LocalizerError(const QString& message)
        : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// Translations of the built-in texts of the grid and editor widgets, read
// from an ini-type file: one section per language, in the order the file
// defines them, each line "built-in text=translation". Lines starting with
// ';' or '#' are comments. The file is read as UTF-8; a file that is not
// valid UTF-8 is read as Latin-1, as older editors save it.
//
// Inactive until activate(); the widgets ask Localizer::text() for each of
// their built-in texts and get the translation of the active localizer's
// selected language, or the text itself.
class Localizer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive NOTIFY activeChanged)
    Q_PROPERTY(int languageIndex READ languageIndex WRITE setLanguageIndex)
public:
    explicit Localizer(QObject* parent = nullptr);
    ~Localizer() override;

    // Replaces the translations with the file's. Throws LocalizerError when
    // the file cannot be opened, read or parsed; the old ones then stay.
    void load(const QString& path);
    const QString& fileName() const { return m_fileName; }

    int languageCount() const { return static_cast<int>(m_languages.size()); }
    QStringList languageNames() const;

    // Clamped to -1 (none) .. languageCount() - 1.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }

    void activate();
    void deactivate();
    bool isActive() const { return m_active; }

    // The selected language's translation while active, otherwise `text`.
    QString translate(const QString& text) const;

    // The localizer last activated and still active, or none.
    static Localizer* current();
    // A built-in text as the widgets show it.
    static QString text(const QString& builtIn);

signals:
    void activeChanged(bool active);

private:
    struct Language {
        QString name;
        QHash<QString, QString> texts;
    };
    QString m_fileName;
    std::vector<Language> m_languages;
    int m_index = -1;
    bool m_active = false;
};

} // namespace tavro::lang
