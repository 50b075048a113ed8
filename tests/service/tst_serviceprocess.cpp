/*
 * Starts the service binary as a separate process and checks what can be seen from outside: exit
 * codes, output, HTTP replies, logs and the stored data. Most tests take a fresh database URL,
 * pass it to launch(), talk to the address it returns and then end the process with terminate()
 * and waitForFinished(). launch() depends on the service printing its address as the first line of
 * standard output. Tests that need a temporary directory declare it before their processes, so
 * when a check fails and returns early, the process is killed before its directory is removed.
 */
#include "service/storage/database.h"
#include "servicetestkit.h"

#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <sys/resource.h>

using namespace orvalo::service;
using namespace orvalo::service::testing;

// The standalone binary as an operator runs it.
class TestServiceProcess : public QObject
{
    Q_OBJECT

private:
    // Empty when the variable is not set, which initTestCase() then reports.
    static QString binary() { return qEnvironmentVariable("ORVALO_SERVICE_BIN"); }

    // A transcription backend that answers every upload with the same text.
    struct FakeTranscriber
    {
        QTcpServer server;
        FakeTranscriber()
        {
            // No port is given, so the system picks a free one; the test reads it back with
            // serverPort().
            server.listen(QHostAddress::LocalHost);
            QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
                QTcpSocket *socket = server.nextPendingConnection();
                // Each connection has its own buffer, kept alive by the lambda that holds it.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    *buffer += socket->readAll();
                    // A request can arrive in several pieces. Nothing is answered until the blank
                    // line that ends the headers is there, and then the whole body.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Header names ignore case, hence (?i). Without a length the capture is empty
                    // and converts to 0, so such a request is answered as soon as its headers end.
                    const QRegularExpressionMatch length =
                        QRegularExpression("(?i)content-length: *(\\d+)")
                            .match(QString::fromLatin1(buffer->left(end)));
                    // The 4 is the length of the blank-line marker: with the marker at 100 and a
                    // body of 50 bytes, the request is complete at 154 bytes.
                    if (buffer->size() < end + 4 + length.captured(1).toLongLong())
                        return;
                    const QByteArray body = R"({"text":"oi"})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only after the pending reply bytes have been written.
                    socket->disconnectFromHost();
                });
            });
        }
    };

    // Starts the service and answers its base URL once it says it is listening.
    static QUrl launch(QProcess &process, const QString &databaseUrl, const QStringList &extra = {})
    {
        process.start(binary(),
                      QStringList{"--listen", "127.0.0.1:0", "--database", databaseUrl} + extra);
        if (!process.waitForStarted(10000))
            return {};
        // waitForReadyRead() may return with only part of a line, so the loop goes on until a
        // whole one is there. It gives up when 20 seconds pass without output or the process ends.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20000))
                return {};
        }
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression("^Listening on (https?://127\\.0\\.0\\.1:(\\d+))$").match(line);
        if (!match.hasMatch() || match.captured(2).toInt() == 0) {
            qWarning() << "unexpected first line:" << line;
            return {};
        }
        return QUrl(match.captured(1));
    }

    // A failed QVERIFY2 in a helper returns from the helper only: the test is marked as failed,
    // but the caller carries on.
    static void verifyJson(const Reply &reply)
    {
        QVERIFY2(reply.object().value("message").isString(), reply.raw.constData());
    }

private slots:
    // When this fails, Qt Test skips all the tests in the class.
    void initTestCase() { QVERIFY2(QFile::exists(binary()), "ORVALO_SERVICE_BIN not set"); }

    void unknownOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        // A database is given here so that its absence cannot be what stops the service.
        QTest::newRow("bad listen")
            << QStringList{"--listen", "nowhere", "--database", "sqlite:/tmp/x"};
        QTest::newRow("no database") << QStringList{"--listen", "127.0.0.1:0"};
        QTest::newRow("bad ttl") << QStringList{"--database", "sqlite:/tmp/x", "--access-token-ttl",
                                                "soon"};
    }
    // Each bad command line must end the process by itself with code 2. The mention of --listen is
    // looked for in rows that never pass it, so it has to come from the service's own help text.
    // Standard output stays empty, as launch() expects nothing there but the address.
    void unknownOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(binary(), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardError().contains("--listen"));
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    // A deployment step: the schema is brought up to date once, before any instance starts.
    void migratesOnlyWhenAsked()
    {
        QTemporaryDir dir;
        const QString databaseUrl = TestService::freshDatabaseUrl(dir);
        QProcess process;
        // Nothing tells this process to stop: it must exit by itself, and the empty output shows
        // that it never announced an address.
        process.start(binary(), {"--database", databaseUrl, "--migrate-only"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        Database db;
        QString error;
        QVERIFY(db.open(databaseUrl, &error, Database::Schema::AsIs));
        QSqlQuery applied = db.exec("SELECT COUNT(*) FROM schema_migrations");
        QVERIFY(applied.next());
        // A lower bound, so that adding migrations does not break the test.
        QVERIFY(applied.value(0).toInt() >= 3);
    }

    void stopsCleanlyOnSigterm()
    {
        QTemporaryDir dir;
        QProcess process;
        const QUrl url =
            launch(process, TestService::freshDatabaseUrl(dir), {"--access-token-ttl", "60"});
        QVERIFY(url.isValid());
        Client client;
        client.setBaseUrl(url);
        // No token is sent, so 401 is the right answer and proves that the service is serving
        // before it is stopped.
        QCOMPARE(client.call("GET", "/tasks").status, 401);
        // Sends SIGTERM on Unix. A process that did not handle it would be reported as CrashExit,
        // so NormalExit with code 0 shows an orderly shutdown.
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        // Exactly one line on standard output.
        QVERIFY(process.readAllStandardOutput().trimmed().isEmpty());
    }

    void servesHttpsWithACertificate()
    {
        const QString openssl = QStandardPaths::findExecutable("openssl");
        if (openssl.isEmpty())
            QSKIP("openssl is needed to make a test certificate");
        QTemporaryDir dir;
        QProcess make;
        // Makes a self-signed certificate whose name is the address the test connects to. With
        // -nodes the key has no passphrase, so the service can load it without asking.
        make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                             "/CN=127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                             dir.filePath("cert.pem")});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        QProcess process;
        const QUrl url =
            launch(process, TestService::freshDatabaseUrl(dir),
                   {"--tls-cert", dir.filePath("cert.pem"), "--tls-key", dir.filePath("key.pem")});
        // launch() accepts both schemes, so the test must make sure it got https.
        QCOMPARE(url.scheme(), "https");
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(url.toString() + "/schedules/google/status"));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Trusts this one certificate and nothing else, which keeps certificate checking on
        // instead of ignoring TLS errors.
        tls.setCaCertificates(QSslCertificate::fromPath(dir.filePath("cert.pem")));
        request.setSslConfiguration(tls);
        QNetworkReply *reply = network.get(request);
        // The signal comes from the event loop, which runs only in wait() below, so the spy cannot
        // miss it.
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        // A 401 is an HTTP answer, so the TLS handshake must have succeeded; a failed handshake
        // would give another error and no status.
        QCOMPARE(reply->error(), QNetworkReply::AuthenticationRequiredError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        reply->deleteLater();
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
    }

    // Whatever logging anyone turns on, no token, password or key reaches the log.
    void noSecretInAnyLog()
    {
        FakeTranscriber backend;
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Turns on debug output for the logging categories, the setting in which a secret is most
        // likely to slip out.
        environment.insert("QT_LOGGING_RULES", "*.debug=true");
        const QString key = "sk-never-logged-0451";
        environment.insert("ORVALO_TRANSCRIBE_KEY", key);
        process.setProcessEnvironment(environment);
        const QUrl url =
            launch(process, TestService::freshDatabaseUrl(dir),
                   {"--transcribe-url",
                    QStringLiteral("http://127.0.0.1:%1/v1").arg(backend.server.serverPort())});
        QVERIFY(url.isValid());
        Client client;
        client.setBaseUrl(url);
        // The passwords and the key are unusual strings, so a match in the log cannot be chance.
        const QString password = "pw-never-logged-1729";
        const QString wrongPassword = "pw-wrong-never-logged-6174";
        const Session session = signUp(client, "quiet@example.com", password);
        QVERIFY(!session.accessToken.isEmpty());
        QCOMPARE(client.call("GET", "/tasks", {}, session.accessToken).status, 200);
        QCOMPARE(client
                     .call("POST", "/user/login",
                           QJsonObject{{"email", "quiet@example.com"}, {"password", wrongPassword}})
                     .status,
                 401);
        // Renewing yields another access token, which joins the list of strings searched for at
        // the end.
        const Reply renewed = client.call("POST", "/user/refresh",
                                          QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(renewed.status, 200);
        const QString renewedToken = renewed.object().value("access_token").toString();
        // The smallest useful upload: one part, with the boundary b that the Content-Type header
        // below names.
        const QByteArray note =
            "--b\r\nContent-Disposition: form-data; name=\"audio\"; "
            "filename=\"a.ogg\"\r\nContent-Type: audio/ogg\r\n\r\nOggS\r\n--b--\r\n";
        QCOMPARE(client
                     .callRaw("POST", "/agent/conversations/transcribe", note, renewedToken,
                              {{"Content-Type", "multipart/form-data; boundary=b"}})
                     .status,
                 200);
        // A refused request carries a token too.
        RawClient faulty(url);
        // Two Content-Length headers that disagree make the request malformed. It is written by
        // hand because an ordinary HTTP client would not send it, and it takes the token through
        // the error path.
        faulty.send("GET /tasks HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " +
                    session.accessToken.toLatin1() +
                    "\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n");
        QCOMPARE(faulty.readReply().status, 400);
        QCOMPARE(
            client
                .call("POST", "/user/logout", QJsonObject{{"refresh_token", session.refreshToken}})
                .status,
            204);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));

        // Read after the process has ended, so the log is complete.
        const QByteArray log = process.readAllStandardError() + process.readAllStandardOutput();
        // The log did record the requests, so the check below looked at something.
        QVERIFY2(log.contains("/tasks"), log.left(2000).constData());
        for (const QString &secret : {session.accessToken, session.refreshToken, renewedToken,
                                      password, wrongPassword, key})
            QVERIFY2(!log.contains(secret.toUtf8()), qPrintable("logged: " + secret));
    }

    // Idle connections beyond what the open-file limit allows make room for clients
    // that bring a request; the service neither refuses those nor falls over.
    void idleFloodUnderALowFileLimit()
    {
        QTemporaryDir dir;
        QProcess process;
        // Runs in the child between fork and exec, so the limit of 128 binds the service only and
        // the test can still open its 300 sockets.
        process.setChildProcessModifier([] {
            rlimit limit{128, 128};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        const QUrl url = launch(process, TestService::freshDatabaseUrl(dir));
        QVERIFY(url.isValid());
        std::vector<std::unique_ptr<RawClient>> flood;
        for (int i = 0; i < 300; ++i) {
            flood.push_back(std::make_unique<RawClient>(
                url, QHostAddress(QStringLiteral("127.0.0.%1").arg(20 + i / 60))));
            QVERIFY(flood.back()->isConnected());
        }
        // These come from an address outside the flood. A 401 with a JSON message is a full answer
        // from the service, not a dropped connection.
        for (int i = 0; i < 5; ++i) {
            const Reply reply = callFrom(url, QHostAddress("127.0.0.2"), "GET", "/tasks");
            QCOMPARE(reply.status, 401);
            verifyJson(reply);
        }
        QCOMPARE(process.state(), QProcess::Running);
        // Every connection beyond the capacity was closed by the service.
        int open = 0;
        for (const auto &client : flood) {
            // Lets the socket notice that the other side has closed; without it, isConnected()
            // could still report the old state.
            client->socket().waitForReadyRead(0);
            open += client->isConnected() ? 1 : 0;
        }
        // The service needs some of its 128 descriptors for other things, so fewer than 128
        // clients can still be connected.
        QVERIFY2(open < 128, qPrintable(QString::number(open)));
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Instances behind a load balancer share one PostgreSQL database: a session begun
    // on one goes on on the other, and the sign-in limits count across both.
    void twoInstancesShareOneDatabase()
    {
        if (!TestService::usesPostgres())
            QSKIP("needs PostgreSQL (tests/service/run-postgres.sh)");
        QTemporaryDir dir;
        const QString databaseUrl = TestService::freshDatabaseUrl(dir);
        QProcess first;
        QProcess second;
        const QUrl one = launch(first, databaseUrl);
        const QUrl two = launch(second, databaseUrl);
        QVERIFY(one.isValid() && two.isValid());
        Client a;
        a.setBaseUrl(one);
        Client b;
        b.setBaseUrl(two);

        const Session session = signUp(a, "both@example.com", "secret123");
        QVERIFY(!session.accessToken.isEmpty());
        // The refresh token was issued by the first instance and is used on the second; the access
        // token it yields must then work on both.
        const Reply renewed =
            b.call("POST", "/user/refresh", QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(renewed.status, 200);
        const QString token = renewed.object().value("access_token").toString();
        QCOMPARE(b.call("GET", "/user/" + session.userId, {}, token).status, 200);
        QCOMPARE(a.call("GET", "/user/" + session.userId, {}, token).status, 200);

        const QJsonObject wrong{{"email", "both@example.com"}, {"password", "wrong"}};
        // Attempts 0, 2 and 4 go to a, and 1 and 3 to b, so neither instance has seen all five
        // failures itself. Both must refuse the next sign-in, which needs a shared count.
        for (int i = 0; i < 5; ++i)
            QCOMPARE((i % 2 ? b : a).call("POST", "/user/login", wrong).status, 401);
        // The password is right this time, so 429 can come only from the limit.
        const QJsonObject right{{"email", "both@example.com"}, {"password", "secret123"}};
        QCOMPARE(a.call("POST", "/user/login", right).status, 429);
        QCOMPARE(b.call("POST", "/user/login", right).status, 429);

        // Logging out on one instance must end the session on the other as well.
        b.call("POST", "/user/logout", QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(
            a.call("POST", "/user/refresh", QJsonObject{{"refresh_token", session.refreshToken}})
                .status,
            401);
        first.terminate();
        second.terminate();
        QVERIFY(first.waitForFinished(10000) && second.waitForFinished(10000));
    }

    // A 201 is a promise that the task is stored. The test collects the titles that got one, kills
    // the service under load and looks for each title after a restart.
    void acknowledgedWritesSurviveKill9()
    {
        QTemporaryDir dir;
        const QString databaseUrl = TestService::freshDatabaseUrl(dir);
        QProcess process;
        QUrl url = launch(process, databaseUrl);
        QVERIFY(url.isValid());
        Client client;
        client.setBaseUrl(url);
        const Session session = signUp(client, "crash@example.com");
        QVERIFY(!session.accessToken.isEmpty());

        // Keep several writes in flight and kill the process in the middle of them.
        QSet<QString> acknowledged;
        // Numbers the titles, so each is unique and can stand for its task in the sets.
        int sent = 0;
        QEventLoop loop;
        // Each finished request starts the next one, so every call from outside begins a chain. It
        // is a std::function because the inner lambda has to call it by name.
        std::function<void()> sendOne = [&] {
            const QString title = QStringLiteral("task-%1").arg(sent++);
            QNetworkReply *reply = client.send(
                "POST", "/tasks",
                QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", title}, {"group", "G"}}}}},
                session.accessToken);
            // The reply and the title are copied since they are gone when sendOne returns; the
            // rest is captured by reference and outlives the loop. Using loop as the context drops
            // the connection when the loop is destroyed.
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, title] {
                reply->deleteLater();
                if (Client::read(reply).status == 201)
                    acknowledged.insert(title);
                // Ends the chain once the process is gone, rather than sending to a port where
                // nobody listens.
                if (process.state() == QProcess::NotRunning)
                    return;
                // The kill falls while the other three chains still have requests open, which is
                // the moment the test is after.
                if (acknowledged.size() >= 60) {
                    process.kill();
                    loop.quit();
                    return;
                }
                sendOne();
            });
        };
        for (int i = 0; i < 4; ++i)
            sendOne();
        loop.exec();
        QVERIFY(process.waitForFinished(10000));
        // kill() sends SIGKILL, which a process cannot handle, so CrashExit confirms that the
        // service had no chance to tidy up.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY(acknowledged.size() >= 60);

        QProcess restarted;
        url = launch(restarted, databaseUrl);
        QVERIFY(url.isValid());
        // The restarted service has a new port, so the client must be pointed at it.
        client.setBaseUrl(url);
        // Uses the same e-mail again; the tasks are listed with this session, so it has to lead to
        // the same account.
        const Session again = signUp(client, "crash@example.com");
        QSet<QString> stored;
        for (const QJsonValue &task : client.call("GET", "/tasks", {}, again.accessToken).array())
            stored.insert(task["title"].toString());
        // Only containment is checked: a task may have been stored just before the kill without
        // its 201 reaching the test, so extra titles are fine.
        QVERIFY2(stored.contains(acknowledged), "an acknowledged task was lost");
        restarted.terminate();
        QVERIFY(restarted.waitForFinished(10000));

        // Applies to SQLite only. The file is opened after the service has exited, and
        // integrity_check answers with the single row "ok" when it finds no damage.
        if (!TestService::usesPostgres()) {
            Database db;
            QString error;
            QVERIFY(db.open(databaseUrl, &error));
            QSqlQuery check = db.exec("PRAGMA integrity_check");
            QVERIFY(check.next());
            QCOMPARE(check.value(0).toString(), "ok");
        }
    }
};

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "tst_serviceprocess.moc"
