#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace tavro::lang {

// Numbered languages (1, 2, 3, ...) and the one that is active. Translation
// components register with it and are told whenever the active language
// changes. The number is not validated: a host may hand over any number.
class LangDispatcher : public QObject {
    Q_OBJECT
    Q_PROPERTY(int activeLanguage READ activeLanguage WRITE setActiveLanguage NOTIFY activeLanguageChanged)
public:
    using Listener = std::function<void(int language)>;

    explicit LangDispatcher(QObject* parent = nullptr);

    // Language number n is names().at(n - 1).
    void setLanguageNames(const QStringList& names) { m_names = names; }
    const QStringList& languageNames() const { return m_names; }
    int languageCount() const { return static_cast<int>(m_names.size()); }
    // Empty for a number outside the list.
    QString languageName(int language) const;

    int activeLanguage() const { return m_active; }
    // Setting the language already active changes nothing and tells no one.
    void setActiveLanguage(int language);

    // Returns an id for removeListener.
    int addListener(Listener listener);
    void removeListener(int id);
    int listenerCount() const { return static_cast<int>(m_listeners.size()); }

signals:
    void activeLanguageChanged(int language);

private:
    struct Entry {
        int id;
        Listener listener;
    };
    QStringList m_names;
    int m_active = 1;
    int m_nextId = 1;
    std::vector<Entry> m_listeners;
};

} // namespace tavro::lang
