/*
 * Runs database work on a worker thread while the calling thread sits in the installed waiter, or
 * directly on the caller when none is installed. run() sets m_running and starts the worker,
 * finished() clears it and wakes waitFinished(), and cancel() may come in between. Once started,
 * the worker is joined before run() leaves.
 */
#include "platform/db/LongWork.h"

#include "platform/db/Session.h"
#include "platform/types/Errors.h"

#include <exception>
#include <thread>
#include <utility>

namespace tavro::db {

namespace {

LongWorkWaiter& installedWaiter()
{
    static LongWorkWaiter waiter;
    return waiter;
}

} // namespace

void setLongWorkWaiter(LongWorkWaiter waiter)
{
    installedWaiter() = std::move(waiter);
}

bool hasLongWorkWaiter()
{
    return static_cast<bool>(installedWaiter());
}

LongWork::LongWork(Session& session, QString what, QString subject, QObject* owner)
    : m_session(session)
    , m_what(std::move(what))
    , m_subject(std::move(subject))
    , m_owner(owner)
{
}

void LongWork::run(const std::function<void()>& work)
{
    // A copy, so replacing the installed waiter during the run does not affect this one.
    const LongWorkWaiter waiter = installedWaiter();
    if (!waiter) {
        work();
        return;
    }
    const Session::BusyScope busy(m_session);
    std::exception_ptr failure;
    m_running = true;
    std::thread worker([&] {
        try {
            if (!isCancelled())
                work();
        } catch (...) {
            failure = std::current_exception();
        }
        finished();
    });
    try {
        waiter(*this);
    } catch (...) {
        // The worker uses locals of this frame by reference, so it must end before the exception
        // leaves.
        cancel();
        worker.join();
        throw;
    }
    worker.join();
    // Checked before failure, so an error caused by the interrupt reaches the caller as Abort.
    if (isCancelled())
        throw Abort();
    if (failure)
        std::rethrow_exception(failure);
}

void LongWork::cancel()
{
    // Only while the worker is inside the work: an interrupt that arrived
    // after it would hit nothing, but a backend may keep it for later.
    const std::lock_guard lock(m_mutex);
    m_cancelled.store(true, std::memory_order_relaxed);
    if (m_running)
        m_session.backend().interrupt();
}

void LongWork::finished()
{
    {
        const std::lock_guard lock(m_mutex);
        m_running = false;
    }
    m_done.notify_all();
}

bool LongWork::waitFinished(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    return m_done.wait_for(lock, timeout, [this] { return !m_running; });
}

bool LongWork::isFinished()
{
    const std::lock_guard lock(m_mutex);
    return !m_running;
}

} // namespace tavro::db
