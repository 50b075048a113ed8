// Load figures for the planning service on loopback: requests per second and
// latency percentiles for the busiest list call and for task creation, on SQLite.
#include "service/embeddedservice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using orvalo::service::EmbeddedService;
using orvalo::service::ServiceOptions;

namespace {

// One kind of request to repeat. `body` gets the request's running number, from 0, so that each
// request can carry different content.
struct Target
{
    QByteArray method;
    QString path;
    std::function<QByteArray(int)> body;
};

class Driver
{
public:
    explicit Driver(const QUrl &base) : m_base(base) {}
    void setToken(const QByteArray &token) { m_token = token; }

    // Returns at once; the caller reads the reply and must delete it. Without a token no
    // Authorization header is sent, as for the sign-up and the login.
    QNetworkReply *send(const QByteArray &method, const QString &path, const QByteArray &body)
    {
        QNetworkRequest request(QUrl(m_base.toString() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader,
                          QByteArrayLiteral("application/json"));
        request.setRawHeader("X-Timezone", "America/Sao_Paulo");
        if (!m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token);
        return m_network.sendCustomRequest(request, method, body);
    }

    // Blocks until the reply is finished, for set-up calls outside the measurement. `status` must
    // not be null; it is 0 when no HTTP answer arrived.
    QByteArray sync(const QByteArray &method, const QString &path, const QByteArray &body,
                    int *status)
    {
        QNetworkReply *reply = send(method, path, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        *status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray answer = reply->readAll();
        reply->deleteLater();
        return answer;
    }

    // Runs up to `count` requests (and at most `seconds`), `concurrency` at a time.
    bool run(const char *label, const Target &target, int count, int concurrency, int seconds)
    {
        QList<double> latencies;
        QList<double> serverTimes;
        QList<double> serverCpu;
        QElapsedTimer wall;
        wall.start();
        int started = 0;
        int failures = 0;
        QEventLoop loop;
        // A std::function, so that the finished handler can call it again: each reply starts the
        // next request, which keeps the number in flight constant. The captures by reference hold
        // because the loop below ends only when no reply is outstanding.
        std::function<void()> next = [&] {
            // Once the count or the time is used up nothing new starts, but requests in flight
            // still finish and count. With 1000 started and four in flight, the first three
            // replies find 997, 998 and 999 done; the fourth finds 1000 and quits.
            if (started >= count || wall.elapsed() > seconds * 1000) {
                if (latencies.size() + failures == started)
                    loop.quit();
                return;
            }
            const int index = started++;
            // On the heap because it outlives this call; the finished handler reads it and deletes
            // it.
            auto *timer = new QElapsedTimer;
            timer->start();
            QNetworkReply *reply = send(target.method, target.path, target.body(index));
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, timer] {
                const int status =
                    reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (status >= 200 && status < 300) {
                    latencies.append(timer->nsecsElapsed() / 1e6);
                    const QByteArray timing = reply->rawHeader("Server-Timing");
                    const QList<QByteArray> parts = timing.split(',');
                    // The first entry is the service's total time, the second its processor time.
                    // In "app;dur=1.23" the number begins four characters after the start of
                    // "dur=".
                    serverTimes.append(
                        parts.value(0).mid(parts.value(0).indexOf("dur=") + 4).toDouble());
                    serverCpu.append(
                        parts.value(1).mid(parts.value(1).indexOf("dur=") + 4).toDouble());
                } else {
                    // Failed requests leave no latency but still count as done, otherwise the loop
                    // would wait for them forever.
                    ++failures;
                }
                delete timer;
                reply->deleteLater();
                next();
            });
        };
        // Starts the first requests; from here on each one is replaced by its own reply.
        for (int i = 0; i < concurrency; ++i)
            next();
        loop.exec();
        const double elapsed = wall.nsecsElapsed() / 1e9;
        // A single failure voids the run, since quick error answers would flatter the figures.
        if (latencies.isEmpty() || failures > 0) {
            std::printf("%s: %d of %d requests failed\n", label, failures, started);
            return false;
        }
        // Each list is sorted on its own, so the p50 of the latency and the p50 of the service
        // time may come from different requests.
        std::sort(latencies.begin(), latencies.end());
        std::sort(serverTimes.begin(), serverTimes.end());
        std::sort(serverCpu.begin(), serverCpu.end());
        // Of 1000 sorted values, 0.50 takes index 500 and 0.99 index 990. The min keeps a `p` of 1
        // on the last value.
        auto at = [](const QList<double> &sorted, double p) {
            return sorted.at(std::min<qsizetype>(sorted.size() - 1, qsizetype(p * sorted.size())));
        };
        auto percentile = [&](double p) { return at(latencies, p); };
        std::printf("%-44s %8.1f req/s   p50 %7.2f ms   p99 %7.2f ms   (%lld requests, "
                    "concurrency %d)\n",
                    label, latencies.size() / elapsed, percentile(0.50), percentile(0.99),
                    static_cast<long long>(latencies.size()), concurrency);
        // The service's own handling time, without the client's parsing and the wire.
        std::printf("%-44s %14s p50 %7.2f ms   p99 %7.2f ms   (inside the service)\n", "", "",
                    at(serverTimes, 0.50), at(serverTimes, 0.99));
        // The median cost per request turned into a ceiling for one busy core: 0.5 ms gives 2000
        // requests per second. A median of 0 prints 0 instead of dividing by it.
        const double cpu = at(serverCpu, 0.50);
        std::printf("%-44s %14s p50 %7.2f ms of processor time: about %.0f req/s per core\n", "",
                    "", cpu, cpu > 0 ? 1000.0 / cpu : 0.0);
        // Shows this run's figures before the next one starts, even when the output goes to a pipe
        // or a file.
        std::fflush(stdout);
        return true;
    }

private:
    QUrl m_base;
    QByteArray m_token;
    QNetworkAccessManager m_network;
};

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Optional arguments: the number of requests, then the time limit in seconds. Both apply to
    // each of the two runs separately.
    const int count = args.size() > 1 ? args.at(1).toInt() : 1000;
    const int seconds = args.size() > 2 ? args.at(2).toInt() : 20;
    const int concurrency = 4;

    // Declared before the service, so the directory is removed only after the service has been
    // destroyed.
    QTemporaryDir dir;
    ServiceOptions options;
    options.databaseUrl = QStringLiteral("sqlite:") + dir.filePath(QStringLiteral("bench.sqlite"));
    EmbeddedService service;
    QString error;
    if (!service.start(options, &error)) {
        std::fprintf(stderr, "service did not start: %s\n", qPrintable(error));
        return 1;
    }
    Driver driver(service.baseUrl());
    int status = 0;
    // The same object serves both calls; the token from the login is set before the categories and
    // tasks are created.
    const QJsonObject credentials{
        {"name", "Bench"}, {"email", "bench@example.com"}, {"password", "bench-password"}};
    driver.sync("POST", "/user", json(credentials), &status);
    const QByteArray login = driver.sync("POST", "/user/login", json(credentials), &status);
    driver.setToken(
        QJsonDocument::fromJson(login).object().value("access_token").toString().toLatin1());

    // 1,000 tasks, every other one on the calendar, across a few categories.
    for (const char *name : {"Trabalho", "Estudo", "Casa"})
        driver.sync("POST", "/categories", json({{"name", name}}), &status);
    // The first three were just created as categories; "Geral" was not.
    const char *groups[] = {"Trabalho", "Estudo", "Casa", "Geral"};
    for (int batch = 0; batch < 2; ++batch) {
        QJsonArray tasks;
        for (int i = 0; i < 500; ++i) {
            // Numbers run on across the batches, 0 to 499 and 500 to 999, so the titles stay
            // distinct.
            const int n = batch * 500 + i;
            QJsonObject task{{"title", QStringLiteral("Tarefa %1").arg(n)},
                             {"group", groups[n % 4]},
                             {"type", "standard"},
                             {"estimate", 30},
                             {"status", "ToDo"}};
            // Even numbers get half an hour, `n` hours after 08:00 on the first day: task 0 at
            // 08:00, task 2 at 10:00, so no two overlap. With four groups in turn, only "Trabalho"
            // and "Casa" have scheduled tasks.
            if (n % 2 == 0) {
                const QDateTime start =
                    QDateTime(QDate(2030, 1, 1), QTime(8, 0), Qt::UTC).addSecs(qint64(n) * 3600);
                task.insert(
                    "schedule",
                    QJsonObject{{"startTime", start.toString(Qt::ISODateWithMs)},
                                {"endTime", start.addSecs(1800).toString(Qt::ISODateWithMs)}});
            }
            tasks.append(task);
        }
        driver.sync("POST", "/tasks/with-schedules", json({{"tasks", tasks}}), &status);
        // The figures below are labelled for 1,000 tasks, so a batch that was not created ends the
        // program.
        if (status != 201) {
            std::fprintf(stderr, "seeding failed with status %d\n", status);
            return 1;
        }
    }

    // The list is measured first, while the store holds just the seeded tasks; the creation run
    // adds more.
    bool ok = driver.run("GET /tasks/schedules (1,000 tasks)",
                         {"GET", "/tasks/schedules", [](int) { return QByteArray(); }}, count,
                         concurrency, seconds);
    // run() stands left of the && so that it is carried out even when the list run failed. The
    // exit code is 0 only if both runs succeeded.
    ok = driver.run(
             "POST /tasks (one task each)",
             {"POST", "/tasks",
              [](int i) {
                  // The running number gives each new task its own title: "Nova 0", "Nova 1" and
                  // so on.
                  return json(
                      {{"tasks", QJsonArray{QJsonObject{{"title", QStringLiteral("Nova %1").arg(i)},
                                                        {"group", "Trabalho"},
                                                        {"type", "standard"},
                                                        {"estimate", 30},
                                                        {"status", "ToDo"}}}}});
              }},
             count, concurrency, seconds) &&
         ok;
    service.stop();
    return ok ? 0 : 1;
}
