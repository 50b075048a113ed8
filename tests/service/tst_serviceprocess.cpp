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
#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::testing;

// The standalone binary as an operator runs it.
class TestServiceProcess : public QObject
{
    Q_OBJECT

private:
    static QString binary() { return qEnvironmentVariable("ORVALO_SERVICE_BIN"); }

    // Starts the service and answers its base URL once it says it is listening.
    static QUrl launch(QProcess &process, const QString &databaseUrl, const QStringList &extra = {})
    {
        process.start(binary(),
                      QStringList{"--listen", "127.0.0.1:0", "--database", databaseUrl} + extra);
        if (!process.waitForStarted(10000))
            return {};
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

private slots:
    void initTestCase() { QVERIFY2(QFile::exists(binary()), "ORVALO_SERVICE_BIN not set"); }

    void unknownOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("bad listen")
            << QStringList{"--listen", "nowhere", "--database", "sqlite:/tmp/x"};
        QTest::newRow("no database") << QStringList{"--listen", "127.0.0.1:0"};
        QTest::newRow("bad ttl") << QStringList{"--database", "sqlite:/tmp/x", "--access-token-ttl",
                                                "soon"};
    }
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

    void stopsCleanlyOnSigterm()
    {
        QTemporaryDir dir;
        QProcess process;
        const QUrl url =
            launch(process, TestService::freshDatabaseUrl(dir), {"--access-token-ttl", "60"});
        QVERIFY(url.isValid());
        Client client;
        client.setBaseUrl(url);
        QCOMPARE(client.call("GET", "/tasks").status, 401);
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
        make.start(openssl, {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                             "/CN=127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                             dir.filePath("cert.pem")});
        QVERIFY(make.waitForFinished(60000));
        QCOMPARE(make.exitCode(), 0);

        QProcess process;
        const QUrl url =
            launch(process, TestService::freshDatabaseUrl(dir),
                   {"--tls-cert", dir.filePath("cert.pem"), "--tls-key", dir.filePath("key.pem")});
        QCOMPARE(url.scheme(), "https");
        QNetworkAccessManager network;
        QNetworkRequest request(QUrl(url.toString() + "/schedules/google/status"));
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(dir.filePath("cert.pem")));
        request.setSslConfiguration(tls);
        QNetworkReply *reply = network.get(request);
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(20000));
        QCOMPARE(reply->error(), QNetworkReply::AuthenticationRequiredError);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        reply->deleteLater();
        process.terminate();
        QVERIFY(process.waitForFinished(10000));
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
        std::function<void()> sendOne = [&] {
            const QString title = QStringLiteral("task-%1").arg(sent++);
            QNetworkReply *reply = client.send(
                "POST", "/tasks",
                QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", title}, {"group", "G"}}}}},
                session.accessToken);
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&, reply, title] {
                reply->deleteLater();
                if (Client::read(reply).status == 201)
                    acknowledged.insert(title);
                if (process.state() == QProcess::NotRunning)
                    return;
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
        QCOMPARE(process.exitStatus(), QProcess::CrashExit);
        QVERIFY(acknowledged.size() >= 60);

        QProcess restarted;
        url = launch(restarted, databaseUrl);
        QVERIFY(url.isValid());
        client.setBaseUrl(url);
        const Session again = signUp(client, "crash@example.com");
        QSet<QString> stored;
        for (const QJsonValue &task : client.call("GET", "/tasks", {}, again.accessToken).array())
            stored.insert(task["title"].toString());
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

QTEST_GUILESS_MAIN(TestServiceProcess)
#include "tst_serviceprocess.moc"
