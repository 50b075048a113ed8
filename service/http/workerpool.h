#pragma once

#include "service/http/router.h"
#include "service/storage/databasethreads.h"

#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QThread;

namespace orvalo::service {

class Database;

// What one worker thread owns for its whole life, built on that thread: its own
// database connection and the routes over it.
class Worker
{
public:
    virtual ~Worker() = default;
    virtual const Router &router() const = 0;
    virtual Database &database() = 0;
};

// Where the server hands complete requests.
class RequestSink
{
public:
    virtual ~RequestSink() = default;
    virtual qint64 bodyLimit(Method method, const QString &path) const = 0;
    // Handles `request` on another thread; `reply` is called once, from any thread.
    virtual void submit(Request request, std::function<void(Response)> reply) = 0;
};

// Request handling on lanes of threads: one for everything, a small one for the
// routes that burn processor time on purpose (password hashing), so that a burst of
// sign-ups can take at most that lane's threads from everyone else, and, on SQLite,
// one thread for every write. SQLite takes one writer at a time anyway; that thread
// runs the writes waiting together in one transaction and answers them after one
// commit, so that they share the cost of making it durable (group commit). A batch
// waits a moment for the connections that wrote in the last ones, so that clients
// writing one after the other keep sharing commits instead of taking turns.
class WorkerPool : public RequestSink, public DatabaseThreads
{
public:
    using Factory = std::function<std::unique_ptr<Worker>(QString *error)>;

    WorkerPool() = default;
    ~WorkerPool() override;
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // Starts the threads and returns once each has built its worker.
    bool start(int generalThreads, int heavyThreads, bool groupWrites, const Factory &factory,
               QString *error);
    // Finishes the requests under way, drops the queued ones and joins the threads.
    void stop();

    qint64 bodyLimit(Method method, const QString &path) const override;
    void submit(Request request, std::function<void(Response)> reply) override;
    void post(Work work, std::function<void(Database &)> job,
              std::function<void(std::exception_ptr failure)> done) override;

    void setDefaultBodyLimit(qint64 bytes) { m_defaultBodyLimit = bytes; }

private:
    // A request, or work posted without one (`work` set).
    struct Job
    {
        Request request;
        std::function<void(Response)> reply;
        std::function<void(Database &)> work;
        std::function<void(std::exception_ptr)> done;
    };
    struct Lane
    {
        std::mutex mutex;
        std::condition_variable ready;
        std::deque<Job> jobs;
        bool stopping = false;
    };
    void run(Lane &lane, Worker &worker);
    void runBatches(Lane &lane, Worker &worker);
    static Response handle(Worker &worker, Job &job);
    static std::exception_ptr runWork(Worker &worker, Job &job);
    void enqueue(Lane &lane, Job job);

    Lane m_general;
    Lane m_heavy;
    Lane m_writes;
    bool m_groupWrites = false;
    std::vector<QThread *> m_threads;
    // The first worker's routes answer the questions asked before a request runs
    // (body limits, lanes); every worker registers the same routes.
    const Router *m_routes = nullptr;
    qint64 m_defaultBodyLimit = 1024 * 1024;
};

} // namespace orvalo::service
