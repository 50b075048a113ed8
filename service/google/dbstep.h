#pragma once

#include "service/storage/databasethreads.h"

#include <QObject>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace orvalo::service::google {

// `co_await onDatabase(...)` from a coroutine of the network thread: the work runs
// on a thread with a database connection, and the coroutine goes on back on the
// network thread once it is durable, with its result or what it threw.
template <typename T> class DatabaseStep
{
public:
    DatabaseStep(DatabaseThreads &threads, QObject *home, DatabaseThreads::Work work,
                 std::function<T(Database &)> job)
        : m_threads(threads), m_home(home), m_work(work), m_job(std::move(job)),
          m_state(std::make_shared<State>())
    {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        std::shared_ptr<State> state = m_state;
        QObject *home = m_home;
        m_threads.post(
            m_work, [state, job = std::move(m_job)](Database &db) { state->value = job(db); },
            [state, home, waiting](std::exception_ptr failure) {
                state->failure = failure;
                QMetaObject::invokeMethod(home, [waiting] { waiting.resume(); });
            });
    }
    T await_resume()
    {
        if (m_state->failure)
            std::rethrow_exception(m_state->failure);
        return std::move(*m_state->value);
    }

private:
    struct State
    {
        std::optional<T> value;
        std::exception_ptr failure;
    };
    DatabaseThreads &m_threads;
    QObject *m_home;
    DatabaseThreads::Work m_work;
    std::function<T(Database &)> m_job;
    std::shared_ptr<State> m_state;
};

} // namespace orvalo::service::google
