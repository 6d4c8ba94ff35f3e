/*
 * Keeps a process-wide list of connections, looked up by name, and manages the session each one
 * runs on. A session is either opened from the parameter list and owned, or adopted and merely
 * pointed to; m_session is the one in use, and m_owned is set only in the first case. Queries
 * register here while open, so that close() and releaseHandle() can close them before the session
 * goes.
 */
#include "platform/db/Database.h"

#include "platform/db/Query.h"
#include "platform/db/Session.h"
#include "platform/types/Errors.h"

#include <algorithm>

namespace tavro::db {

namespace {

std::vector<Database*>& connections()
{
    static std::vector<Database*> list;
    return list;
}

} // namespace

Database::Database(QObject* parent)
    : QObject(parent)
{
    connections().push_back(this);
}

Database::~Database()
{
    close();
    auto& list = connections();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Database::setDatabaseName(const QString& name)
{
    m_name = name;
}

Database* Database::find(const QString& name)
{
    // With duplicate names the connection created first wins, as the list keeps creation order.
    for (Database* db : connections()) {
        if (db->m_name.compare(name, Qt::CaseInsensitive) == 0)
            return db;
    }
    return nullptr;
}

Database& Database::byName(const QString& name)
{
    if (Database* db = find(name))
        return *db;
    throw Error(QStringLiteral("Banco de dados '%1' não encontrado").arg(name));
}

QString Database::paramValue(const QString& name) const
{
    return db::paramValue(m_params, name);
}

void Database::open()
{
    if (isOpen())
        return;
    m_owned = openSession(m_params);
    m_session = m_owned.get();
    emit opened();
    // A failing hook leaves the connection open, as the server session exists.
    if (m_afterConnect)
        m_afterConnect(*this);
}

void Database::close()
{
    closeDatasets();
    if (!m_session)
        return;
    m_session = nullptr;
    // Ends only a session opened here, since m_owned is empty after an adoption.
    m_owned.reset();
    emit closed();
}

void Database::adoptHandle(Session* session)
{
    if (!session)
        throw DatabaseError(QStringLiteral("Sessão de banco de dados inválida"));
    // Comes after the null check, so a rejected handle leaves the current connection as it was.
    close();
    m_session = session;
}

void Database::releaseHandle()
{
    if (!isAdopted())
        return;
    closeDatasets();
    m_session = nullptr;
    emit closed();
}

void Database::closeDatasets()
{
    // Closing may unregister, so work on a copy.
    const std::vector<Query*> open = m_datasets;
    for (Query* q : open)
        q->close();
}

void Database::registerDataset(Query* query)
{
    if (std::find(m_datasets.begin(), m_datasets.end(), query) == m_datasets.end())
        m_datasets.push_back(query);
}

void Database::unregisterDataset(Query* query)
{
    m_datasets.erase(std::remove(m_datasets.begin(), m_datasets.end(), query), m_datasets.end());
}

} // namespace tavro::db
