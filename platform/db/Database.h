#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace tavro::db {

class Session;
class Query;

// A named connection. Queries name it (in any letter case) and run on its
// session: either one it opened itself from its parameter list, or a session
// adopted from the host, which it never closes.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    // Registered under this name; matched without regard to case.
    void setDatabaseName(const QString& name);
    QString databaseName() const { return m_name; }
    static Database* find(const QString& name);
    // Throws when no connection of that name exists.
    static Database& byName(const QString& name);

    // The driver name of the connection's design: informational, the backend
    // is chosen by the server the parameters name.
    void setDriverName(const QString& driver) { m_driverName = driver; }
    QString driverName() const { return m_driverName; }

    void setParams(const QStringList& params) { m_params = params; }
    const QStringList& params() const { return m_params; }
    // Value of a "NAME=VALUE" entry, the name matched without regard to case;
    // a null string when absent.
    QString paramValue(const QString& name) const;

    // Runs after a session was opened from the parameters (not on adoption).
    void setAfterConnect(std::function<void(Database&)> hook) { m_afterConnect = std::move(hook); }

    // Opens a session on the backend that accepts the parameters' server.
    void open();
    // Closes every open dataset first; an adopted session is only let go.
    void close();
    bool isOpen() const { return m_session != nullptr; }
    Session* session() const { return m_session; }

    void adoptHandle(Session* session);
    void releaseHandle();
    bool isAdopted() const { return m_session != nullptr && !m_owned; }

    void closeDatasets();
    void registerDataset(Query* query);
    void unregisterDataset(Query* query);

signals:
    void opened();
    void closed();

private:
    QString m_name;
    QString m_driverName = QStringLiteral("ORACLE");
    QStringList m_params;
    std::function<void(Database&)> m_afterConnect;
    Session* m_session = nullptr;
    std::unique_ptr<Session> m_owned;
    std::vector<Query*> m_datasets;
};

} // namespace tavro::db
