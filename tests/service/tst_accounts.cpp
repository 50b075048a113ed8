/*
 * Exercises the account side of the service over HTTP: registering, signing in, renewing and
 * ending sessions, reading and changing a profile, and the limits on repeated attempts. Requests
 * go through TestService to a running service, and the checks read status codes and JSON replies;
 * the test on stored secrets also opens the database itself. QtTest runs init() before each test
 * function and data row, so a row starts without accounts and creates those it needs. Tests that
 * need short token lifetimes or a clock of their own replace that service with one started from
 * their own options.
 */
#include "service/storage/database.h"
#include "servicetestkit.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>
#include <atomic>

using namespace orvalo::service;
using namespace orvalo::service::testing;

Q_DECLARE_METATYPE(QJsonObject)

static const QRegularExpression
    kIsoMs(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}\\.\\d{3}Z$"));
// Lowercase hex in groups of 8-4-4-4-12, anchored at both ends. The version and variant digits are
// not checked, so a change of UUID version would still pass.
static const QRegularExpression
    kUuid(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

class TestAccounts : public QObject
{
    Q_OBJECT

private slots:
    // A failed QVERIFY here makes QtTest skip the test body, so the tests can use m_service
    // without checking it.
    void init()
    {
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start());
    }
    // Runs after failed rows too, so no service lives on into the next row.
    void cleanup() { m_service.reset(); }

    // The message column holds how the error text must begin, which is the name of the rejected
    // field. It stays empty for rows that expect 201.
    void registration_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QJsonObject valid{{"name", "Ana"},
                                {"email", "ana@example.com"},
                                {"password", "secret1"},
                                {"bio", "Designer"}};
        // Copies the valid body and changes one field, so a rejection can come from that field
        // alone. An Undefined value removes the key, while Null keeps the key with a JSON null:
        // the "no name" row sends three keys, the "bio null" row four.
        auto with = [&](const QString &key, const QJsonValue &value) {
            QJsonObject body = valid;
            if (value.isUndefined())
                body.remove(key);
            else
                body.insert(key, value);
            return body;
        };
        QTest::newRow("valid") << valid << 201 << QString();
        QTest::newRow("bio null") << with("bio", QJsonValue::Null) << 201 << QString();
        QTest::newRow("no name") << with("name", QJsonValue::Undefined) << 400 << "name";
        QTest::newRow("blank name") << with("name", "  ") << 400 << "name";
        QTest::newRow("bad email") << with("email", "ana.example.com") << 400 << "email";
        // Five characters are too few, while the seven of "secret1" in the valid body are enough.
        QTest::newRow("short password") << with("password", "12345") << 400 << "password";
        // Six digits sent as a number, so the refusal must come from the JSON type and cannot be
        // put down to a missing or empty value.
        QTest::newRow("password not text") << with("password", 123456) << 400 << "password";
        QTest::newRow("bio not text") << with("bio", 5) << 400 << "bio";
    }
    // Rejected rows stop after the error checks; accepted rows go on to the stored account and the
    // duplicate address.
    void registration()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        const Reply reply = m_service->call("POST", "/user", body);
        QCOMPARE(reply.status, status);
        if (status != 201) {
            QVERIFY2(reply.message().startsWith(message), qPrintable(reply.message()));
            // Reply::message() accepts a text or a list, so the list form of validation errors has
            // to be checked on the JSON itself.
            QVERIFY(reply.object().value("message").isArray());
            return;
        }
        const QJsonObject user = reply.object();
        QVERIFY(kUuid.match(user.value("id").toString()).hasMatch());
        QCOMPARE(user.value("email").toString(), "ana@example.com");
        // Compares JSON values, not texts, so a null bio must come back as null and not as an
        // empty string.
        QCOMPARE(user.value("bio"), body.value("bio"));
        QVERIFY(kIsoMs.match(user.value("createdAt").toString()).hasMatch());
        // Searches the whole body, which would also find the password under an unexpected key or
        // inside another text.
        QVERIFY(!reply.raw.contains("secret1"));
        QVERIFY(!user.contains("password") && !user.contains("passwordHash"));

        // The same address in other letter case is the same account.
        QJsonObject again = body;
        again.insert("email", "ANA@Example.com");
        QCOMPARE(m_service->call("POST", "/user", again).status, 409);
    }

    // Covers the session returned by the helper first, then the login route directly, with good,
    // wrong, unknown and incomplete credentials.
    void signIn()
    {
        const Session session = m_service->signUp("bia@example.com", "secret123", "Bia");
        QVERIFY(kUuid.match(session.userId).hasMatch());
        QVERIFY(!session.accessToken.isEmpty() && !session.refreshToken.isEmpty());

        const Reply ok =
            m_service->call("POST", "/user/login",
                            QJsonObject{{"email", "BIA@example.com"}, {"password", "secret123"}});
        QCOMPARE(ok.status, 200);
        const QJsonObject user = ok.object().value("user").toObject();
        // QJsonObject returns its keys sorted, so this pins the exact set: any extra field in the
        // login answer fails the test.
        QCOMPARE(user.keys(), QStringList({"email", "id", "name"}));
        QCOMPARE(user.value("name").toString(), "Bia");

        const Reply wrong = m_service->call(
            "POST", "/user/login", QJsonObject{{"email", "bia@example.com"}, {"password", "nope"}});
        QCOMPARE(wrong.status, 401);
        QVERIFY(!wrong.message().isEmpty());
        const Reply unknown = m_service->call(
            "POST", "/user/login", QJsonObject{{"email", "who@example.com"}, {"password", "x"}});
        QCOMPARE(unknown.status, 401);
        // The bodies must match byte for byte, so that an answer does not tell whether an address
        // is registered. Wording that differs between the two cases would break this.
        QCOMPARE(unknown.raw, wrong.raw);
        // A missing password is a malformed request and gets 400, unlike a wrong one, which gets
        // 401.
        QCOMPARE(m_service->call("POST", "/user/login", QJsonObject{{"email", "bia@example.com"}})
                     .status,
                 400);
    }

    // One row per protected route. The requests carry no body, so a POST row also shows that the
    // token is checked before the content: "/tasks" must answer 401, not 400.
    void protectedRoutesNeedAToken_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("tasks") << QByteArray("GET") << "/tasks/schedules";
        QTest::newRow("create task") << QByteArray("POST") << "/tasks";
        QTest::newRow("schedules") << QByteArray("GET") << "/schedules";
        QTest::newRow("categories") << QByteArray("GET") << "/categories";
        QTest::newRow("profile") << QByteArray("PATCH") << "/user";
        QTest::newRow("routines") << QByteArray("GET") << "/user/routines";
        QTest::newRow("onboarding") << QByteArray("POST") << "/user/onboarding/complete";
        QTest::newRow("google status") << QByteArray("GET") << "/schedules/google/status";
    }
    void protectedRoutesNeedAToken()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QCOMPARE(m_service->call(method, path).status, 401);
        // A token the service never issued must be treated like no token at all.
        QCOMPARE(m_service->call(method, path, {}, "forged-token").status, 401);
    }

    // Follows one session through renewal and sign-out while a second session of the same user
    // stays open for comparison.
    void renewalAndRevocation()
    {
        const Session session = m_service->signUp("cy@example.com");
        // The address exists by now, so this call just signs in and gives the same user a second
        // session.
        const Session other = m_service->signUp("cy@example.com");
        const Reply renewed = m_service->call("POST", "/user/refresh",
                                              QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(renewed.status, 200);
        const QString access = renewed.object().value("access_token").toString();
        // Renewal has to issue a new access token; handing back the old one would pass the status
        // check alone.
        QVERIFY(!access.isEmpty() && access != session.accessToken);
        QCOMPARE(m_service->call("GET", "/tasks", {}, access).status, 200);

        QCOMPARE(m_service->call("POST", "/user/refresh", QJsonObject{{"refresh_token", "unknown"}})
                     .status,
                 401);
        // A body without the token is a bad request (400), whereas an unknown token is a refused
        // one (401).
        QCOMPARE(m_service->call("POST", "/user/refresh", QJsonObject{}).status, 400);

        QCOMPARE(
            m_service
                ->call("POST", "/user/logout", QJsonObject{{"refresh_token", session.refreshToken}})
                .status,
            204);
        // Signing out ends the access tokens of that session too, and only of that one.
        QCOMPARE(m_service->call("GET", "/tasks", {}, access).status, 401);
        // The token from before the renewal ends as well, so access tokens must stay tied to the
        // session they came from and not just to the latest renewal.
        QCOMPARE(m_service->call("GET", "/tasks", {}, session.accessToken).status, 401);
        QCOMPARE(m_service->call("GET", "/tasks", {}, other.accessToken).status, 200);
        QCOMPARE(m_service
                     ->call("POST", "/user/refresh",
                            QJsonObject{{"refresh_token", session.refreshToken}})
                     .status,
                 401);
    }

    // Works with lifetimes of 1 s for access and 2 s for refresh tokens. The first wait ends at
    // about 1.1 s, when the access token is over and the refresh token still valid; the second
    // ends past 2.1 s, when both are over.
    void tokensExpire()
    {
        ServiceOptions options;
        options.accessTokenTtlSeconds = 1;
        options.refreshTokenTtlSeconds = 2;
        // The options are read at start, so the service made by init() gives way to a new one, and
        // the account is created afterwards.
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(options));
        const Session session = m_service->signUp("dee@example.com");
        QCOMPARE(m_service->call("GET", "/tasks", {}, session.accessToken).status, 200);
        // Expiry is a matter of the clock; there is no event to wait for.
        QTest::qWait(1100);
        const Reply expired = m_service->call("GET", "/tasks", {}, session.accessToken);
        QCOMPARE(expired.status, 401);
        // HTTP asks for this header on a 401; it names the scheme the client has to use.
        QCOMPARE(expired.header("WWW-Authenticate"), "Bearer");
        const Reply renewed = m_service->call("POST", "/user/refresh",
                                              QJsonObject{{"refresh_token", session.refreshToken}});
        QCOMPARE(renewed.status, 200);
        QCOMPARE(
            m_service->call("GET", "/tasks", {}, renewed.object().value("access_token").toString())
                .status,
            200);
        QTest::qWait(1000);
        // Renewing at about 1.1 s must not extend the refresh token. If it did, the token would
        // last until about 3.1 s and this call would still succeed.
        QCOMPARE(m_service
                     ->call("POST", "/user/refresh",
                            QJsonObject{{"refresh_token", session.refreshToken}})
                     .status,
                 401);
    }

    // Reads the tables over a second connection to the same database while the service runs, since
    // no route returns the hashes.
    void secretsAreStoredOnlyAsHashes()
    {
        const Session session = m_service->signUp("eva@example.com", "plain-secret-77");
        Database db;
        QString error;
        QVERIFY2(db.open(m_service->databaseUrl(), &error), qPrintable(error));
        QSqlQuery users = db.exec("SELECT password_hash FROM users");
        QVERIFY(users.next());
        // The prefix is the start of an encoded Argon2id hash, so a change of hashing scheme shows
        // up here.
        QVERIFY(users.value(0).toString().startsWith("$argon2id$"));
        QVERIFY(!users.value(0).toString().contains("plain-secret-77"));
        // The sign-up has left a row in both tables. The stored value is compared with both
        // tokens, so a token put into the wrong table in plain form is caught too.
        for (const char *table : {"access_tokens", "refresh_tokens"}) {
            QSqlQuery tokens = db.exec(QStringLiteral("SELECT token_hash FROM ") + table);
            QVERIFY(tokens.next());
            const QString stored = tokens.value(0).toString();
            QVERIFY(stored != session.accessToken && stored != session.refreshToken);
        }
    }

    void profileIsOwnOnly()
    {
        const Session ana = m_service->signUp("ana@example.com", "secret123", "Ana");
        const Session bob = m_service->signUp("bob@example.com", "secret123", "Bob");
        const Reply own = m_service->call("GET", "/user/" + ana.userId, {}, ana.accessToken);
        QCOMPARE(own.status, 200);
        // Checks that the key is there and not its value: fields that are not set must be sent as
        // null, not left out.
        for (const char *key : {"id", "name", "email", "phone", "bio", "startTime", "endTime",
                                "onboardingCompletedAt", "createdAt", "updatedAt"})
            QVERIFY2(own.object().contains(key), key);
        QVERIFY(own.object().value("onboardingCompletedAt").isNull());

        const Reply other = m_service->call("GET", "/user/" + bob.userId, {}, ana.accessToken);
        const Reply missing = m_service->call("GET", "/user/6f1c0a4e-0000-4000-8000-000000000000",
                                              {}, ana.accessToken);
        QCOMPARE(other.status, 404);
        // Another user's profile and an id that belongs to nobody give the same bytes, so ids
        // cannot be probed for existing accounts.
        QCOMPARE(other.raw, missing.raw);
        QVERIFY(!other.raw.contains("Bob"));
    }

    // Phones pass with ten or eleven digits and nothing else; times need two-digit hours up to 23.
    void profileUpdate_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("all fields") << QJsonObject{{"name", "Ana Lima"},
                                                   {"phone", "31999998888"},
                                                   {"startTime", "07:00"},
                                                   {"endTime", "22:30"}}
                                    << 200;
        QTest::newRow("ten-digit phone") << QJsonObject{{"phone", "3133334444"}} << 200;
        QTest::newRow("phone cleared") << QJsonObject{{"phone", QJsonValue::Null}} << 200;
        QTest::newRow("short phone") << QJsonObject{{"phone", "12345"}} << 400;
        QTest::newRow("phone with signs") << QJsonObject{{"phone", "(31)99999-8888"}} << 400;
        QTest::newRow("one-digit hour") << QJsonObject{{"startTime", "7:00"}} << 400;
        QTest::newRow("hour 24") << QJsonObject{{"endTime", "24:00"}} << 400;
        // Both times are well formed, so the rejection can come only from their order.
        QTest::newRow("start after end")
            << QJsonObject{{"startTime", "18:00"}, {"endTime", "08:00"}} << 400;
        QTest::newRow("blank name") << QJsonObject{{"name", ""}} << 400;
        QTest::newRow("name not text") << QJsonObject{{"name", true}} << 400;
    }
    // Reads the profile before and after the PATCH, so a refused update is shown to have changed
    // none of the three compared fields.
    void profileUpdate()
    {
        QFETCH(QJsonObject, body);
        QFETCH(int, status);
        const Session session = m_service->signUp("fia@example.com");
        const Reply before =
            m_service->call("GET", "/user/" + session.userId, {}, session.accessToken);
        const Reply reply = m_service->call("PATCH", "/user", body, session.accessToken);
        QCOMPARE(reply.status, status);
        const Reply after =
            m_service->call("GET", "/user/" + session.userId, {}, session.accessToken);
        if (status != 200) {
            QCOMPARE(after.object().value("name"), before.object().value("name"));
            QCOMPARE(after.object().value("phone"), before.object().value("phone"));
            QCOMPARE(after.object().value("startTime"), before.object().value("startTime"));
            return;
        }
        // Walks over the sent keys alone; a cleared phone must read back as JSON null.
        for (auto it = body.begin(); it != body.end(); ++it)
            QCOMPARE(after.object().value(it.key()), it.value());
        // The PATCH answer has to equal a later GET in every field, so it must be built from the
        // values as stored.
        QCOMPARE(reply.object(), after.object());
    }

    // Each step: "[+SECONDS] ADDRESS in|up EMAIL right|wrong STATUS", where ADDRESS is the
    // last number of a 127.0.0.x source address, "in" a sign-in and "up" a sign-up.
    void signInLimits_data()
    {
        QTest::addColumn<QStringList>("steps");
        auto repeat = [](int times, const QString &step) {
            QStringList steps;
            for (int i = 0; i < times; ++i)
                steps << QString(step).replace("#", QString::number(i));
            return steps;
        };
        QTest::newRow("five guesses slow down that pair only")
            << repeat(5, "2 in ana wrong 401") +
                   QStringList{"2 in ana right 429", "3 in ana right 200", "2 in bia right 200",
                               "+31 2 in ana right 200"};
        // After the fifth failure the wait is over within 31 s. After the sixth it still holds at
        // 59 s and is over at 61 s. The refused attempt in between must not lengthen it.
        QTest::newRow("the wait doubles with each further failure")
            << repeat(5, "2 in ana wrong 401") + QStringList{"+31 2 in ana wrong 401",
                                                             "+59 2 in ana right 429",
                                                             "+2 2 in ana right 200"};
        // Four and three failures would make seven, past the five that start a wait, if the
        // success in between did not clear the count.
        QTest::newRow("a success starts the count again")
            << repeat(4, "2 in ana wrong 401") + QStringList{"2 in ana right 200"} +
                   repeat(3, "2 in ana wrong 401") + QStringList{"2 in ana right 200"};
        // The eight failures come from eight addresses, so no pair of address and account has more
        // than one, and the owner at another address gets in.
        QTest::newRow("strangers cannot lock an account")
            << repeat(8, "1# in ana wrong 401") + QStringList{"2 in ana right 200"};
        QTest::newRow("an address failing on many accounts waits briefly")
            << repeat(8, "4 in nobody#@example.com wrong 401") +
                   QStringList{"4 in bia right 429", "5 in bia right 200", "+2 4 in bia right 200"};
        // The address refused with 429 registers after the wait with 201 and not 409, so a refused
        // sign-up must leave no account behind.
        QTest::newRow("sign-ups per address")
            << repeat(5, "5 up new#@example.com right 201") +
                   QStringList{"5 up late@example.com right 429",
                               "6 up other@example.com right 201",
                               "+61 5 up late@example.com right 201"};
    }
    // Plays the steps in order against one service; each step depends on the counts left by those
    // before it.
    void signInLimits()
    {
        QFETCH(QStringList, steps);
        // The clock is shared because the service keeps calling it until cleanup(), after this
        // function has returned; a plain local would be gone by then. It is atomic because the
        // service may read it from another thread. It moves only when a step says so.
        auto now = std::make_shared<std::atomic<qint64>>(QDateTime::currentMSecsSinceEpoch());
        ServiceOptions options;
        options.limitsClock = [now] { return now->load(); };
        // The rules as shipped, with fewer free attempts per address so that the table
        // does not spend its time hashing passwords.
        options.signInLimits.perAddress.freeAttempts = 8;
        options.signInLimits.signUpsPerAddress.freeAttempts = 5;
        m_service = std::make_unique<TestService>();
        QVERIFY(m_service->start(options));
        for (const QString &name : {"ana", "bia"})
            QVERIFY(
                !m_service->signUp(name + QStringLiteral("@example.com")).accessToken.isEmpty());

        for (const QString &step : steps) {
            QStringList words = step.split(' ');
            // Taking the "+" word off leaves the same five words in every step: "+31 2 in ana
            // right 200" moves the clock by 31000 ms and then reads like "2 in ana right 200".
            if (words.first().startsWith('+'))
                *now += words.takeFirst().toLongLong() * 1000;
            const QHostAddress from(QStringLiteral("127.0.0.") + words.at(0));
            // Short names stand for the two accounts made above; names with an "@", such as those
            // from repeat(), are used as they are.
            const QString email = words.at(2).contains('@')
                                      ? words.at(2)
                                      : words.at(2) + QStringLiteral("@example.com");
            const QString password = words.at(3) == QLatin1String("right")
                                         ? QStringLiteral("secret123")
                                         : QStringLiteral("wrong");
            const Reply reply =
                words.at(1) == QLatin1String("in")
                    ? callFrom(m_service->baseUrl(), from, "POST", "/user/login",
                               QJsonObject{{"email", email}, {"password", password}})
                    : callFrom(
                          m_service->baseUrl(), from, "POST", "/user",
                          QJsonObject{{"name", "N"}, {"email", email}, {"password", password}});
            // The step text goes into the failure message, since the row name alone would not tell
            // which step went wrong.
            QVERIFY2(reply.status == words.at(4).toInt(),
                     qPrintable(step + QStringLiteral(" answered %1").arg(reply.status)));
            if (reply.status == 429)
                QVERIFY(!reply.message().isEmpty());
        }
    }

private:
    std::unique_ptr<TestService> m_service;
};

// The tests need an event loop for the network but no GUI, so they also run without a display.
QTEST_GUILESS_MAIN(TestAccounts)
#include "tst_accounts.moc"
