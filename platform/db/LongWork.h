#pragma once

#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

QT_BEGIN_NAMESPACE
class QObject;
QT_END_NAMESPACE

namespace tavro::db {

class Session;

// Database work that may take long: it runs on a thread of its own while the
// calling thread waits through the installed waiter (with windows: a
// progress box that keeps them alive and offers to cancel). The session is
// used by one thread at a time: the worker while the work runs, and no other
// statement may start on it meanwhile.
class LongWork {
public:
    // `what` runs ("Localizando…") for `subject` (a tab's name); `owner` is
    // the object the work is for, so that a waiter can find its window.
    LongWork(Session& session, QString what, QString subject, QObject* owner = nullptr);
    LongWork(const LongWork&) = delete;
    LongWork& operator=(const LongWork&) = delete;

    const QString& what() const { return m_what; }
    const QString& subject() const { return m_subject; }
    QObject* owner() const { return m_owner; }

    // Runs `work`, rethrowing what it threw. Cancelled work ends in
    // db::Abort, whatever the work itself did. Without a waiter (tools,
    // programs without windows) `work` runs on the calling thread.
    void run(const std::function<void()>& work);

    // Any thread. Stops the work: the statement running is interrupted and
    // the work sees isCancelled() between rows.
    void cancel();
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The worker's count of rows read, for the waiter to show.
    void addRows(qint64 rows) { m_rows.fetch_add(rows, std::memory_order_relaxed); }
    qint64 rows() const { return m_rows.load(std::memory_order_relaxed); }

    // For the waiter: whether the work has ended, waiting at most `timeout`.
    bool waitFinished(std::chrono::milliseconds timeout);
    bool isFinished();

private:
    void finished();

    Session& m_session;
    QString m_what;
    QString m_subject;
    QObject* m_owner;
    std::atomic<bool> m_cancelled{false};
    std::atomic<qint64> m_rows{0};
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_running = false; // guarded by m_mutex: the worker is inside the work
};

// Waits for `work` until it has finished, showing it as it likes and calling
// work.cancel() when the user asks. It must not start statements itself.
using LongWorkWaiter = std::function<void(LongWork& work)>;
// An empty waiter makes long work run on the calling thread again.
void setLongWorkWaiter(LongWorkWaiter waiter);
bool hasLongWorkWaiter();

} // namespace tavro::db
