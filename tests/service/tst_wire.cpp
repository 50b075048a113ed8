/*
 * Sends requests to one running service and checks status codes, error bodies, time format and
 * text encoding as a client sees them. The service is started and an account signed up once,
 * before the first test, and the other slots reuse both. Records written by one test or data row
 * therefore stay visible to later ones, so checks on listings must search for their own record and
 * not count on an empty account.
 */
#include "servicetestkit.h"

#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::testing;

// What every answer looks like on the wire, whatever the route.
class TestWire : public QObject
{
    Q_OBJECT

private slots:
    // QTest runs this once before the other slots and skips them if it fails, so they can rely on
    // a running service and a valid access token.
    void initTestCase()
    {
        ServiceOptions options;
        // The limit is kept small so that the oversized row, with 8192 bytes of title, exceeds it.
        // Raising it past that size would turn the expected 413 into another answer.
        options.maxBodyBytes = 4096;
        QVERIFY(m_service.start(options));
        m_session = m_service.signUp("wire@example.com");
    }

    void malformedInput_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("broken JSON")
            << QByteArray("POST") << "/tasks" << QByteArray("{\"tasks\": [") << 400;
        QTest::newRow("array body")
            << QByteArray("POST") << "/categories" << QByteArray("[1]") << 400;
        QTest::newRow("string body")
            << QByteArray("PATCH") << "/user" << QByteArray("\"x\"") << 400;
        QTest::newRow("not JSON at all")
            << QByteArray("POST") << "/user/login" << QByteArray("email=a") << 400;
        // This body is well-formed JSON, so its size is the one thing that can earn the refusal.
        QTest::newRow("oversized body")
            << QByteArray("POST") << "/tasks"
            << QByteArray("{\"tasks\":[{\"title\":\"") + QByteArray(8192, 'a') + "\"}]}" << 413;
        QTest::newRow("unknown path")
            << QByteArray("GET") << "/nothing/here" << QByteArray() << 404;
        // The path exists but not for this method, which must give 405; a path that matches no
        // route gives 404.
        QTest::newRow("wrong method") << QByteArray("DELETE") << "/tasks" << QByteArray() << 405;
        QTest::newRow("deep unknown path")
            << QByteArray("GET") << "/tasks/a/b/c" << QByteArray() << 404;
    }
    void malformedInput()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The body goes out as raw bytes, since a JSON object could not express the broken rows.
        // The token is sent along so that a missing sign-in cannot hide the status under test.
        const Reply reply = m_service.callRaw(method, path, body, m_session.accessToken);
        QCOMPARE(reply.status, status);
        QVERIFY(reply.header("Content-Type").startsWith("application/json"));
        QVERIFY2(!reply.message().isEmpty(), reply.raw.constData());
        QCOMPARE(reply.object()["statusCode"].toInt(), status);
        // The expected list belongs to /tasks, the path of the sole 405 row. A row for another
        // path would need its own list of methods.
        if (status == 405)
            QCOMPARE(reply.header("Allow"), "GET, POST");
        // The service is still answering.
        QCOMPARE(m_service.call("GET", "/tasks", {}, m_session.accessToken).status, 200);
    }

    // Routing is settled before access is checked: an unknown path gives 404 to anyone, while a
    // known one without a token gives 401.
    void unknownRoutesAre404EvenWithoutAToken()
    {
        QCOMPARE(m_service.call("GET", "/nothing").status, 404);
        QCOMPARE(m_service.call("GET", "/tasks").status, 401);
    }

    void recordTimesAreUtcWithMilliseconds()
    {
        const Reply reply = m_service.call("POST", "/categories", QJsonObject{{"name", "Tempo"}},
                                           m_session.accessToken);
        QCOMPARE(reply.status, 201);
        const QString createdAt = reply.object()["createdAt"].toString();
        // The pattern is anchored at both ends, so exactly three millisecond digits and a closing
        // Z are required: 2030-01-01T00:00:00.000Z passes, the same time ending in +00:00 or
        // without milliseconds does not.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$")
                     .match(createdAt)
                     .hasMatch(),
                 qPrintable(createdAt));
    }

    void textSurvivesTheRoundTrip_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("quotes and backslashes") << QStringLiteral("say \"hi\" \\ C:\\dir");
        QTest::newRow("control characters") << QStringLiteral("line\nnext\ttab\r\x01\x1f end");
        QTest::newRow("accents and emoji") << QStringLiteral("Reunião às 9h — café ☕ 🚀");
        QTest::newRow("json-looking") << QStringLiteral("{\"a\":[1,2]}</script>");
        // Long plain runs are skipped word by word: escapes on and across word edges.
        QTest::newRow("escapes after long plain runs")
            << QStringLiteral("abcdefgh\"ijklmnopq\\rstuvwxyz0123456\n7890ãé\u0001ôõ\x7f\"");
    }
    // The text is sent as title and as group, then checked twice: in the answer to the POST and in
    // a separate listing, which shows that it was stored intact and not merely echoed.
    void textSurvivesTheRoundTrip()
    {
        QFETCH(QString, title);
        const Reply created = m_service.call(
            "POST", "/tasks",
            QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", title}, {"group", title}}}}},
            m_session.accessToken);
        QCOMPARE(created.status, 201);
        QCOMPARE(created.array().at(0)["title"].toString(), title);
        const Reply listed = m_service.call("GET", "/tasks/schedules", {}, m_session.accessToken);
        // Tasks from earlier rows are still in the account, so the listing is searched for a task
        // matching in both fields.
        bool found = false;
        for (const QJsonValue &task : listed.array())
            found =
                found || (task["title"].toString() == title && task["group"].toString() == title);
        QVERIFY(found);
    }

    // The service was started with no Google settings. Reading routes still answer 200 and
    // disconnecting gives 204 with nothing connected, while starting a connection or a sign-in
    // gives 503.
    void googleWithoutCredentials_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("status") << QByteArray("GET") << "/schedules/google/status" << 200 << true;
        QTest::newRow("connect") << QByteArray("GET") << "/schedules/google/connect" << 503 << true;
        QTest::newRow("events")
            << QByteArray("GET")
            << "/schedules/"
               "google?startDate=2030-01-01T00%3A00%3A00.000Z&endDate=2030-01-08T00%3A00%3A00.000Z"
            << 200 << true;
        // The start is not a date and the end is absent, so the request is refused with 400 even
        // though no calendar is connected.
        QTest::newRow("bad range")
            << QByteArray("GET") << "/schedules/google?startDate=ontem" << 400 << true;
        QTest::newRow("calendars")
            << QByteArray("GET") << "/schedules/google/calendars" << 200 << true;
        QTest::newRow("select calendars")
            << QByteArray("PUT") << "/schedules/google/calendars" << 409 << true;
        QTest::newRow("disconnect")
            << QByteArray("DELETE") << "/schedules/google/disconnect" << 204 << true;
        // The two sign-in routes are called without a token, because their callers have no session
        // yet.
        QTest::newRow("sign-in start")
            << QByteArray("POST") << "/user/auth/google/init" << 503 << false;
        QTest::newRow("sign-in poll")
            << QByteArray("GET") << "/user/auth/google/poll/abc" << 404 << false;
    }
    void googleWithoutCredentials()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(int, status);
        QFETCH(bool, signedIn);
        const Reply reply =
            m_service.call(method, path, {}, signedIn ? m_session.accessToken : QString());
        QCOMPARE(reply.status, status);
        // The whole object is compared, so any further member in the status answer would fail this
        // row.
        if (path.endsWith("/status"))
            QCOMPARE(reply.object(), QJsonObject({{"isConnected", false}}));
        if (status == 503)
            QVERIFY(reply.message().contains("Google"));
    }

private:
    TestService m_service;
    Session m_session;
};

QTEST_GUILESS_MAIN(TestWire)
#include "tst_wire.moc"
