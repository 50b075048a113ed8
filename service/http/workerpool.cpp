#include "service/http/workerpool.h"

#include <QElapsedTimer>
#include <QThread>
#include <ctime>
#include <future>

namespace orvalo::service {

namespace {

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

bool WorkerPool::start(int generalThreads, int heavyThreads, const Factory &factory, QString *error)
{
    stop();
    m_general.stopping = false;
    m_heavy.stopping = false;
    const int total = std::max(1, generalThreads) + std::max(1, heavyThreads);
    std::vector<std::future<Worker *>> built;
    for (int i = 0; i < total; ++i) {
        Lane &lane = i < std::max(1, generalThreads) ? m_general : m_heavy;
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
            promise->set_value(worker.get());
            run(lane, *worker);
        });
        thread->setObjectName(QStringLiteral("orvalo-worker-%1").arg(i));
        thread->start();
        m_threads.push_back(thread);
    }
    QString failure;
    for (std::size_t i = 0; i < built.size(); ++i) {
        try {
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
    for (Lane *lane : {&m_general, &m_heavy}) {
        std::lock_guard lock(lane->mutex);
        lane->stopping = true;
        lane->jobs.clear();
        lane->ready.notify_all();
    }
    for (QThread *thread : m_threads) {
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
    Lane &lane = m_routes && m_routes->isHeavy(request.method, request.path) ? m_heavy : m_general;
    std::lock_guard lock(lane.mutex);
    if (lane.stopping)
        return;
    lane.jobs.push_back({std::move(request), std::move(reply)});
    lane.ready.notify_one();
}

void WorkerPool::run(Lane &lane, Worker &worker)
{
    // `worker` is destroyed by the caller's unique_ptr on this thread when run() returns.
    for (;;) {
        Job job;
        {
            std::unique_lock lock(lane.mutex);
            lane.ready.wait(lock, [&] { return lane.stopping || !lane.jobs.empty(); });
            if (lane.stopping)
                return;
            job = std::move(lane.jobs.front());
            lane.jobs.pop_front();
        }
        QElapsedTimer timer;
        timer.start();
        const qint64 cpuStart = threadCpuNs();
        Response response = worker.router().dispatch(job.request);
        if (response.deferred) {
            response.deferred->deliverTo(std::move(job.reply));
            continue;
        }
        // Lets load tests tell the service's own time from the client's and the
        // network's; the processor time stays meaningful on a busy machine.
        response.headers.append(
            {"Server-Timing",
             "app;dur=" + QByteArray::number(timer.nsecsElapsed() / 1e6, 'f', 2) +
                 ", cpu;dur=" + QByteArray::number((threadCpuNs() - cpuStart) / 1e6, 'f', 2)});
        job.reply(std::move(response));
    }
}

} // namespace orvalo::service
