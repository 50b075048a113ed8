// The service's HTTP layer seen from a bare socket: framing faults, hostile and
// slow clients, limits on connections, and the text it refuses to store.
#include "servicetestkit.h"

#include <QTest>

using namespace orvalo::service;
using namespace orvalo::service::testing;

namespace {

// A complete request for one task, which a faulty request tries to smuggle in.
QByteArray hiddenRequest(const QString &token)
{
    // The request is complete and carries a real token, so a service that ran it would store one
    // more task. That makes an unchanged task count proof that the trailing bytes were dropped.
    return RawClient::request(
        "POST", "/tasks",
        QJsonObject{{"tasks", QJsonArray{QJsonObject{{"title", "smuggled"}, {"group", "G"}}}}},
        token);
}

} // namespace

// The shared service and its one user live through the whole run, and tasks stored by one test
// stay for the next. Tests therefore compare the task count with one taken at their own start, not
// with a fixed number. A test that needs other limits starts a service of its own, so its options
// don't leak into the rest.
class TestHttp : public QObject
{
    Q_OBJECT

private:
    // Held by pointer so that start() can build it late and cleanupTestCase() can end it before
    // the test object itself goes.
    std::unique_ptr<TestService> m_service;
    Session m_alice;

    // Kept out of the slots, or Qt Test would run it as a test. A failing QVERIFY leaves only this
    // function, so a caller should do nothing after it that needs the service; initTestCase() has
    // it as its last step, and Qt Test skips the tests when that slot has failed.
    void start(ServiceOptions options = {})
    {
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(options));
        m_alice = m_service->signUp("alice@example.com");
        QVERIFY(!m_alice.accessToken.isEmpty());
    }
    // Asks the service itself over a separate call, so it still works after the connection under
    // test has been closed.
    int taskCount()
    {
        return m_service->call("GET", "/tasks", {}, m_alice.accessToken).array().size();
    }
    // The status is told twice, in the status line and in the JSON body, and both must agree. An
    // absent or non-numeric statusCode reads as 0 and so fails against an error status. A failure
    // here is recorded but returns only from this helper; the calling test goes on.
    static void verifyErrorBody(const Reply &reply)
    {
        QVERIFY2(reply.object().value("message").isString(), reply.raw.constData());
        QCOMPARE(reply.object().value("statusCode").toInt(), reply.status);
    }

private slots:
    // One service for the whole run, with small limits standing in for the real
    // ones (seconds) so that the slow clients are over quickly.
    void initTestCase()
    {
        ServiceOptions options;
        // Covers the whole head, however steadily its bytes arrive; the trickled row in
        // slowAndGarbageClientsAreClosed() depends on that.
        options.headTimeoutMs = 300;
        options.bodyIdleTimeoutMs = 300;
        start(options);
    }
    void cleanupTestCase() { m_service.reset(); }

    // Whatever the framing fault, the answer is a refusal and the connection ends
    // there: the bytes behind the fault never run as a request of their own.
    void framingFaultsCloseTheConnection_data()
    {
        // Each framing value brings its own line end, and the test adds the blank line that closes
        // the head. chunkedBody puts an empty chunked body before the hidden request, so that a
        // service misled by the header would find that request exactly where the next one should
        // start.
        QTest::addColumn<QByteArray>("framing");
        QTest::addColumn<bool>("chunkedBody");
        QTest::addColumn<int>("status");
        QTest::newRow("length not a number")
            << QByteArray("Content-Length: abc\r\n") << false << 400;
        QTest::newRow("negative length") << QByteArray("Content-Length: -5\r\n") << false << 400;
        QTest::newRow("hex length") << QByteArray("Content-Length: 0x10\r\n") << false << 400;
        QTest::newRow("signed length") << QByteArray("Content-Length: +0\r\n") << false << 400;
        QTest::newRow("two numbers") << QByteArray("Content-Length: 0 5\r\n") << false << 400;
        QTest::newRow("a list of lengths")
            << QByteArray("Content-Length: 0, 0\r\n") << false << 400;
        // The two lengths put the next request in different places: with 0 it starts right after
        // the head, with 5 the first five bytes of the hidden request would count as body.
        QTest::newRow("lengths that differ")
            << QByteArray("Content-Length: 0\r\nContent-Length: 5\r\n") << false << 400;
        // Repeating the header is refused even when no reading of it could differ.
        QTest::newRow("lengths that agree")
            << QByteArray("Content-Length: 0\r\nContent-Length: 0\r\n") << false << 400;
        // 501 is for a well-formed coding the service doesn't implement; 400 is for framing that
        // is malformed or contradictory.
        QTest::newRow("unknown coding") << QByteArray("Transfer-Encoding: gzip\r\n") << true << 501;
        QTest::newRow("coding after chunked")
            << QByteArray("Transfer-Encoding: chunked, gzip\r\n") << true << 501;
        QTest::newRow("chunked twice")
            << QByteArray("Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n") << true
            << 400;
        QTest::newRow("space before the colon")
            << QByteArray("Transfer-Encoding : chunked\r\n") << true << 400;
        QTest::newRow("folded coding")
            << QByteArray("Transfer-Encoding:\r\n chunked\r\n") << true << 400;
        // The empty chunked body "0\r\n\r\n" is exactly 5 bytes long, so both headers lead to the
        // same end and the hidden request follows either way. The pair is refused all the same.
        QTest::newRow("coding and length")
            << QByteArray("Transfer-Encoding: chunked\r\nContent-Length: 5\r\n") << true << 400;
        QTest::newRow("length and coding")
            << QByteArray("Content-Length: 0\r\nTransfer-Encoding: chunked\r\n") << false << 400;
        // Only this header ends in a lone line feed; the blank line after it is a normal one.
        QTest::newRow("bare line feed") << QByteArray("Content-Length: 0\n") << false << 400;
    }
    void framingFaultsCloseTheConnection()
    {
        QFETCH(QByteArray, framing);
        QFETCH(bool, chunkedBody);
        QFETCH(int, status);
        const int before = taskCount();
        RawClient client(m_service->baseUrl());
        QVERIFY(client.isConnected());
        const QByteArray hidden = hiddenRequest(m_alice.accessToken);
        // Head, body and hidden request go out together, so the hidden bytes are already on their
        // way when the service refuses the first request.
        client.send("POST /tasks HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                    m_alice.accessToken.toLatin1() + "\r\n" + framing + "\r\n" +
                    (chunkedBody ? QByteArray("0\r\n\r\n") : QByteArray()) + hidden);
        const Reply reply = client.readReply();
        QCOMPARE(reply.status, status);
        verifyErrorBody(reply);
        QCOMPARE(reply.header("Connection"), "close");
        // Waiting for the close before counting matters: a count taken earlier could miss a hidden
        // request that was still about to run.
        QVERIFY(client.waitForClose());
        QCOMPARE(taskCount(), before);
    }

    // Faults inside a chunked body are framing faults too.
    void chunkedBodyFaults_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("size not hex") << QByteArray("zz\r\n");
        QTest::newRow("size with a sign") << QByteArray("-1\r\n");
        QTest::newRow("blank before size") << QByteArray(" 2\r\n{}\r\n0\r\n\r\n");
        // The size 1 covers only "{", so "}" stands where the chunk's line end has to be.
        QTest::newRow("data longer than its size") << QByteArray("1\r\n{}\r\n0\r\n\r\n");
        // The size is 2^40 - 1, too large for 32 bits. It has to be refused from the size line
        // alone, since the data never comes.
        QTest::newRow("huge size") << QByteArray("ffffffffff\r\n");
    }
    void chunkedBodyFaults()
    {
        QFETCH(QByteArray, body);
        const int before = taskCount();
        RawClient client(m_service->baseUrl());
        client.send("POST /tasks HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                    m_alice.accessToken.toLatin1() + "\r\nTransfer-Encoding: chunked\r\n\r\n" +
                    body + hiddenRequest(m_alice.accessToken));
        const Reply reply = client.readReply();
        QCOMPARE(reply.status, 400);
        verifyErrorBody(reply);
        QVERIFY(client.waitForClose());
        QCOMPARE(taskCount(), before);
    }

    void malformedHeadsAreRefused_data()
    {
        // The heads stop before their closing blank line, because the test appends the
        // Authorization header and then ends the head.
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<int>("status");
        const QByteArray host = "Host: localhost\r\n";
        QTest::newRow("space inside the path") << "GET /tasks/a b HTTP/1.1\r\n" + host << 400;
        QTest::newRow("no version") << "GET /tasks\r\n" + host << 400;
        QTest::newRow("lower-case version") << "GET /tasks http/1.1\r\n" + host << 400;
        // A version that is well formed but not supported gets 505, while one that can't be
        // parsed, as in the row above, gets 400.
        QTest::newRow("version 9.9") << "GET /tasks HTTP/9.9\r\n" + host << 505;
        QTest::newRow("version 2.0") << "GET /tasks HTTP/2.0\r\n" + host << 505;
        QTest::newRow("no Host") << QByteArray("GET /tasks HTTP/1.1\r\n") << 400;
        // Stricter than HTTP/1.0 itself, which doesn't require a Host header.
        QTest::newRow("no Host on 1.0") << QByteArray("GET /tasks HTTP/1.0\r\n") << 400;
        QTest::newRow("two Hosts") << "GET /tasks HTTP/1.1\r\n" + host + host << 400;
        QTest::newRow("absolute target") << "GET http://localhost/tasks HTTP/1.1\r\n" + host << 400;
        QTest::newRow("fragment") << "GET /tasks#x HTTP/1.1\r\n" + host << 400;
        QTest::newRow("unknown method") << "BREW /tasks HTTP/1.1\r\n" + host << 501;
        // The literal is split after \x01 because a hex escape takes every hex digit that follows:
        // "\x01b" would be the single byte 0x1b.
        QTest::newRow("control byte in a value") << "GET /tasks HTTP/1.1\r\n" + host +
                                                        "X-Note: a\x01"
                                                        "b\r\n"
                                                 << 400;
        QTest::newRow("header without a colon") << "GET /tasks HTTP/1.1\r\n" + host + "Oops\r\n"
                                                << 400;
        QTest::newRow("unknown expectation")
            << "GET /tasks HTTP/1.1\r\n" + host + "Expect: 200-ok\r\n"
            << 417;
        QByteArray many = "GET /tasks HTTP/1.1\r\n" + host;
        // These lines come to about 1.5 KB, far below the heads in the next rows, so this row
        // tests the number of headers and not their size. With Host and Authorization the head has
        // 102 of them.
        for (int i = 0; i < 100; ++i)
            many += "X-Field-" + QByteArray::number(i) + ": v\r\n";
        QTest::newRow("100 header lines") << many << 431;
        for (int kilobytes : {70, 200}) {
            QTest::addRow("head of %d KB", kilobytes)
                << "GET /tasks HTTP/1.1\r\n" + host +
                       "X-Big: " + QByteArray(kilobytes * 1024, 'a') + "\r\n"
                << 431;
        }
        // The target has its own limit: this head is much smaller than the 70 KB one and gets 414
        // instead of 431.
        QTest::newRow("long target")
            << "GET /" + QByteArray(9000, 'a') + " HTTP/1.1\r\n" + host << 414;
    }
    // Headers are never dropped to let a request through: a head the service will
    // not read in full is refused as a whole, and so is one it could read two ways.
    void malformedHeadsAreRefused()
    {
        QFETCH(QByteArray, head);
        QFETCH(int, status);
        RawClient client(m_service->baseUrl());
        client.send(head + "Authorization: Bearer " + m_alice.accessToken.toLatin1() + "\r\n\r\n");
        const Reply reply = client.readReply();
        QCOMPARE(reply.status, status);
        verifyErrorBody(reply);
        QVERIFY(client.waitForClose());
    }

    void wellFormedTrafficIsServed()
    {
        const QString token = m_alice.accessToken;
        const int before = taskCount();
        // The empty line sent ahead of the first request must be skipped, as HTTP lets a server
        // do.
        RawClient client(m_service->baseUrl());
        // Two requests in one write, answered in order on the same connection.
        client.send("\r\n" + RawClient::request("GET", "/tasks", {}, token) +
                    RawClient::request("GET", "/user/" + m_alice.userId, {}, token));
        // The two answers differ in shape, an array of tasks and then a user object, so a swapped
        // order would show.
        Reply first = client.readReply();
        QCOMPARE(first.status, 200);
        QVERIFY(first.json.isArray());
        Reply second = client.readReply();
        QCOMPARE(second.status, 200);
        QCOMPARE(second.object().value("id").toString(), m_alice.userId);

        // A chunked body, with an extension and a trailer.
        const QByteArray json = R"({"tasks":[{"title":"em partes","group":"G"}]})";
        // The JSON is 45 bytes long. The first chunk has size "a" and holds the 10 bytes
        // {"tasks":[ and the second has size "23" and holds the other 35, so the body only parses
        // once the chunks are joined without their size lines.
        client.send("POST /tasks HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                    token.toLatin1() + "\r\nTransfer-Encoding: chunked\r\n\r\n" +
                    QByteArray::number(10, 16) + ";note=x\r\n" + json.left(10) + "\r\n" +
                    QByteArray::number(json.size() - 10, 16) + "\r\n" + json.mid(10) +
                    "\r\n0\r\nX-Trailer: y\r\n\r\n");
        const Reply chunked = client.readReply();
        QCOMPARE(chunked.status, 201);
        QCOMPARE(chunked.array().first()["title"].toString(), "em partes");

        // A body with bare line ends, in the same write as its head.
        const QByteArray lines = "{\"tasks\":\n[{\"title\":\"linhas\",\"group\":\"G\"}]\n}";
        // A line feed alone is refused in a head but is ordinary whitespace in JSON, so the body
        // must be taken by its length and not by lines.
        client.send("POST /tasks HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                    token.toLatin1() + "\r\nContent-Length: " + QByteArray::number(lines.size()) +
                    "\r\n\r\n" + lines);
        QCOMPARE(client.readReply().status, 201);

        // A client that waits for "100 Continue" before sending its body.
        const QByteArray body = R"({"tasks":[{"title":"depois","group":"G"}]})";
        // Only the head goes out here. The interim 100 has to be read as a reply of its own before
        // the body is sent, and the final 201 comes after it.
        client.send("POST /tasks HTTP/1.1\r\nHost: localhost\r\nAuthorization: Bearer " +
                    token.toLatin1() + "\r\nExpect: 100-continue\r\nContent-Length: " +
                    QByteArray::number(body.size()) + "\r\n\r\n");
        QCOMPARE(client.readReply().status, 100);
        client.send(body);
        QCOMPARE(client.readReply().status, 201);
        // Three POSTs with one task each: chunked, with bare line ends, and after the 100. The
        // GETs add nothing.
        QCOMPARE(taskCount(), before + 3);

        // HTTP/1.0 gets its answer and the connection closes after it.
        RawClient old(m_service->baseUrl());
        // Sent without a token, hence 401, and without a Connection header, so the close comes
        // from the version's default.
        old.send("GET /tasks HTTP/1.0\r\nHost: localhost\r\n\r\n");
        QCOMPARE(old.readReply().status, 401);
        QVERIFY(old.waitForClose());
    }

    void slowAndGarbageClientsAreClosed_data()
    {
        // A status of 0 means that no reply is expected, only the close.
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("trickle");
        QTest::addColumn<int>("status");
        QTest::newRow("silent") << QByteArray() << false << 0;
        QTest::newRow("head never finished")
            << QByteArray("GET /tasks HTTP/1.1\r\nHost: x") << false << 408;
        // Each byte comes well within the 300 ms limit, so a timer restarted by every byte would
        // never fire.
        QTest::newRow("head trickled byte by byte")
            << QByteArray("GET /tasks HTTP/1.1\r\nX-Slow: ") << true << 408;
        // Four of the 100 announced bytes arrive, then nothing, which leaves the end to the idle
        // limit on bodies.
        QTest::newRow("body that stalls")
            << QByteArray("POST /tasks HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n{\"ta")
            << false << 408;
        QTest::newRow("TLS hello on the plain port")
            << QByteArray::fromHex("160301020001000001fc0303") << false << 400;
        // wellFormedTrafficIsServed() shows one empty line before a request being accepted; a run
        // of them with no request is not.
        QTest::newRow("blank lines only") << QByteArray("\r\n\r\n\r\n\r\n") << false << 400;
        // The length is given because the data starts with a zero byte, which would otherwise end
        // the string at once. The 12 bytes are the eleven written ones and the literal's closing
        // zero.
        QTest::newRow("binary junk") << QByteArray("\x00\xff\xfe garbage", 12) << false << 400;
    }
    void slowAndGarbageClientsAreClosed()
    {
        QFETCH(QByteArray, sent);
        QFETCH(bool, trickle);
        QFETCH(int, status);
        RawClient client(m_service->baseUrl());
        client.send(sent);
        Reply reply;
        if (trickle) {
            // One more byte each time the service stays quiet, until it answers.
            for (int i = 0; i < 1000 && reply.status == 0 && client.isConnected(); ++i) {
                client.send("a");
                // The short wait sets the pace of the trickle. A status still at 0 means no answer
                // yet, and the count of 1000 keeps the loop finite.
                reply = client.readReply(20);
            }
        }
        // Also picks up an answer when the loop ended because the connection closed first. The
        // silent row reads nothing, so its check is the close below.
        if (reply.status == 0 && status != 0)
            reply = client.readReply();
        QCOMPARE(reply.status, status);
        if (status != 0)
            verifyErrorBody(reply);
        QVERIFY(client.waitForClose());
    }

    void idleConnectionsAreClosed()
    {
        ServiceOptions options;
        // Applies once a request has been answered, so the test sends one first. A 401 is answer
        // enough and saves signing up a user.
        options.keepAliveTimeoutMs = 200;
        TestService service;
        QVERIFY(service.start(options));
        RawClient client(service.baseUrl());
        client.send(RawClient::request("GET", "/tasks"));
        QCOMPARE(client.readReply().status, 401);
        QVERIFY(client.waitForClose());
    }

    void connectionsPerAddressAreCapped()
    {
        ServiceOptions options;
        options.maxConnectionsPerAddress = 3;
        TestService service;
        QVERIFY(service.start(options));
        const QUrl base = service.baseUrl();
        // A loopback address that nothing else in this test uses, so its count starts at zero. The
        // limit can be reached without touching the address that other calls come from.
        const QHostAddress crowded("127.0.0.7");
        // Owning the clients here keeps their connections open; one that was destroyed would give
        // its place back.
        std::vector<std::unique_ptr<RawClient>> held;
        for (int i = 0; i < 3; ++i) {
            held.push_back(std::make_unique<RawClient>(base, crowded));
            // Answered, so the service has counted it before the next one comes.
            held.back()->send(RawClient::request("GET", "/tasks"));
            QCOMPARE(held.back()->readReply().status, 401);
        }
        RawClient refused(base, crowded);
        // No request is sent: the refusal comes on connecting.
        QCOMPARE(refused.readReply().status, 429);
        QVERIFY(refused.waitForClose());
        // Other addresses are not affected, and a closed connection frees its place.
        QCOMPARE(callFrom(base, QHostAddress("127.0.0.8"), "GET", "/tasks").status, 401);
        held.front()->socket().disconnectFromHost();
        QVERIFY(held.front()->waitForClose());
        held.erase(held.begin());
        RawClient again(base, crowded);
        again.send(RawClient::request("GET", "/tasks"));
        // The service may take the new connection before it sees the old one close.
        Reply reply = again.readReply();
        // A refused connection is closed by the service, so each attempt needs a new client. Only
        // 429 is tried again; any other status ends the loop and is judged below.
        for (int i = 0; i < 50 && reply.status == 429; ++i) {
            RawClient retry(base, crowded);
            retry.send(RawClient::request("GET", "/tasks"));
            reply = retry.readReply();
        }
        QCOMPARE(reply.status, 401);
    }

    void invalidTextIsRefused_data()
    {
        // Each title is raw JSON with its own quotes, so that the escapes and bytes reach the
        // service as written here.
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("status");
        QTest::newRow("lone high surrogate") << QByteArray(R"("\ud800x")") << 400;
        QTest::newRow("lone low surrogate") << QByteArray(R"("a\udc00")") << 400;
        QTest::newRow("high surrogate at the end") << QByteArray(R"("a\ud83d")") << 400;
        QTest::newRow("two high surrogates") << QByteArray(R"("\ud83d\ud83d")") << 400;
        QTest::newRow("bytes that are no UTF-8") << QByteArray("\"a\xff\xfe\"") << 400;
        // The two halves together make one character, U+1F600, so the same high surrogate refused
        // above is valid here.
        QTest::newRow("surrogate pair") << QByteArray(R"("\ud83d\ude00 ok")") << 201;
        QTest::newRow("escaped backslash before u") << QByteArray(R"("\\ud800")") << 201;
    }
    void invalidTextIsRefused()
    {
        QFETCH(QByteArray, title);
        QFETCH(int, status);
        // Spliced together as bytes, since building it with QJsonObject would mean parsing the
        // faulty title first.
        const QByteArray body = R"({"tasks":[{"title":)" + title + R"(,"group":"G"}]})";
        const int before = taskCount();
        const Reply reply = m_service->callRaw("POST", "/tasks", body, m_alice.accessToken);
        QCOMPARE(reply.status, status);
        if (status == 400) {
            verifyErrorBody(reply);
            QCOMPARE(taskCount(), before);
        } else {
            // Stored exactly as sent.
            const QString expected =
                QJsonDocument::fromJson("[" + title + "]").array().first().toString();
            QCOMPARE(reply.array().first()["title"].toString(), expected);
        }
    }

    void zeroEstimateIsRefused()
    {
        // Zero is a value that was sent, so it must not be taken for an estimate left out. The
        // message has to name the field.
        const Reply reply = m_service->call(
            "POST", "/tasks",
            QJsonObject{{"tasks",
                         QJsonArray{QJsonObject{{"title", "t"}, {"group", "G"}, {"estimate", 0}}}}},
            m_alice.accessToken);
        QCOMPARE(reply.status, 400);
        QVERIFY(reply.message().contains("estimate"));
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. The include after it brings in
// the moc output, which a Q_OBJECT class defined in a .cpp file requires.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
