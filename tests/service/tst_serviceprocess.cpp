/*
 * Runs the service executable as a child process and checks it from outside, through its
 * arguments, environment, output, exit code, network replies and database. Tests that expect it to
 * end by itself start it directly. The others go through launch, which waits for the announced
 * address and returns the base URL their clients use. They then stop the process and look at what
 * it left behind. The test object holds no data, so each test builds its own directory, processes
 * and clients. External services are played by servers inside the test process, which answer only
 * while its event loop runs.
 */
#include "googlestandin.h"
#include "service/storage/database.h"
#include "servicetestkit.h"

#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QSqlError>
#include <QSqlQuery>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>
#include <sys/resource.h>

using namespace orvalo::service;
using namespace orvalo::service::testing;

// The standalone binary as an operator runs it.
class TestServiceProcess : public QObject
{
    Q_OBJECT

private:
    // The path is read from the environment at each call and is empty when the variable is unset,
    // which initTestCase turns into a failure.
    static QString binary() { return qEnvironmentVariable("ORVALO_SERVICE_BIN"); }

    // A transcription backend that answers every upload with the same text.
    struct FakeTranscriber
    {
        // This is also the context object of the connection handler and the parent of the accepted
        // sockets, so they all go when the struct does.
        QTcpServer server;
        FakeTranscriber()
        {
            // With no port given the system picks a free one. The caller reads it back with
            // serverPort() to build the URL it hands to the service.
            server.listen(QHostAddress::LocalHost);
            QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
                QTcpSocket *socket = server.nextPendingConnection();
                // A request may arrive in several pieces, each raising readyRead. The handler's
                // captured pointer keeps the bytes between calls, separately for each connection.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, buffer] {
                    *buffer += socket->readAll();
                    // The blank line ends the headers. Until it has arrived, the handler returns
                    // and waits for more data.
                    const qsizetype end = buffer->indexOf("\r\n\r\n");
                    if (end < 0)
                        return;
                    // Only the header part is searched, so the same words inside an upload can't
                    // match. Without the header the capture is empty and counts as 0, which makes
                    // the request complete at the blank line.
                    const QRegularExpressionMatch length =
                        QRegularExpression("(?i)content-length: *(\\d+)")
                            .match(QString::fromLatin1(buffer->left(end)));
                    // The 4 is the length of the blank-line separator. With 100 bytes of headers
                    // before it and a Content-Length of 120, the answer waits until 224 bytes are
                    // in.
                    if (buffer->size() < end + 4 + length.captured(1).toLongLong())
                        return;
                    const QByteArray body = R"({"text":"oi"})";
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                                  "Connection: close\r\nContent-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    // Closes only after the bytes written above have been sent, in keeping with
                    // the Connection: close header.
                    socket->disconnectFromHost();
                });
            });
        }
    };

    // Starts the service and answers its base URL once it says it is listening.
    static QUrl launch(QProcess &process, const QString &databaseUrl, const QStringList &extra = {})
    {
        // Port 0 lets the system choose, so several instances can run side by side. The extra
        // arguments come last. An empty URL is the sign of failure, so callers must check the
        // result.
        process.start(binary(),
                      QStringList{"--listen", "127.0.0.1:0", "--database", databaseUrl} + extra);
        if (!process.waitForStarted(10000))
            return {};
        // Output may come in fragments, so this waits for a whole line. The 20 seconds apply to
        // each wait, and a process that exits without printing a line also ends up in the empty
        // return.
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(20000))
                return {};
        }
        // Takes one line only. Anything printed after it stays in the process's buffer, which is
        // what lets stopsCleanlyOnSigterm check that there was nothing more.
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression("^Listening on (https?://127\\.0\\.0\\.1:(\\d+))$").match(line);
        if (!match.hasMatch() || match.captured(2).toInt() == 0) {
            qWarning() << "unexpected first line:" << line;
            return {};
        }
        return QUrl(match.captured(1));
    }

    // QVERIFY2 returns from this helper and not from its caller. A failure here marks the test as
    // failed, but the caller goes on with its next statement.
    static void verifyJson(const Reply &reply)
    {
        QVERIFY2(reply.object().value("message").isString(), reply.raw.constData());
    }

private slots:
    // When this fails, QtTest runs none of the test functions, so a missing binary is reported
    // once and not as a series of failed starts.
    void initTestCase() { QVERIFY2(QFile::exists(binary()), "ORVALO_SERVICE_BIN not set"); }

    // Each row pairs a command line with a piece of the error text it must produce. A row should
    // be wrong in one respect only, or another complaint could come first and hide the one under
    // test.
    void unknownOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("reason");
        // A valid database option, added to rows about something else so that they aren't refused
        // for lacking a database.
        const QStringList sqlite{"--database", "sqlite:/tmp/x"};
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << QByteArray("frobnicate");
        QTest::newRow("bad listen")
            << QStringList{"--listen", "nowhere"} + sqlite << QByteArray("--listen needs");
        QTest::newRow("no database")
            << QStringList{"--listen", "127.0.0.1:0"} << QByteArray("--database is required");
        QTest::newRow("bad ttl") << sqlite + QStringList{"--access-token-ttl", "soon"}
                                 << QByteArray("--access-token-ttl");
        QTest::newRow("no connections") << sqlite + QStringList{"--database-connections", "0"}
                                        << QByteArray("--database-connections needs");
        QTest::newRow("negative connections")
            << sqlite + QStringList{"--database-connections", "-3"}
            << QByteArray("--database-connections needs");
        // Unlike 0 and -3 above, this value is refused with the message that states the allowed
        // range.
        QTest::newRow("absurd connections")
            << sqlite + QStringList{"--database-connections", "100000"}
            << QByteArray("database connections must be between 3 and 512");
        // 2 is just under the lower bound of 3. The expected text is the longer one that names
        // SQLite.
        QTest::newRow("too few for SQLite's writer")
            << sqlite + QStringList{"--database-connections", "2"}
            << QByteArray("database connections must be between 3 and 512 on SQLite");
        // 4 connections lie within the range of 3 to 512, so the refusal can only come from
        // comparing them with the 6 workers.
        QTest::newRow("more threads than connections")
            << sqlite + QStringList{"--database-connections", "4", "--workers", "6"}
            << QByteArray("more than the 4 allowed");
        QTest::newRow("no minutes before the model is let go")
            << sqlite + QStringList{"--transcription-release-minutes", "0"}
            << QByteArray("--transcription-release-minutes needs");
        // A complete client, id and secret together, so that the rows using it get past the check
        // for a missing secret.
        const QStringList google{"--google-client-id", "id.apps.example", "--google-client-secret",
                                 "secret"};
        QTest::newRow("a Google client without its secret")
            << sqlite + QStringList{"--google-client-id", "id.apps.example"}
            << QByteArray("needs its secret");
        QTest::newRow("Google's address in plain http")
            << sqlite + google + QStringList{"--google-token-url", "http://oauth.example/token"}
            << QByteArray("--google-token-url needs an https URL");
        // The same client is combined with a listening address that isn't limited to loopback, and
        // no redirect URL is given.
        QTest::newRow("Google beyond this machine without a way back")
            << QStringList{"--listen", "0.0.0.0:0"} + sqlite + google
            << QByteArray("--google-redirect-url is needed");
        QTest::newRow("Google over PostgreSQL without a shared key")
            << QStringList{"--database", "postgresql://orvalo@/orvalo"} + google
            << QByteArray("a key shared by every instance");
    }
    // The process must end by itself with exit code 2. The text "--listen" is expected on standard
    // error in every row, whatever the reason, and standard output must stay empty because launch
    // takes its first line as the address.
    void unknownOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, reason);
        QProcess process;
        process.start(binary(), arguments);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 2);
        const QByteArray said = process.readAllStandardError();
        QVERIFY2(said.contains(reason), said.constData());
        QVERIFY(said.contains("--listen"));
        QVERIFY(process.readAllStandardOutput().isEmpty());
    }

    // A deployment step: the schema is brought up to date once, before any instance starts.
    void migratesOnlyWhenAsked()
    {
        // Declared before the process, here and in the other tests, so it is destroyed after it:
        // the directory isn't removed while the service may still be using it.
        QTemporaryDir dir;
        const QString databaseUrl = TestService::freshDatabaseUrl(dir);
        QProcess process;
        process.start(binary(), {"--database", databaseUrl, "--migrate-only"});
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        Database db;
        QString error;
        // The check rests on AsIs leaving the schema as it is found. If opening the database
        // applied migrations too, the count below would say nothing about the process.
        QVERIFY(db.open(databaseUrl, &error, Database::Schema::AsIs));
        QSqlQuery applied = db.exec("SELECT COUNT(*) FROM schema_migrations");
        QVERIFY(applied.next());
        // A lower bound and not an exact number, so adding a migration doesn't break the test.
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
        // An answer, even a 401 for the missing token, shows that the service is really serving
        // before it is told to stop.
        QCOMPARE(client.call("GET", "/tasks").status, 401);
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        // A process killed by the signal itself would be reported as CrashExit. NormalExit with
        // code 0 means it handled SIGTERM and returned from its main function or called exit.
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
        // Makes a self-signed certificate for the address the client will connect to. The key has
        // no passphrase, since nobody is there to type one.
        make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                             "/CN=127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                             dir.filePath("cert.pem")});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        QProcess process;
        const QUrl url =
            launch(process, TestService::freshDatabaseUrl(dir),
                   {"--tls-cert", dir.filePath("cert.pem"), "--tls-key", dir.filePath("key.pem")});
        // The scheme comes from the line the service announced. A failed launch gives an empty
        // URL, so this check catches that as well.
        QCOMPARE(url.scheme(), "https");
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(url.toString() + "/schedules/google/status"));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Replaces the client's list of authorities with this one certificate. It is self-signed,
        // so it is its own issuer, and the handshake succeeds without turning verification off.
        tls.setCaCertificates(QSslCertificate::fromPath(dir.filePath("cert.pem")));
        request.setSslConfiguration(tls);
        QNetworkReply *reply = network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        // This error stands for HTTP status 401, while a TLS failure would give a different one.
        // The request therefore passed the handshake and was answered by the service itself.
        QCOMPARE(reply->error(), QNetworkReply::AuthenticationRequiredError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        reply->deleteLater();
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
    }

    // Whatever logging anyone turns on, no token, password or key reaches the log.
    void noSecretInAnyLog()
    {
        // Lives in this thread, so it can answer the service only while the transcribe call below
        // keeps the event loop running.
        FakeTranscriber backend;
        QTemporaryDir dir;
        QProcess process;
        // Setting a process environment replaces the inherited one entirely, so the new variables
        // are added to a copy of the current one.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_LOGGING_RULES", "*.debug=true");
        // This key and the passwords below are distinctive strings, so finding one in the log
        // can't be a coincidence.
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
        const QString password = "pw-never-logged-1729";
        const QString wrongPassword = "pw-wrong-never-logged-6174";
        const Session session = signUp(client, "quiet@example.com", password);
        QVERIFY(!session.accessToken.isEmpty());
        QCOMPARE(client.call("GET", "/tasks", {}, session.accessToken).status, 200);
        // A failed login takes a different path from a successful one, so the wrong password is
        // one of the strings searched for at the end.
        QCOMPARE(client
                     .call("POST", "/user/login",
                           QJsonObject{{"email", "quiet@example.com"}, {"password", wrongPassword}})
                     .status,
                 401);
        // Adds a second access token to the search, one issued by a refresh and not by the
        // sign-up.
        const Reply renewed = client.call("POST", "/user/refresh",
                                          QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(renewed.status, 200);
        const QString renewedToken = renewed.object().value("access_token").toString();
        // The multipart body is written by hand. Its boundary is "b", as the Content-Type header
        // below says, so a part opens with "--b" and the body ends with "--b--".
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
        // Two Content-Length headers that disagree make the request malformed. It goes through a
        // raw connection so that the exact bytes are sent.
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
        // The log is read only after the process has ended, so messages written during shutdown
        // are included.
        QVERIFY(process.waitForFinished(10000));

        // Both channels are joined, so it doesn't matter which one a message went to. Only the
        // first line of standard output is absent, as launch has already read it.
        const QByteArray log = process.readAllStandardError() + process.readAllStandardOutput();
        // The log did record the requests, so the check below looked at something.
        QVERIFY2(log.contains("/tasks"), log.left(2000).constData());
        for (const QString &secret : {session.accessToken, session.refreshToken, renewedToken,
                                      password, wrongPassword, key})
            QVERIFY2(!log.contains(secret.toUtf8()), qPrintable("logged: " + secret));
    }

    // The operator's Google client from the environment (out of the process list), with
    // the token key made beside an SQLite database: a whole sign-in against the stand-in.
    void googleClientFromTheEnvironment()
    {
        // Started before the service, because its URLs go into the environment the service is
        // launched with.
        orvalo::testing::GoogleStandIn google;
        QVERIFY(google.start());
        // The id and secret must equal the two environment values below, or the two sides would
        // not agree on the client.
        google.setClient("desktop.apps.example", "GOCSPX-from-the-environment");
        google.addAccount({{}, "ana@gmail.example", "Ana", true});
        QTemporaryDir dir;
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("ORVALO_GOOGLE_CLIENT_ID", "desktop.apps.example");
        environment.insert("ORVALO_GOOGLE_CLIENT_SECRET", "GOCSPX-from-the-environment");
        environment.insert("ORVALO_GOOGLE_AUTH_URL", google.authorizationUrl().toString());
        environment.insert("ORVALO_GOOGLE_TOKEN_URL", google.tokenUrl().toString());
        environment.insert("ORVALO_GOOGLE_USERINFO_URL", google.userInfoUrl().toString());
        process.setProcessEnvironment(environment);
        // The path is written out here and not taken from freshDatabaseUrl, so the test uses
        // SQLite in any setup and knows the directory where the key file must appear.
        const QString database = dir.filePath("planning.sqlite");
        const QUrl url = launch(process, "sqlite:" + database);
        QVERIFY(url.isValid());
        // Runs on each way out, including the early return of a failed check, and before the
        // process object is destroyed because it is declared after it.
        auto stop = qScopeGuard([&] {
            process.terminate();
            process.waitForFinished(10000);
        });
        // Linux shows a process's arguments here, separated by zero bytes. Searching the raw bytes
        // for the start of the secret covers all of them.
        QFile arguments(QStringLiteral("/proc/%1/cmdline").arg(process.processId()));
        QVERIFY(arguments.open(QIODevice::ReadOnly));
        QVERIFY(!arguments.readAll().contains("GOCSPX"));
        const QFileInfo key(dir.filePath("google-token.key"));
        QVERIFY(key.exists());
        // Removes the owner's read and write bits and expects nothing to remain. Mode 0600 passes,
        // while 0640 would leave the group's read bit and fail.
        QCOMPARE(key.permissions() &
                     ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
                 QFileDevice::Permissions());

        Client client;
        client.setBaseUrl(url);
        // The reply carries the address to open and a state value. The poll below uses that state
        // to ask for the result of this same sign-in.
        const Reply started = client.call("POST", "/user/auth/google/init");
        QCOMPARE(started.status, 200);
        orvalo::testing::ConsentBrowser browser;
        const auto page = browser.open(QUrl(started.object().value("authUrl").toString()));
        QCOMPARE(page.heading(), QStringLiteral("Login concluído!"));
        QCOMPARE(page.url.port(), url.port());
        const Reply signedIn = client.call("GET", "/user/auth/google/poll/" +
                                                      started.object().value("state").toString());
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.object().value("user").toObject().value("email").toString(),
                 QStringLiteral("ana@gmail.example"));
    }

    // Idle connections beyond what the open-file limit allows make room for clients
    // that bring a request; the service neither refuses those nor falls over.
    void idleFloodUnderALowFileLimit()
    {
        QTemporaryDir dir;
        QProcess process;
        // The modifier runs in the child between fork and exec, so the limit holds for the service
        // and leaves this process free to open its 300 sockets.
        process.setChildProcessModifier([] {
            // The first number is the soft limit and the second the hard one. With both at 128, an
            // unprivileged process can't raise its own limit.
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
        for (int i = 0; i < 5; ++i) {
            // The requests come from an address that holds none of the idle connections. The 401
            // is the normal reply without a token, so it counts as being served.
            const Reply reply = callFrom(url, QHostAddress("127.0.0.2"), "GET", "/tasks");
            QCOMPARE(reply.status, 401);
            verifyJson(reply);
        }
        QCOMPARE(process.state(), QProcess::Running);
        // Every connection beyond the capacity was closed by the service.
        int open = 0;
        for (const auto &client : flood) {
            // A wait of zero lets the socket notice a close that has already arrived. Without it
            // isConnected could still report the old state.
            client->socket().waitForReadyRead(0);
            open += client->isConnected() ? 1 : 0;
        }
        // The service can't hold 128 sockets, because its limit of 128 also covers its standard
        // streams, listening socket and database files.
        QVERIFY2(open < 128, qPrintable(QString::number(open)));
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
    }

    // Below what its own database files and pool need, the service says so in one
    // line at start instead of failing clients without a word.
    void saysWhenTheFileLimitIsTooLow()
    {
        QTemporaryDir dir;
        QProcess process;
        process.setChildProcessModifier([] {
            rlimit limit{48, 48};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        // The limit of 48 must not stop the service from starting: it still announces its address,
        // and the warning is looked for on standard error after it has ended.
        QVERIFY(launch(process, TestService::freshDatabaseUrl(dir)).isValid());
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
        const QStringList lines = QString::fromUtf8(process.readAllStandardError())
                                      .split(QLatin1Char('\n'))
                                      .filter(QStringLiteral("too low to serve anyone"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains("raise it to at least"), qPrintable(lines.first()));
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
        // The refresh token was issued by the first instance and is used on the second. The new
        // access token must then be accepted by both.
        const Reply renewed =
            b.call("POST", "/user/refresh", QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(renewed.status, 200);
        const QString token = renewed.object().value("access_token").toString();
        QCOMPARE(b.call("GET", "/user/" + session.userId, {}, token).status, 200);
        QCOMPARE(a.call("GET", "/user/" + session.userId, {}, token).status, 200);

        const QJsonObject wrong{{"email", "both@example.com"}, {"password", "wrong"}};
        // Attempts 0, 2 and 4 go to the first instance, 1 and 3 to the second. Each alone sees
        // only 3 or 2 failures, so the 429 for the right password below shows that they are added
        // up.
        for (int i = 0; i < 5; ++i)
            QCOMPARE((i % 2 ? b : a).call("POST", "/user/login", wrong).status, 401);
        const QJsonObject right{{"email", "both@example.com"}, {"password", "secret123"}};
        QCOMPARE(a.call("POST", "/user/login", right).status, 429);
        QCOMPARE(b.call("POST", "/user/login", right).status, 429);

        // The session is ended on the second instance. The refused refresh on the first shows that
        // the logout took effect there too.
        b.call("POST", "/user/logout", QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(
            a.call("POST", "/user/refresh", QJsonObject{{"refresh_token", session.refreshToken}})
                .status,
            401);
        first.terminate();
        second.terminate();
        QVERIFY(first.waitForFinished(10000) && second.waitForFinished(10000));
    }

    // Instances share a PostgreSQL server that allows few clients: each holds no more
    // connections than it is given, all of them together serve a concurrent load, and
    // when the server refuses new connections the service answers 503 and recovers
    // by itself once there is room, without losing an acknowledged write.
    void instancesShareAServerWithFewConnections()
    {
        if (!TestService::usesPostgres())
            QSKIP("needs PostgreSQL (tests/service/run-postgres.sh)");
        QTemporaryDir dir;
        const QUrl server(TestService::freshDatabaseUrl(dir));
        // The server's own limit is shared by every suite of the run; a role of ours
        // with a limit of 20 connections is refused the same way (SQLSTATE 53300).
        constexpr int kServerLimit = 20;
        constexpr int kInstances = 4;
        // Four instances with 4 connections each make 16, which stays under the role's 20, so the
        // load phase must pass without a refusal.
        constexpr int kConnections = 4;
        // Runs over the connection named "admin", which isn't subject to the role's limit. A
        // failed statement is only logged, and the query returned then has no rows.
        auto adminQuery = [&](const QString &sql) {
            QSqlDatabase db = QSqlDatabase::database(QStringLiteral("admin"));
            QSqlQuery query(db);
            if (!query.exec(sql))
                qWarning() << sql << query.lastError().text();
            return query;
        };
        {
            // The handle lives in its own block, because Qt wants no handle left when
            // removeDatabase is called. Later users look the connection up by name.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "admin");
            db.setHostName(QUrlQuery(server).queryItemValue("host", QUrl::FullyDecoded));
            db.setUserName(server.userName());
            db.setDatabaseName(server.path().mid(1));
            QVERIFY(db.open());
        }
        const auto closeAdmin = qScopeGuard([] { QSqlDatabase::removeDatabase("admin"); });
        // Roles belong to the whole server and not to one database, so one left by an earlier run
        // must go before it can be created again.
        adminQuery("DROP ROLE IF EXISTS orvalo_capped");
        adminQuery(QStringLiteral("CREATE ROLE orvalo_capped LOGIN CONNECTION LIMIT %1")
                       .arg(kServerLimit));
        adminQuery("ALTER SCHEMA public OWNER TO orvalo_capped");
        // The same database under the limited role, so whatever the instances open counts towards
        // its 20 connections.
        QUrl capped = server;
        capped.setUserName("orvalo_capped");
        const QString databaseUrl = capped.toString();
        // Counts the role's connections except those named "hog", which this test opens itself. A
        // failed query gives -1, which can't be mistaken for no connections.
        auto connectionsInUse = [&](const QString &besides = QStringLiteral("hog")) {
            QSqlQuery count = adminQuery(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                                        "WHERE usename = 'orvalo_capped' AND "
                                                        "application_name <> '%1'")
                                             .arg(besides));
            return count.next() ? count.value(0).toInt() : -1;
        };

        std::vector<std::unique_ptr<QProcess>> instances;
        std::vector<std::unique_ptr<Client>> clients;
        std::vector<QString> tokens;
        for (int i = 0; i < kInstances; ++i) {
            instances.push_back(std::make_unique<QProcess>());
            const QUrl url = launch(*instances.back(), databaseUrl,
                                    {"--database-connections", QString::number(kConnections)});
            QVERIFY(url.isValid());
            clients.push_back(std::make_unique<Client>());
            clients.back()->setBaseUrl(url);
            tokens.push_back(
                signUp(*clients.back(), QStringLiteral("capped%1@example.com").arg(i)).accessToken);
            QVERIFY(!tokens.back().isEmpty());
        }

        // 16 requests in flight on every instance, lists and writes mixed, until each
        // has answered 60; the connections are counted all along.
        QSet<QString> acknowledged;
        int answered = 0;
        int failed = 0;
        int mostConnections = 0;
        QEventLoop loop;
        // Even numbers write and odd ones list. Each reply sends the number 16 higher, so 16
        // chains run at once: chains 0 to 11 send 4 requests and 12 to 15 send 3, which makes 60
        // for each instance.
        std::function<void(int, int)> sendOne = [&](int instance, int n) {
            const bool write = n % 2 == 0;
            const QString title = QStringLiteral("t%1-%2").arg(instance).arg(n);
            QNetworkReply *reply =
                write
                    ? clients[instance]->send(
                          "POST", "/tasks",
                          QJsonObject{
                              {"tasks", QJsonArray{QJsonObject{{"title", title}, {"group", "G"}}}}},
                          tokens[instance])
                    : clients[instance]->send("GET", "/tasks", {}, tokens[instance]);
            QObject::connect(
                reply, &QNetworkReply::finished, &loop, [&, reply, instance, n, title, write] {
                    reply->deleteLater();
                    const int status = Client::read(reply).status;
                    if (status == 201 && write)
                        acknowledged.insert(title);
                    failed += status == (write ? 201 : 200) ? 0 : 1;
                    // Sampled at every 16th answer, so 15 times over the 240, while other requests
                    // are still in flight for nearly all of them.
                    if (++answered % 16 == 0)
                        mostConnections = std::max(mostConnections, connectionsInUse());
                    if (answered == kInstances * 60)
                        loop.quit();
                    else if (n + 16 < 60)
                        sendOne(instance, n + 16);
                });
        };
        for (int instance = 0; instance < kInstances; ++instance)
            for (int n = 0; n < 16; ++n)
                sendOne(instance, n);
        // If a reply never comes, the loop still ends, and the count below fails in place of a
        // test that hangs.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(answered, kInstances * 60);
        QCOMPARE(failed, 0);
        QVERIFY2(mostConnections <= kInstances * kConnections,
                 qPrintable(QString::number(mostConnections)));

        // The server loses every connection of the instances and is then full: each
        // instance answers 503 with its JSON error while it cannot get one back.
        adminQuery("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                   "WHERE usename = 'orvalo_capped'");
        // Terminated connections vanish a little later, so this polls. The count must reach 0, or
        // the 20 connections opened next would not all fit under the limit.
        QTRY_COMPARE(connectionsInUse(), 0);
        std::vector<QSqlDatabase> hogs;
        auto releaseHogs = [&] {
            // The name is copied first, then the connection is closed and the handle emptied,
            // because removeDatabase must not find a handle still in use.
            for (QSqlDatabase &hog : hogs) {
                const QString name = hog.connectionName();
                hog.close();
                hog = QSqlDatabase();
                QSqlDatabase::removeDatabase(name);
            }
            hogs.clear();
        };
        // Covers an early return from a failed check. After the explicit call further down the
        // list is empty, and this second run does nothing.
        const auto hogsGo = qScopeGuard(releaseHogs);
        for (int i = 0; i < kServerLimit; ++i) {
            QSqlDatabase hog = QSqlDatabase::addDatabase("QPSQL", QStringLiteral("hog%1").arg(i));
            hog.setHostName(QUrlQuery(server).queryItemValue("host", QUrl::FullyDecoded));
            hog.setUserName("orvalo_capped");
            hog.setDatabaseName(server.path().mid(1));
            // Must be set before opening, since connectionsInUse tells these connections from the
            // service's by this name.
            hog.setConnectOptions("application_name=hog");
            QVERIFY2(hog.open(), qPrintable(hog.lastError().text()));
            hogs.push_back(hog);
        }
        for (int instance = 0; instance < kInstances; ++instance) {
            // As many requests as the instance has connections, so the error is checked beyond the
            // first attempt.
            for (int n = 0; n < kConnections; ++n) {
                const Reply refused =
                    clients[instance]->call("GET", "/tasks", {}, tokens[instance]);
                QCOMPARE(refused.status, 503);
                verifyJson(refused);
            }
        }
        for (const auto &instance : instances)
            QCOMPARE(instance->state(), QProcess::Running);

        // Room again: every instance recovers by itself, and nothing acknowledged is lost.
        releaseHogs();
        for (int instance = 0; instance < kInstances; ++instance) {
            // Repeats the request until it succeeds or the time runs out, as an instance may need
            // a moment to connect again.
            QTRY_COMPARE(clients[instance]->call("GET", "/tasks", {}, tokens[instance]).status,
                         200);
            QSet<QString> stored;
            for (const QJsonValue &task :
                 clients[instance]->call("GET", "/tasks", {}, tokens[instance]).array())
                stored.insert(task["title"].toString());
            // Every instance has its own user, so only its own titles are looked for. The hyphen
            // in the prefix keeps "t1-" from also matching a title such as "t10-2".
            for (const QString &title : std::as_const(acknowledged))
                if (title.startsWith(QStringLiteral("t%1-").arg(instance)))
                    QVERIFY2(stored.contains(title), qPrintable("lost " + title));
        }
        QVERIFY(connectionsInUse() <= kInstances * kConnections);
        for (const auto &instance : instances) {
            instance->terminate();
            QVERIFY(instance->waitForFinished(10000));
        }
    }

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
        int sent = 0;
        QEventLoop loop;
        // Each reply starts the next request, so the four calls below keep four writes in flight.
        // The counter gives each task a title of its own, which the final comparison needs.
        std::function<void()> sendOne = [&] {
            const QString title = QStringLiteral("task-%1").arg(sent++);
            QNetworkReply *reply = client.send(
                "POST", "/tasks",
                QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", title}, {"group", "G"}}}}},
                session.accessToken);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, title] {
                reply->deleteLater();
                // Only a 201 counts as acknowledged. A write cut off by the kill may or may not
                // have been stored, and the test accepts both.
                if (Client::read(reply).status == 201)
                    acknowledged.insert(title);
                // Replies still open at the kill may finish later, while another call runs the
                // event loop. They must not start new requests then.
                if (process.state() == QProcess::NotRunning)
                    return;
                if (acknowledged.size() >= 60) {
                    // SIGKILL can't be handled, so the service gets no chance to flush or close
                    // anything. The other writes may still be under way at this moment.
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
        // Confirms that the process died from the signal and didn't shut down in an orderly way
        // first.
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY(acknowledged.size() >= 60);

        QProcess restarted;
        url = launch(restarted, databaseUrl);
        QVERIFY(url.isValid());
        client.setBaseUrl(url);
        // The comparison needs this call to lead to the same account as before the kill, because
        // the tasks are listed with its token.
        const Session again = signUp(client, "crash@example.com");
        QSet<QString> stored;
        for (const QJsonValue &task : client.call("GET", "/tasks", {}, again.accessToken).array())
            stored.insert(task["title"].toString());
        // Tests for a subset: every acknowledged title must be stored, while extra ones from
        // unanswered writes are allowed.
        QVERIFY2(stored.contains(acknowledged), "an acknowledged task was lost");
        restarted.terminate();
        QVERIFY(restarted.waitForFinished(10000));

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

// Provides a main function with a QCoreApplication, which gives the sockets and processes their
// event loop without needing a display.
QTEST_GUILESS_MAIN(TestServiceProcess)
#include "tst_serviceprocess.moc"
