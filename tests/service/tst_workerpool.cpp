// Group commit on SQLite: the writes of several requests share one transaction and
// one durable commit. What must hold is what a request's answer promises: every
// acknowledged write is there, a refused one left nothing, and a batch that could
// not be committed acknowledged nothing.
#include "service/http/workerpool.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <condition_variable>
#include <future>
#include <thread>

using namespace orvalo::service;

namespace {

// Routes over a notes table: "/notes/{text}" writes one in a transaction of its own
// and refuses texts starting with "bad" after writing them; "/hold" keeps the writer
// busy until released; "/break" ends the batch's transaction from inside, as a
// failing disk or a full one does.
class NotesWorker : public Worker
{
public:
    NotesWorker(const std::shared_future<void> *release, std::promise<void> *held)
        : m_release(release), m_held(held)
    {}

    bool open(const QString &url, QString *error)
    {
        if (!m_db.open(url, error, Database::Schema::AsIs))
            return false;
        m_router.add(
            Method::Post, QStringLiteral("/hold"),
            [this](Request &) {
                const std::shared_future<void> release = *m_release;
                m_held->set_value();
                release.wait();
                return Response::raw("{}", 201);
            },
            Router::Access::Public);
        m_router.add(
            Method::Post, QStringLiteral("/notes/{text}"),
            [this](Request &request) {
                Transaction transaction(m_db);
                m_db.execUpdate(QStringLiteral("INSERT INTO notes (text) VALUES (?)"),
                                {request.params.at(0)});
                if (request.params.at(0).startsWith(QLatin1String("bad")))
                    throw DomainError::conflict(QStringLiteral("refused"));
                transaction.commit();
                return Response::raw("{}", 201);
            },
            Router::Access::Public);
        m_router.add(
            Method::Post, QStringLiteral("/break"),
            [this](Request &) {
                m_db.exec(QStringLiteral("ROLLBACK"));
                return Response::raw("{}", 201);
            },
            Router::Access::Public);
        return true;
    }
    const Router &router() const override { return m_router; }
    Database &database() override { return m_db; }

private:
    Database m_db;
    Router m_router;
    const std::shared_future<void> *m_release;
    std::promise<void> *m_held;
};

// Answers by request, gathered from the worker threads.
class Answers
{
public:
    std::function<void(Response)> slot(const QString &name)
    {
        return [this, name](Response response) {
            std::lock_guard lock(m_mutex);
            m_statuses.insert(name, response.status);
            m_arrived.notify_all();
        };
    }
    // Waits for `count` answers; the statuses by request.
    QHash<QString, int> wait(int count)
    {
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [&] { return m_statuses.size() >= count; });
        return m_statuses;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    QHash<QString, int> m_statuses;
};

Request post(const QString &path, quint64 connection)
{
    Request request;
    request.method = Method::Post;
    request.path = path;
    request.connection = connection;
    return request;
}

} // namespace

class TestWorkerPool : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_url;
    std::promise<void> m_releasePromise;
    std::shared_future<void> m_release;
    std::promise<void> m_held;
    WorkerPool m_pool;

    QStringList notes()
    {
        Database db;
        QString error;
        if (!db.open(m_url, &error, Database::Schema::AsIs))
            qFatal("cannot read the notes");
        QStringList texts;
        QSqlQuery rows = db.exec(QStringLiteral("SELECT text FROM notes ORDER BY text"));
        while (rows.next())
            texts << rows.value(0).toString();
        return texts;
    }
    // Keeps the writer inside a batch until release() is called.
    void hold(Answers &answers)
    {
        m_held = {};
        m_releasePromise = {};
        m_release = m_releasePromise.get_future().share();
        m_pool.submit(post(QStringLiteral("/hold"), 99), answers.slot(QStringLiteral("hold")));
        m_held.get_future().wait();
    }
    void release() { m_releasePromise.set_value(); }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_url = QStringLiteral("sqlite:") + m_dir->filePath(QStringLiteral("notes.sqlite"));
        Database schema;
        QString error;
        QVERIFY2(schema.open(m_url, &error, Database::Schema::AsIs), qPrintable(error));
        schema.execSchema(
            QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT NOT NULL)"));
        const bool started = m_pool.start(
            2, 1, true,
            [this](QString *failure) -> std::unique_ptr<Worker> {
                // Each worker reads the current hold through the test's members.
                auto worker = std::make_unique<NotesWorker>(&m_release, &m_held);
                if (!worker->open(m_url, failure))
                    return nullptr;
                return worker;
            },
            &error);
        QVERIFY2(started, qPrintable(error));
    }
    void cleanup() { m_pool.stop(); }

    void writersTakingTurnsAreAllAcknowledgedAndKept()
    {
        // Clients that each wait for their answer before writing again, as a
        // browser or a load tester does: the batches wait for one another's writers.
        constexpr int kClients = 4;
        constexpr int kWrites = 25;
        std::vector<std::thread> clients;
        std::atomic<int> acknowledged = 0;
        for (int client = 1; client <= kClients; ++client) {
            clients.emplace_back([&, client] {
                for (int i = 0; i < kWrites; ++i) {
                    std::promise<int> status;
                    m_pool.submit(
                        post(QStringLiteral("/notes/c%1-%2").arg(client).arg(i, 2, 10, QChar('0')),
                             quint64(client)),
                        [&status](Response response) { status.set_value(response.status); });
                    if (status.get_future().get() == 201)
                        ++acknowledged;
                }
            });
        }
        for (std::thread &client : clients)
            client.join();
        QCOMPARE(acknowledged.load(), kClients * kWrites);
        QCOMPARE(notes().size(), kClients * kWrites);
    }

    void aRefusedWriteLeavesTheRestOfItsBatch()
    {
        Answers answers;
        hold(answers);
        // All of these wait behind the held batch and run together in the next one.
        const QStringList texts = {"a1", "a2", "bad", "a3", "a4"};
        for (int i = 0; i < texts.size(); ++i)
            m_pool.submit(post("/notes/" + texts.at(i), quint64(i + 1)), answers.slot(texts.at(i)));
        release();
        const QHash<QString, int> statuses = answers.wait(int(texts.size()) + 1);
        for (const QString &text : texts)
            QCOMPARE(statuses.value(text), text == "bad" ? 409 : 201);
        QCOMPARE(notes(), QStringList({"a1", "a2", "a3", "a4"}));
    }

    void aBatchThatCannotCommitAcknowledgesNothing()
    {
        Answers answers;
        hold(answers);
        const QStringList names = {"b1", "break", "b2"};
        m_pool.submit(post("/notes/b1", 1), answers.slot("b1"));
        m_pool.submit(post("/break", 2), answers.slot("break"));
        m_pool.submit(post("/notes/b2", 3), answers.slot("b2"));
        release();
        const QHash<QString, int> statuses = answers.wait(4);
        for (const QString &name : names)
            QCOMPARE(statuses.value(name), 503);
        QVERIFY(notes().isEmpty());

        // The writer carries on with the next batch.
        Answers later;
        m_pool.submit(post("/notes/after", 1), later.slot("after"));
        QCOMPARE(later.wait(1).value("after"), 201);
        QCOMPARE(notes(), QStringList{"after"});
    }

    void postedWorkIsHeardOfOnceDurable_data()
    {
        QTest::addColumn<bool>("breakBatch");
        QTest::newRow("committed") << false;
        QTest::newRow("the batch fails") << true;
    }

    // Work that a network thread hands over joins the writer's batches like a request:
    // its caller hears of it after the commit, and of nothing when the commit failed.
    void postedWorkIsHeardOfOnceDurable()
    {
        QFETCH(bool, breakBatch);
        Answers answers;
        hold(answers);
        struct Heard
        {
            std::promise<void> done;
            QString failure;
            QStringList notesThen;
        };
        Heard kept;
        Heard refused;
        auto outcome = [this](Heard *heard) {
            return [this, heard](std::exception_ptr failure) {
                try {
                    if (failure)
                        std::rethrow_exception(failure);
                } catch (const DomainError &error) {
                    heard->failure = error.message().toString();
                }
                heard->notesThen = notes();
                heard->done.set_value();
            };
        };
        m_pool.post(
            DatabaseThreads::Work::Writes,
            [](Database &db) {
                db.execUpdate(QStringLiteral("INSERT INTO notes (text) VALUES ('posted')"));
            },
            outcome(&kept));
        m_pool.post(
            DatabaseThreads::Work::Writes,
            [](Database &) { throw DomainError::conflict(QStringLiteral("refused")); },
            outcome(&refused));
        if (breakBatch)
            m_pool.submit(post("/break", 2), answers.slot("break"));
        release();
        kept.done.get_future().wait();
        refused.done.get_future().wait();
        if (breakBatch) {
            QVERIFY(kept.failure.contains(QStringLiteral("indisponível")));
            QVERIFY(refused.failure.contains(QStringLiteral("indisponível")));
            QVERIFY(notes().isEmpty());
        } else {
            QVERIFY(kept.failure.isEmpty());
            // Already there for anyone to read when its caller heard of it.
            QCOMPARE(kept.notesThen, QStringList{"posted"});
            QCOMPARE(refused.failure, QStringLiteral("refused"));
        }
        answers.wait(breakBatch ? 2 : 1);
    }
};

QTEST_GUILESS_MAIN(TestWorkerPool)
#include "tst_workerpool.moc"
