#pragma once

#include "platform/db/Backend.h"

#include <atomic>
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

    // While long work runs on another thread the session is its alone: a
    // statement started meanwhile is refused instead of racing it.
    class BusyScope {
    public:
        explicit BusyScope(Session& session) : m_session(session) { m_session.m_busy.store(true); }
        ~BusyScope() { m_session.m_busy.store(false); }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        Session& m_session;
    };
    bool isBusy() const { return m_busy.load(std::memory_order_relaxed); }
    // Throws DatabaseError when long work holds the session.
    void checkAvailable() const;

private:
    std::unique_ptr<BackendConnection> m_backend;
    std::atomic<bool> m_busy{false};
};

// Opens a session from a "NAME=VALUE" parameter list on the backend that
// accepts its "SERVER NAME". Throws DatabaseError when the list names no
// server or no registered backend takes it.
std::unique_ptr<Session> openSession(const QStringList& params);

} // namespace tavro::db
