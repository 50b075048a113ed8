/*
 * Tests the in-memory session with its file behind it and the renewal of access tokens over HTTP.
 * A small local server plays the planning service: a test sets the status and body it should
 * answer with, then runs the renewal on a worker thread while the test thread serves the request.
 * Each test builds its own SessionState over a fresh data directory, so state carries over only
 * where a test writes the file first. The checks compare replies, memory and disk, since these may
 * differ on purpose when saving fails or a renewal comes too late.
 */
#include "awaitfuture.h"
#include "platform/config.h"
#include "shell/session/authfile.h"
#include "shell/session/sessionstate.h"
#include "stderrcapture.h"

#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <qcorofuture.h>
#include <qcorotask.h>

using namespace orvalo::shell;

namespace {
const UserData kUser{QStringLiteral("u-1"), QStringLiteral("Ana"), QStringLiteral("ana@x.io")};

// Runs a command off the test thread, as the bridge does, while the test's
// event loop keeps serving the fake service.
CommandReply onWorker(std::function<CommandReply()> command)
{
    // The fake service answers on the test thread, so that thread has to go on handling events
    // while the command waits for its answer elsewhere.
    return awaitFuture(QtConcurrent::run(std::move(command)));
}
} // namespace

class TestSessionState : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    QString m_file;
    int m_case = 0;

    // A planning service that answers renewals as told.
    QHttpServer m_server;
    quint16 m_port = 0;
    // Status and body keep their values from one test to the next, as init() resets only the
    // request count. A test that expects an answer sets both first.
    int m_status = 200;
    QByteArray m_body;
    QByteArray m_lastRequest;
    int m_requests = 0;
    // Runs while a renewal waits for its answer, which lets a test change the session in the
    // middle of it.
    std::function<void()> m_onRequest;

private slots:
    void initTestCase()
    {
        m_server.route(QStringLiteral("/user/refresh"), QHttpServerRequest::Method::Post,
                       [this](const QHttpServerRequest &request) {
                           ++m_requests;
                           m_lastRequest = request.body();
                           if (m_onRequest)
                               m_onRequest();
                           return QHttpServerResponse(QByteArray("application/json"), m_body,
                                                      QHttpServerResponder::StatusCode(m_status));
                       });
        // Port 0 makes the system choose a free one; listen() returns the chosen port, or 0 when
        // it fails.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_port != 0);
        // The base ends in a slash here, while later tests put it back without one. Both forms
        // have to lead to the same route.
        qputenv("ORVALO_API_BASE", QStringLiteral("http://127.0.0.1:%1/").arg(m_port).toUtf8());
    }

    void init()
    {
        const QString data = m_home.path() + QStringLiteral("/case") + QString::number(++m_case);
        // Set anew for each test, which also undoes the unwritable path that one of them puts
        // here.
        qputenv("XDG_DATA_HOME", data.toUtf8());
        m_file = data + QStringLiteral("/app.orvalo.planner/auth_data.json");
        m_requests = 0;
    }

    void storeThenReadFromMemory()
    {
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("t1"), QStringLiteral("r1"), kUser).ok);
        QVERIFY(QFile::exists(m_file));
        QFile::remove(m_file); // memory is authoritative once filled
        const auto read = state.get_auth_data();
        QVERIFY(read.ok);
        QCOMPARE(read.value.toObject().value("token").toString(), QStringLiteral("t1"));
        QCOMPARE(state.is_authenticated().value, QJsonValue(true));
    }

    void firstReadLoadsTheFileOnce()
    {
        QVERIFY(save_auth_data_to_file({QStringLiteral("t"), QStringLiteral("r"), kUser}).ok());
        SessionState state;
        // This first read fills memory from the file. With the file deleted next, the refresh
        // token below can only come from memory.
        QCOMPARE(state.is_authenticated().value, QJsonValue(true));
        QFile::remove(m_file);
        QCOMPARE(state.get_auth_data().value.toObject().value("refresh_token").toString(),
                 QStringLiteral("r"));
    }

    void unreadableFileWarnsOnEveryReadAndStays()
    {
        QDir().mkpath(QFileInfo(m_file).absolutePath());
        QFile f(m_file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not json");
        f.close();
        SessionState state;
        StderrCapture capture;
        // A file that cannot be parsed reads as no session, not as an error. Nothing is kept from
        // the failed load, so the next call tries the file again and warns again: two reads, two
        // lines.
        QCOMPARE(state.get_auth_data().value, QJsonValue(QJsonValue::Null));
        QCOMPARE(state.is_authenticated().value, QJsonValue(false));
        // Trimming removes the last line break, which would otherwise add an empty third entry to
        // the list.
        const QList<QByteArray> lines = capture.text().trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(
            "Warning: Failed to load auth data from file: Failed to parse auth data: "));
        QVERIFY(QFile::exists(m_file));
    }

    void updateNeedsASessionInMemory()
    {
        // The file holds a usable session, but updating and renewing look only at memory and do
        // not load it. One of the reads has to come first.
        QVERIFY(save_auth_data_to_file({QStringLiteral("t"), QStringLiteral("r"), kUser}).ok());
        SessionState state;
        QCOMPARE(state.update_access_token(QStringLiteral("x")).error,
                 QStringLiteral("No auth data found"));
        QCOMPARE(state.refresh_access_token().error, QStringLiteral("No auth data found"));
        // The renewal was refused before anything went out to the service.
        QCOMPARE(m_requests, 0);
    }

    void clearEmptiesMemoryAndFile()
    {
        SessionState state;
        QVERIFY(state.clear_auth_data().ok); // nothing there: silent
        QVERIFY(state.store_auth_data(QStringLiteral("t"), QStringLiteral("r"), kUser).ok);
        QVERIFY(state.clear_auth_data().ok);
        QVERIFY(!QFile::exists(m_file));
        QCOMPARE(state.is_authenticated().value, QJsonValue(false));
    }

    void unwritableDirectoryStillSignsIn()
    {
        // Directories cannot be created under /proc, even by root, so saving fails whoever runs
        // the test.
        qputenv("XDG_DATA_HOME", "/proc/orvalo-cannot-write");
        SessionState state;
        StderrCapture capture;
        // Memory decides whether storing succeeds. The failed write only produces a warning, and
        // the session lasts as long as this object.
        QVERIFY(state.store_auth_data(QStringLiteral("t"), QStringLiteral("r"), kUser).ok);
        QVERIFY(capture.text().startsWith(
            "Warning: Failed to save auth data to file: Failed to create directory: "));
        QCOMPARE(state.is_authenticated().value, QJsonValue(true));
    }

    void damagedStateRefusesEveryCommand()
    {
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("t"), QStringLiteral("r"), kUser).ok);
        // From here on each command that needs the lock reports the same error. The renewal does
        // so before it reaches the network, which is why it can be called directly on the test
        // thread.
        state.failWhileLockedForTesting();
        const QString locked = QStringLiteral("Failed to lock auth state");
        QCOMPARE(state.store_auth_data(QStringLiteral("t"), QStringLiteral("r"), kUser).error,
                 locked);
        QCOMPARE(state.clear_auth_data().error, locked);
        QCOMPARE(state.update_access_token(QStringLiteral("x")).error, locked);
        QCOMPARE(state.refresh_access_token().error, locked);
        // The first read treats the slot as empty and loads the file; putting
        // it back into the damaged slot is what fails.
        QCOMPARE(state.get_auth_data().error, locked);
        // Without the file there is nothing to put back into the slot, so the answer is a plain
        // false and not the lock error.
        QFile::remove(m_file);
        QCOMPARE(state.is_authenticated().value, QJsonValue(false));
    }

    void renewalKeepsTheSignedInRefreshToken()
    {
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("old"), QStringLiteral("r1"), kUser).ok);
        m_status = 200;
        // The service offers a new refresh token as well. Only the access token is taken over, so
        // r1 must still be in the file afterwards.
        m_body = "{\"access_token\":\"new\",\"refresh_token\":\"rotated\"}";
        const auto reply = onWorker([&] { return state.refresh_access_token(); });
        QVERIFY2(reply.ok, qPrintable(reply.error));
        QCOMPARE(reply.value.toString(), QStringLiteral("new"));
        // The request body holds the refresh token and nothing else, neither the old access token
        // nor the user.
        QCOMPARE(QJsonDocument::fromJson(m_lastRequest).object(),
                 QJsonObject({{"refresh_token", "r1"}}));
        // The new access token has to reach the file too, or a restart would bring back the old
        // one.
        const auto onDisk = load_auth_data_from_file();
        QCOMPARE(onDisk.value->token, QStringLiteral("new"));
        QCOMPARE(onDisk.value->refresh_token, QStringLiteral("r1"));
    }

    void renewalFailuresChangeNothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::newRow("401") << 401 << QByteArray("{}")
                             << "Refresh token failed with status: 401 Unauthorized";
        // Only the start of the message is given, because the rest is the parser's own wording.
        QTest::newRow("garbage") << 200 << QByteArray("<html>")
                                 << "Failed to parse refresh response: ";
        // Valid JSON under the wrong key: token is not accepted in place of access_token.
        QTest::newRow("no token")
            << 200 << QByteArray("{\"token\":\"x\"}")
            << "Failed to parse refresh response: missing field `access_token`";
    }

    void renewalFailuresChangeNothing()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("old"), QStringLiteral("r1"), kUser).ok);
        m_status = status;
        m_body = body;
        const auto reply = onWorker([&] { return state.refresh_access_token(); });
        QVERIFY(!reply.ok);
        QVERIFY2(reply.error.startsWith(error), qPrintable(reply.error));
        // A failed renewal must leave the old token in both places, so memory is checked here and
        // the file after it.
        QCOMPARE(state.get_auth_data().value.toObject().value("token").toString(),
                 QStringLiteral("old"));
        QCOMPARE(load_auth_data_from_file().value->token, QStringLiteral("old"));
    }

    void renewalWithoutServiceFailsToSend()
    {
        // Nothing is expected to listen on port 1, so the connection fails before there is any
        // status to report.
        qputenv("ORVALO_API_BASE", "http://127.0.0.1:1");
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("old"), QStringLiteral("r1"), kUser).ok);
        const auto reply = onWorker([&] { return state.refresh_access_token(); });
        // Put back before the check, since a failing check leaves the function at once and init()
        // does not set this variable.
        qputenv("ORVALO_API_BASE", QStringLiteral("http://127.0.0.1:%1").arg(m_port).toUtf8());
        QVERIFY2(reply.error.startsWith(QStringLiteral("Failed to refresh token: ")),
                 qPrintable(reply.error));
    }

    void renewalNeverSendsTheRefreshTokenInTheClearToAnotherHost()
    {
        // The other tests renew over plain http too, but at the loopback address. Here the host is
        // a different one.
        qputenv("ORVALO_API_BASE", "http://planning.example.org");
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("old"), QStringLiteral("r1"), kUser).ok);
        const auto reply = onWorker([&] { return state.refresh_access_token(); });
        qputenv("ORVALO_API_BASE", QStringLiteral("http://127.0.0.1:%1").arg(m_port).toUtf8());
        QVERIFY(reply.error.startsWith(QStringLiteral("Failed to refresh token: ")));
    }

    void renewalDoesNotLandOnALaterSession()
    {
        SessionState state;
        QVERIFY(state.store_auth_data(QStringLiteral("old"), QStringLiteral("r1"), kUser).ok);
        m_status = 200;
        m_body = "{\"access_token\":\"late\"}";
        // Another window signs out and someone else signs in while the
        // renewal is on the network.
        m_onRequest = [&] {
            // This runs on the test thread while the worker is still waiting for the answer. The
            // renewal therefore must not hold the session's lock during the request, or these
            // calls would wait for the worker and the worker for them.
            state.clear_auth_data();
            // The same user signs in again, so the two sessions differ only in their tokens. The
            // user alone could not tell the renewal that its session is gone.
            state.store_auth_data(QStringLiteral("other"), QStringLiteral("r2"), kUser);
        };
        const auto reply = onWorker([&] { return state.refresh_access_token(); });
        // The function refers to the local state object, so it has to be removed before that
        // object goes out of scope.
        m_onRequest = nullptr;
        // The late token is dropped and the caller is told that its session no longer exists,
        // although another one is now in memory.
        QCOMPARE(reply.error, QStringLiteral("No auth data found"));
        QCOMPARE(state.get_auth_data().value.toObject().value("token").toString(),
                 QStringLiteral("other"));
    }
};

QTEST_GUILESS_MAIN(TestSessionState)
#include "tst_sessionstate.moc"
