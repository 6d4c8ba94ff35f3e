#pragma once

#include "platform/db/Backend.h"

#include <memory>

namespace tavro::db {

// One open database session: the handle a host hands over to a module. The
// session user, current company and national-language settings are state of
// the server side of the session (its backend connection). Statements commit
// one by one.
class Session {
public:
    explicit Session(std::unique_ptr<BackendConnection> backend);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    BackendConnection& backend() const { return *m_backend; }
    QString user() const { return m_backend->user(); }

    template <class T>
    T* backendAs() const { return dynamic_cast<T*>(m_backend.get()); }

private:
    std::unique_ptr<BackendConnection> m_backend;
};

// Opens a session from a "NAME=VALUE" parameter list on the backend that
// accepts its "SERVER NAME". Throws DatabaseError when the list names no
// server or no registered backend takes it.
std::unique_ptr<Session> openSession(const QStringList& params);

} // namespace tavro::db
