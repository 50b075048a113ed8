/*
 * Runs requests and posted database work on threads that each build and own a Worker. Jobs are
 * queued in one of three lanes: general, heavy, or writes when grouping is on. General and heavy
 * threads take one job at a time, while the single writes thread runs many jobs in one database
 * batch and answers them after the commit. Each lane's mutex guards its queue and its stopping
 * flag. start() must succeed before routing can use a worker's router, and stop() ends and joins
 * the threads.
 */
#include "service/http/workerpool.h"

#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/wording.h"

#include <QElapsedTimer>
#include <QSet>
#include <QThread>
#include <chrono>
#include <ctime>
#include <future>

namespace orvalo::service {

namespace {

// Processor time used by the calling thread alone, so two readings can be subtracted only if the
// same thread took them.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace

WorkerPool::~WorkerPool()
{
    stop();
}

// Returns true once the workers are built. On a reported failure it stops the threads that did
// start and passes the message on through error, which may be null.
bool WorkerPool::start(int generalThreads, int heavyThreads, bool groupWrites,
                       const Factory &factory, QString *error)
{
    stop();
    m_general.stopping = false;
    m_heavy.stopping = false;
    m_writes.stopping = false;
    m_groupWrites = groupWrites;
    const int general = std::max(1, generalThreads);
    const int heavy = std::max(1, heavyThreads);
    const int total = general + heavy + (groupWrites ? 1 : 0);
    std::vector<std::future<Worker *>> built;
    for (int i = 0; i < total; ++i) {
        // With 4 general and 2 heavy threads, indexes 0 to 3 are general, 4 and 5 heavy, and 6 is
        // the writes thread if grouping is on.
        Lane &lane = i < general ? m_general : i < general + heavy ? m_heavy : m_writes;
        // Shared with the thread's function, since this loop iteration may end before the thread
        // has set a result.
        auto promise = std::make_shared<std::promise<Worker *>>();
        built.push_back(promise->get_future());
        QThread *thread = QThread::create([this, &lane, factory, promise] {
            QString failure;
            std::unique_ptr<Worker> worker = factory(&failure);
            if (!worker) {
                promise->set_exception(
                    std::make_exception_ptr(std::runtime_error(failure.toStdString())));
                return;
            }
            // Must come before the job loop, which returns only on stop; start() would otherwise
            // wait forever.
            promise->set_value(worker.get());
            if (&lane == &m_writes)
                runBatches(lane, *worker);
            else
                run(lane, *worker);
        });
        thread->setObjectName(QStringLiteral("orvalo-worker-%1").arg(i));
        thread->start();
        m_threads.push_back(thread);
    }
    QString failure;
    for (std::size_t i = 0; i < built.size(); ++i) {
        try {
            // Blocks until that thread has built its worker or failed, and rethrows the failure
            // here. The loop goes on after a failure, so no thread is still building when stop()
            // runs.
            Worker *worker = built[i].get();
            if (i == 0)
                m_routes = &worker->router();
        } catch (const std::exception &problem) {
            failure = QString::fromStdString(problem.what());
        }
    }
    if (!failure.isEmpty()) {
        if (error)
            *error = failure;
        stop();
        return false;
    }
    return true;
}

void WorkerPool::stop()
{
    // Flags each lane before joining any thread. Jobs still queued are dropped without an answer;
    // a job already running is finished.
    for (Lane *lane : {&m_general, &m_heavy, &m_writes}) {
        std::lock_guard lock(lane->mutex);
        lane->stopping = true;
        lane->jobs.clear();
        lane->ready.notify_all();
    }
    for (QThread *thread : m_threads) {
        // A QThread must have ended before it is deleted. The workers die with their threads,
        // which is why m_routes is cleared below.
        thread->wait();
        delete thread;
    }
    m_threads.clear();
    m_routes = nullptr;
}

qint64 WorkerPool::bodyLimit(Method, const QString &path) const
{
    return m_routes ? m_routes->bodyLimit(path, m_defaultBodyLimit) : m_defaultBodyLimit;
}

void WorkerPool::submit(Request request, std::function<void(Response)> reply)
{
    const bool reads = request.method == Method::Get || request.method == Method::Head ||
                       request.method == Method::Options;
    // Heavy is tested first, so a login, though a POST, stays out of the write batches and cannot
    // hold up a commit with its hashing.
    Lane &lane = m_routes && m_routes->isHeavy(request.method, request.path) ? m_heavy
                 : m_groupWrites && !reads                                   ? m_writes
                                                                             : m_general;
    Job job;
    job.request = std::move(request);
    job.reply = std::move(reply);
    enqueue(lane, std::move(job));
}

void WorkerPool::post(Work work, std::function<void(Database &)> job,
                      std::function<void(std::exception_ptr failure)> done)
{
    Job posted;
    posted.work = std::move(job);
    posted.done = std::move(done);
    enqueue(work == Work::Writes && m_groupWrites ? m_writes : m_general, std::move(posted));
}

void WorkerPool::enqueue(Lane &lane, Job job)
{
    std::lock_guard lock(lane.mutex);
    // Checked under the same lock stop() uses, so nothing can slip into a queue after it was
    // cleared.
    if (lane.stopping)
        return;
    lane.jobs.push_back(std::move(job));
    lane.ready.notify_one();
}

// Returns what the work threw, or null on success, so that an exception never ends the worker
// thread.
std::exception_ptr WorkerPool::runWork(Worker &worker, Job &job)
{
    try {
        job.work(worker.database());
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

// Runs the route and adds its timing, but leaves sending to the caller. For a deferred answer it
// replaces job.reply, so callers must take the reply from the job only after this returns.
Response WorkerPool::handle(Worker &worker, Job &job)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = threadCpuNs();
    Response response = worker.router().dispatch(job.request);
    if (response.deferred) {
        // The whole wait, the backend's share included.
        job.reply = [reply = std::move(job.reply), timer](Response answer) {
            answer.headers.append(
                {"Server-Timing",
                 "app;dur=" + QByteArray::number(timer.nsecsElapsed() / 1e6, 'f', 2)});
            reply(std::move(answer));
        };
        return response;
    }
    // Lets load tests tell the service's own time from the client's and the
    // network's; the processor time stays meaningful on a busy machine.
    response.headers.append(
        {"Server-Timing",
         "app;dur=" + QByteArray::number(timer.nsecsElapsed() / 1e6, 'f', 2) +
             ", cpu;dur=" + QByteArray::number((threadCpuNs() - cpuStart) / 1e6, 'f', 2)});
    return response;
}

void WorkerPool::run(Lane &lane, Worker &worker)
{
    // `worker` is destroyed by the caller's unique_ptr on this thread when run() returns.
    for (;;) {
        Job job;
        {
            // The lock covers only taking the job, so others can queue and take jobs while this
            // one runs.
            std::unique_lock lock(lane.mutex);
            lane.ready.wait(lock, [&] { return lane.stopping || !lane.jobs.empty(); });
            if (lane.stopping)
                return;
            job = std::move(lane.jobs.front());
            lane.jobs.pop_front();
        }
        if (job.work) {
            job.done(runWork(worker, job));
            continue;
        }
        Response response = handle(worker, job);
        if (response.deferred)
            response.deferred->deliverTo(std::move(job.reply));
        else
            job.reply(std::move(response));
    }
}

// Collects jobs into one transaction, runs each on arrival, commits, then answers them in order.
// One thread serves this lane, so batches never overlap.
void WorkerPool::runBatches(Lane &lane, Worker &worker)
{
    static constexpr std::size_t kMaxBatch = 64;
    // The longest a batch waits for writers that are expected; at most half of what
    // a commit has been taking, so that waiting costs less than a commit of its own.
    static constexpr auto kMaxWait = std::chrono::milliseconds(1);
    using Clock = std::chrono::steady_clock;
    Database &db = worker.database();
    // The connections whose writes made the last two batches. A client that waits
    // for each answer before it writes again comes back just after its batch is
    // committed, while the others' writes fill the next one: without waiting for it,
    // the clients split into batches that take turns, one commit each.
    QSet<quint64> expected;
    QSet<quint64> lastBatch;
    Clock::duration commitTime{};
    for (;;) {
        {
            std::unique_lock lock(lane.mutex);
            lane.ready.wait(lock, [&] { return lane.stopping || !lane.jobs.empty(); });
            if (lane.stopping)
                return;
        }
        // A last commit of 1.2 ms allows a wait of 0.6 ms; one of 5 ms would give 2.5 ms and is
        // capped at 1 ms. Before the first commit the wait is zero.
        const Clock::time_point deadline =
            Clock::now() + std::min<Clock::duration>(commitTime / 2, kMaxWait);
        std::vector<Job> jobs;
        std::vector<Response> responses;
        // What posted work threw, by the index of its job.
        std::vector<std::exception_ptr> failures;
        QSet<quint64> connections;
        bool intact = db.beginBatch();
        bool stopping = false;
        while (jobs.size() < kMaxBatch) {
            std::vector<Job> arrived;
            {
                std::unique_lock lock(lane.mutex);
                if (lane.jobs.empty() && !jobs.empty()) {
                    // Stops waiting once every expected connection has written. With nobody
                    // expected this holds at once, so a lone write is not delayed.
                    if (connections.contains(expected))
                        break;
                    lane.ready.wait_until(lock, deadline,
                                          [&] { return lane.stopping || !lane.jobs.empty(); });
                }
                stopping = lane.stopping;
                while (!lane.jobs.empty() && jobs.size() + arrived.size() < kMaxBatch) {
                    arrived.push_back(std::move(lane.jobs.front()));
                    lane.jobs.pop_front();
                }
            }
            if (arrived.empty())
                break;
            // Each job runs as soon as it is taken, while later ones are still awaited.
            for (Job &job : arrived) {
                // Kept even when the batch is already broken, so that the job still gets its error
                // answer below.
                jobs.push_back(std::move(job));
                if (!intact)
                    continue;
                // Jobs without a connection number, such as posted work, are never waited for.
                if (jobs.back().request.connection != 0)
                    connections.insert(jobs.back().request.connection);
                db.beginBatchItem();
                if (jobs.back().work) {
                    // Fills the gaps left by requests with null: if jobs 0 and 1 are requests and
                    // job 2 is posted work, the list grows to three.
                    failures.resize(jobs.size());
                    failures.back() = runWork(worker, jobs.back());
                    // An empty placeholder keeps responses in step with jobs, index by index.
                    responses.emplace_back();
                } else {
                    responses.push_back(handle(worker, jobs.back()));
                }
                db.endBatchItem();
                intact = db.batchIntact();
            }
            // The deadline also ends a batch that keeps receiving jobs, so a steady stream cannot
            // put off the commit until the batch is full.
            if (!intact || stopping || Clock::now() >= deadline)
                break;
        }
        // Nothing is acknowledged before it is durable; if the commit fails, none of
        // the batch happened.
        const Clock::time_point commitStart = Clock::now();
        bool committed = false;
        if (intact)
            committed = db.commitBatch();
        else
            db.rollBackBatch();
        commitTime = Clock::now() - commitStart;
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (jobs[i].work) {
                // Jobs taken after the batch broke never ran and have no entry in responses; they
                // get the same error as those whose commit failed.
                if (committed && i < responses.size())
                    jobs[i].done(i < failures.size() ? failures[i] : nullptr);
                else
                    jobs[i].done(
                        std::make_exception_ptr(wire::error(wire::Reply::DatabaseUnavailable)));
                continue;
            }
            if (!committed || i >= responses.size()) {
                jobs[i].reply(Response::error(503, wire::text(wire::Reply::DatabaseUnavailable)));
            } else if (responses[i].deferred) {
                // Handed over only now, so an answer that finished early still waits for the
                // commit.
                responses[i].deferred->deliverTo(std::move(jobs[i].reply));
            } else {
                jobs[i].reply(std::move(responses[i]));
            }
        }
        // Must be computed before connections is moved from. If clients 1 and 2 wrote last time
        // and 3 now, the next batch expects all three.
        expected = lastBatch | connections;
        lastBatch = std::move(connections);
        // Checked last, so the jobs of the final batch are still committed and answered.
        if (stopping)
            return;
    }
}

} // namespace orvalo::service
