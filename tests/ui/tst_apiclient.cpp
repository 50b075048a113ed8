/*
 * Checks how the HTTP client attaches tokens, renews an expired one, signs the window out and
 * words its errors. init() builds a new scripted service and a new shell around it for each test,
 * client() makes the client with the token "old", and the test then compares the requests the
 * service received with the state left in the client and the shell. Coroutines are driven by
 * syncWait, which rethrows their exceptions, so failures are caught in the test itself. Log
 * messages announced with ignoreMessage are part of what is checked, because Qt Test fails a test
 * whose announced message never comes.
 */
#include "fakeservice.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/apierror.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/shellcommand.h"

#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

// The client against a scripted service, with the real shell behind the
// command bridge (its renewal goes to the same scripted service).
class TestApiClient : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The handler is given the session and the window manager by reference, so both are declared
    // before it and destroyed after it.
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<shell::SessionState> m_session;
    std::unique_ptr<shell::WindowManager> m_windows;
    std::unique_ptr<shell::CommandHandler> m_handler;
    std::unique_ptr<AuthStorage> m_storage;
    std::unique_ptr<EventService> m_events;
    // The client's route callback reads this when it is called, so a test sets the route here to
    // play another window.
    QString m_route = QStringLiteral("/calendar");
    // Routes the client asked its window to load, in order. The callback only records them.
    QStringList m_loaded;
    // Token-changed events seen by the listener that init() registers.
    int m_tokenEvents = 0;

    // The callbacks capture this test object, so the returned client must not outlive it. It
    // starts with the token "old", which the /tasks of scriptRenewal() refuses, so the first
    // request there meets a 401.
    std::unique_ptr<ApiClient> client()
    {
        auto api = std::make_unique<ApiClient>(
            m_service->baseUrl(),
            ApiClient::Window{m_storage.get(), m_events.get(), [this] { return m_route; },
                              [this](const QString &route) { m_loaded << route; }});
        api->setAccessToken(QStringLiteral("old"));
        return api;
    }

    // Gives the shell the same access token that client() starts with, and a refresh token beside
    // it for the renewal.
    void signIn()
    {
        QVERIFY(m_session->store_auth_data("old", "refresh-1", {"u-1", "Ana", "ana@x.io"}).ok);
    }

    // A protected resource that only the renewed token opens.
    void scriptRenewal(int refreshStatus = 200)
    {
        // The answer depends on the header of each request, so one route serves both the refused
        // first try ("Bearer old", 401) and the accepted replay ("Bearer new", 200).
        m_service->on("GET", "/tasks", [](const FakeService::Received &r) {
            return r.headers.value("authorization") == "Bearer new"
                       ? FakeService::Answer{200, "[]"}
                       : FakeService::Answer{401, "{\"message\":\"expired\"}"};
        });
        // With any status but 200 the body carries no access_token, so a failed renewal has
        // nothing to offer as a new token.
        m_service->on("POST", "/user/refresh", refreshStatus,
                      refreshStatus == 200 ? QByteArray("{\"access_token\":\"new\"}")
                                           : QByteArray("{}"));
    }

private slots:
    // The environment is set before the shell objects are made, so that they start with this run's
    // data directory and this test's service. The directory is shared by the whole run, while the
    // service, session and handler are new for each test.
    void init()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        m_service = std::make_unique<FakeService>();
        qputenv("ORVALO_API_BASE", m_service->baseUrl().toUtf8());
        m_session = std::make_unique<shell::SessionState>();
        m_windows = std::make_unique<shell::WindowManager>();
        m_handler = std::make_unique<shell::CommandHandler>(*m_session, *m_windows);
        // Installed before the window's side is built, since that side reaches the shell through
        // the bridge.
        platform::CommandBridge::install(m_handler.get());
        m_storage = std::make_unique<AuthStorage>();
        m_events = std::make_unique<EventService>();
        m_events->listenForAuthTokenChanged(
            EventService::callback([this](const QJsonObject &) { ++m_tokenEvents; }));
        // Qt Test runs the test functions on one object, so what the last test left in these
        // members has to be cleared here.
        m_route = QStringLiteral("/calendar");
        m_loaded.clear();
        m_tokenEvents = 0;
    }

    // The event service goes while the bridge still has its handler. The bridge is then emptied,
    // so it does not keep a pointer to the handler that the next init() replaces.
    void cleanup()
    {
        m_events.reset();
        platform::CommandBridge::install(nullptr);
    }

    // The method counts as well as the path: POST /user registers without a token, PATCH /user
    // changes a profile with one. A prefix must not decide either, as /user/7 needs the token. In
    // the last row the sign-in path stands only in the query, which must not drop the token.
    void attachesTheTokenWhereItBelongs_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withToken");
        QTest::newRow("registration") << QByteArray("POST") << "/user" << false;
        QTest::newRow("profile") << QByteArray("GET") << "/user/7" << true;
        QTest::newRow("profile change") << QByteArray("PATCH") << "/user" << true;
        QTest::newRow("sign-in") << QByteArray("POST") << "/user/login" << false;
        QTest::newRow("renewal") << QByteArray("POST") << "/user/refresh" << false;
        QTest::newRow("google poll") << QByteArray("GET") << "/user/auth/google/poll/abc" << false;
        QTest::newRow("query names sign-in")
            << QByteArray("GET") << "/schedules/google?next=/user/login" << true;
    }

    void attachesTheTokenWhereItBelongs()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, withToken);
        // The service is scripted and asked by path without the query:
        // "/schedules/google?next=/user/login" becomes "/schedules/google".
        const QString bare = path.section(u'?', 0, 0);
        m_service->on(method, bare, 200, "{}");
        auto api = client();
        ApiRequest request;
        request.method = method;
        request.path = path;
        if (method != "GET")
            request.body = QJsonObject{{"a", 1}};
        syncWait(api->request(request));
        // value(0) gives an empty record when nothing arrived, so a lost request shows up as a
        // failed comparison and not as an index out of range.
        const auto got = m_service->received(bare).value(0);
        QCOMPARE(got.headers.contains("authorization"), withToken);
        if (withToken)
            QCOMPARE(got.headers.value("authorization"), QByteArray("Bearer old"));
        // Expected for the GET rows too, although they are sent without a body.
        QCOMPARE(got.headers.value("content-type"), QByteArray("application/json"));
        QVERIFY(!got.headers.value("x-timezone").isEmpty());
    }

    void concurrent401sShareOneRenewal()
    {
        signIn();
        scriptRenewal();
        auto api = client();
        // A QCoro task starts running when it is called, so both requests are under way before the
        // first syncWait and both can meet the 401.
        auto first = api->get("/tasks");
        auto second = api->get("/tasks");
        QTest::ignoreMessage(QtInfoMsg, "🔄 Access token expired, refreshing...");
        QTest::ignoreMessage(QtInfoMsg, "✅ Access token refreshed successfully");
        QCOMPARE(syncWait(std::move(first)), QJsonValue(QJsonArray()));
        QCOMPARE(syncWait(std::move(second)), QJsonValue(QJsonArray()));
        // The point of the test: two refused requests, one call to the renewal.
        QCOMPARE(m_service->received("/user/refresh").size(), 1);
        const auto tasks = m_service->received("/tasks");
        // Two tries with "old" and two replays with "new" make four. The replays come last, at
        // indexes 2 and 3, since neither can start before the renewal has ended.
        QCOMPARE(tasks.size(), 4);
        QCOMPARE(tasks[2].headers.value("authorization"), QByteArray("Bearer new"));
        QCOMPARE(tasks[3].headers.value("authorization"), QByteArray("Bearer new"));
        QCOMPARE(api->accessToken().value_or(""), QStringLiteral("new"));
        // The event may arrive after the replies, so it is waited for.
        QTRY_COMPARE(m_tokenEvents, 1);
        // The new token must reach the shell's session as well as the client.
        QCOMPARE(m_session->get_auth_data().value.toObject().value("token").toString(),
                 QStringLiteral("new"));
    }

    void aReplayThatFailsAgainIsNotRenewedTwice()
    {
        signIn();
        // The resource answers 401 to any token, so the replay after a successful renewal is
        // refused again. The client must then give up: one renewal, two requests, and the 401 goes
        // to the caller.
        m_service->on("GET", "/tasks", 401, "{}");
        m_service->on("POST", "/user/refresh", 200, "{\"access_token\":\"new\"}");
        auto api = client();
        QTest::ignoreMessage(QtWarningMsg,
                             "Response error: Request failed with status code 401 (status 401)");
        try {
            syncWait(api->get("/tasks"));
            // Without this line a call that wrongly succeeds would pass, as the checks below run
            // only on an exception.
            QFAIL("expected 401");
        } catch (const ApiError &error) {
            QCOMPARE(error.status().value_or(0), 401);
        }
        QCOMPARE(m_service->received("/user/refresh").size(), 1);
        QCOMPARE(m_service->received("/tasks").size(), 2);
    }

    void aWrongPasswordIsNoExpiredToken()
    {
        // A session with a refresh token exists, so a renewal would be possible. That gives weight
        // to the check below that none was tried: a 401 from the sign-in is about the password.
        signIn();
        m_service->on("POST", "/user/login", 401, "{\"message\":\"Credenciais inválidas\"}");
        auto api = client();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Response error: .*401"));
        QVERIFY_THROWS_EXCEPTION(ApiError, syncWait(api->post("/user/login", QJsonObject{})));
        QVERIFY(m_service->received("/user/refresh").isEmpty());
    }

    // The main window is sent to "/auth" once. The task window loads nothing, though it loses its
    // token in the same way.
    void aFailedRenewalSignsTheWindowOut_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QStringList>("loaded");
        QTest::newRow("main window") << "/calendar" << QStringList{"/auth"};
        QTest::newRow("task window") << "/task-window" << QStringList{};
    }

    void aFailedRenewalSignsTheWindowOut()
    {
        QFETCH(QString, route);
        QFETCH(QStringList, loaded);
        m_route = route;
        signIn();
        // The renewal itself is refused, so the caller gets the CommandError of the renewal and
        // not an ApiError for the first 401.
        scriptRenewal(401);
        auto api = client();
        QTest::ignoreMessage(
            QtCriticalMsg,
            QRegularExpression(
                "^Error refreshing access token: Refresh token failed with status: 401"));
        QTest::ignoreMessage(QtWarningMsg,
                             "❌ Failed to refresh token: Failed to refresh access token");
        try {
            syncWait(api->get("/tasks"));
            QFAIL("expected the renewal's failure");
        } catch (const CommandError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to refresh access token"));
        }
        // Both copies of the login must be gone, the client's token and the shell's session.
        QVERIFY(!api->accessToken());
        QCOMPARE(m_session->is_authenticated().value, QJsonValue(false));
        // Lets the event loop run a little so that a late load is still recorded. The task window
        // expects an empty list, which a QTRY_COMPARE would accept at once without waiting.
        QTest::qWait(10);
        QCOMPARE(m_loaded, loaded);
    }

    void theGoogleSignInPollIsQuietAbout404()
    {
        m_service->on("GET", "/user/auth/google/poll/abc", 404, "{}");
        m_service->on("GET", "/tasks/1", 404, "{}");
        auto api = client();
        QTest::ignoreMessage(QtWarningMsg,
                             "Response error: Request failed with status code 404 (status 404)");
        QVERIFY_THROWS_EXCEPTION(ApiError, syncWait(api->get("/tasks/1")));
        // Set only after the ordinary 404 above has logged its warning. From here to the end of
        // the test a "Response error:" warning is a failure, while the poll must still throw.
        QTest::failOnWarning(QRegularExpression("Response error:.*"));
        QVERIFY_THROWS_EXCEPTION(ApiError, syncWait(api->get("/user/auth/google/poll/abc")));
    }

    void failuresWithoutAnAnswer()
    {
        m_service->on("GET", "/slow", [](const FakeService::Received &) {
            return FakeService::Answer{200, "{}", -1};
        });
        auto api = client();
        // Short, to keep the test quick. The same number has to appear in the message.
        api->setTimeoutMs(100);
        QTest::ignoreMessage(QtWarningMsg, "Response error: timeout of 100ms exceeded");
        try {
            syncWait(api->get("/slow"));
            QFAIL("expected a timeout");
        } catch (const ApiError &error) {
            // No status tells the caller that no answer came, unlike a refusal by the service.
            QVERIFY(!error.status());
            QCOMPARE(error.message(), QStringLiteral("timeout of 100ms exceeded"));
        }
        // A loopback address at a port where no service is expected, so the connection fails.
        // Plain HTTP is accepted for it, hence a network error and not the refusal tested below.
        ApiClient closed(QStringLiteral("http://127.0.0.1:1"),
                         {m_storage.get(), m_events.get(), {}, {}});
        QTest::ignoreMessage(QtWarningMsg, "Response error: Network Error");
        try {
            syncWait(closed.get("/tasks"));
            QFAIL("expected a network error");
        } catch (const ApiError &error) {
            QCOMPARE(error.message(), QStringLiteral("Network Error"));
        }
    }

    void plainHttpOnlyToThisMachine()
    {
        ApiClient remote(QStringLiteral("http://planning.example.org"),
                         {m_storage.get(), m_events.get(), {}, {}});
        // Logged as a request error, where refusals by the service, timeouts and failed
        // connections are logged as response errors.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Request error: "));
        QVERIFY_THROWS_EXCEPTION(ApiError, syncWait(remote.get("/tasks")));
    }

    // The column "kind" chooses the exception that the test below builds, since the cases differ
    // in type and not just in text. "body" matters for kinds 0 and 3, and "message" is unused for
    // kinds 2 to 5.
    void errorTextPicksOneSentence_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        const QString fallback = kDefaultErrorText;
        // The first entry of the list wins over the second and over the exception's own message.
        QTest::newRow("message list")
            << 0 << QJsonValue(QJsonObject{{"message", QJsonArray{"Nome curto", "x"}}})
            << "Request failed with status code 400"
            << "Nome curto";
        QTest::newRow("message objects")
            << 0
            << QJsonValue(QJsonObject{{"message", QJsonArray{QJsonObject{{"message", "Campo"}}}}})
            << "x"
            << "Campo";
        QTest::newRow("error text") << 0 << QJsonValue(QJsonObject{{"error", "Conflito"}}) << "x"
                                    << "Conflito";
        // An error text of blanks counts as none, and a message that is JSON is not fit to show
        // either, so the fallback remains.
        QTest::newRow("blank error, json message")
            << 0 << QJsonValue(QJsonObject{{"error", "  "}}) << "{\"a\":1}" << fallback;
        QTest::newRow("the service in English")
            << 0 << QJsonValue(QJsonObject{{"message", "Internal Server Error"}})
            << "Request failed with status code 500" << fallback;
        // The word "no" exists in both languages. This row and the next two make sure that it does
        // not decide alone: the English sentence is replaced, the Portuguese ones are kept.
        QTest::newRow("the service in English, with a short \"no\"")
            << 0 << QJsonValue(QJsonObject{{"message", "No token provided"}}) << "x" << fallback;
        QTest::newRow("Portuguese with \"no\"")
            << 0
            << QJsonValue(QJsonObject{{"message", "Verifique-o no Google ou entre com e-mail."}})
            << "x"
            << "Verifique-o no Google ou entre com e-mail.";
        // Has no accented letters, so accents cannot be the only sign of Portuguese.
        QTest::newRow("Portuguese with \"no\", no accents")
            << 0 << QJsonValue(QJsonObject{{"message", "Tente de novo no fim do dia."}}) << "x"
            << "Tente de novo no fim do dia.";
        QTest::newRow("no body, own English message")
            << 0 << QJsonValue() << "Request failed with status code 400" << fallback;
        QTest::newRow("no body, no message") << 0 << QJsonValue() << "" << fallback;
        // A 503 has a sentence of its own, used when the service's text is in English. Portuguese
        // text from the service goes before it, as the next row shows.
        QTest::newRow("unavailable, in English")
            << 3 << QJsonValue(QJsonObject{{"message", "Service Unavailable"}}) << ""
            << "O servidor está indisponível no momento. Tente novamente em instantes.";
        QTest::newRow("unavailable, in its own words")
            << 3 << QJsonValue(QJsonObject{{"message", "Banco de dados indisponível."}}) << ""
            << "Banco de dados indisponível.";
        QTest::newRow("no answer") << 4 << QJsonValue() << ""
                                   << "Sem conexão com o servidor. Verifique sua internet e tente "
                                      "novamente.";
        QTest::newRow("too slow") << 5 << QJsonValue() << ""
                                  << "O servidor demorou demais para responder. Tente novamente.";
        QTest::newRow("input check, in English")
            << 1 << QJsonValue() << "Invalid email format" << fallback;
        QTest::newRow("input check without issues") << 2 << QJsonValue() << "" << fallback;
        QTest::newRow("written for the user")
            << 6 << QJsonValue() << "Tempo esgotado aguardando o login com Google"
            << "Tempo esgotado aguardando o login com Google";
        // Unlike the user-facing kind above, a command's message gets no free pass, and its
        // English is replaced.
        QTest::newRow("a command's English")
            << 7 << QJsonValue() << "Failed to store auth data" << fallback;
    }

    void errorTextPicksOneSentence()
    {
        QFETCH(int, kind);
        QFETCH(QJsonValue, body);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // errorText takes an exception_ptr, which lets one variable hold these unrelated types.
        std::exception_ptr failure;
        switch (kind) {
        case 0:
            failure = std::make_exception_ptr(ApiError(400, body, message));
            break;
        case 1:
            failure = std::make_exception_ptr(ValidationError({message, "second"}));
            break;
        case 2:
            failure = std::make_exception_ptr(ValidationError({}));
            break;
        case 3:
            failure = std::make_exception_ptr(ApiError::forStatus(503, body));
            break;
        case 4:
            failure = std::make_exception_ptr(ApiError::networkError());
            break;
        case 5:
            failure = std::make_exception_ptr(ApiError::timeout(30000));
            break;
        case 6:
            failure = std::make_exception_ptr(UserFacingError(message));
            break;
        default:
            failure = std::make_exception_ptr(CommandError(message));
        }
        QCOMPARE(errorText(failure), expected);
        // A caller's own fallback replaces the default sentence and nothing else: "Conflito" stays
        // "Conflito", while a row that ends in the default gives "Outra frase."
        QCOMPARE(errorText(failure, "Outra frase."),
                 expected == kDefaultErrorText ? "Outra frase." : expected);
    }
};

// No window is shown here, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
