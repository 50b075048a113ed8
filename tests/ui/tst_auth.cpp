/*
 * Runs sign-in, registration and the two providers through the UI classes and checks both ends:
 * the requests that reached the scripted service and the session the shell holds. init() rebuilds
 * the chain before each test row, from the service and shell objects up through the bridge to
 * AuthService, and cleanup() takes down its upper part in the opposite direction. Answers are
 * scripted with on() before the call that needs them, and syncWait() turns a coroutine into a
 * plain call that returns or throws. Provider state that changes in the background is awaited with
 * the QTRY macros.
 */
#include "fakeservice.h"
#include "platform/localsettings.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "shell/windows/windowtable.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/apierror.h"
#include "ui/api/authservice.h"
#include "ui/api/userservice.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/state/authprovider.h"
#include "ui/state/userprovider.h"

#include <QFile>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

namespace {
// The sign-in answer, the profile and the scripted profile route share this id, so a profile
// fetched after sign-in finds its route.
const QByteArray kUserId = "5b0f7d3c-8a41-4a57-9a55-2f0c4a6f9e01";

// The id goes in unchecked, so a test can pass a malformed one to get an answer that is valid JSON
// but does not fit.
QByteArray signInAnswer(const QByteArray &id = kUserId)
{
    // "extra" and "role" are surplus on purpose: the storage test expects the user record to be
    // kept without "role".
    return "{\"access_token\":\"acc\",\"refresh_token\":\"ref\",\"extra\":1,"
           "\"user\":{\"id\":\"" +
           id + "\",\"name\":\"Ana\",\"email\":\"ana@x.io\",\"role\":\"x\"}}";
}

// The argument is pasted in as raw JSON: the default gives a JSON null, and a date has to bring
// its own quotes.
QByteArray profile(const QByteArray &onboarded = "null")
{
    return "{\"id\":\"" + kUserId +
           "\",\"name\":\"Ana\",\"email\":\"ana@x.io\",\"phone\":null,"
           "\"startTime\":\"07:00\",\"endTime\":\"22:00\",\"onboardingCompletedAt\":" +
           onboarded +
           ",\"createdAt\":\"2026-12-01T10:00:00.000Z\",\"updatedAt\":\"2026-12-01T10:00:00."
           "000Z\"}";
}
} // namespace

// Sign-in, registration, Google sign-in and the window's sign-in holders,
// against a scripted service with the real shell behind the bridge.
class TestAuth : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<FakeService> m_service;
    std::unique_ptr<shell::SessionState> m_session;
    std::unique_ptr<shell::WindowManager> m_windows;
    std::unique_ptr<shell::CommandHandler> m_handler;
    // Owned here, while the window manager is handed a plain pointer; cleanup() therefore drops
    // the manager before the window.
    std::unique_ptr<QQuickWindow> m_taskWindow;
    std::unique_ptr<AuthStorage> m_storage;
    std::unique_ptr<EventService> m_events;
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<AuthService> m_auth;

private slots:
    void initTestCase()
    {
        // The browser the Google sign-in opens: a stand-in that does nothing.
        const QString bin = m_dir.path() + "/bin";
        // QFile::open() does not create missing directories, so the folder has to exist first.
        QDir().mkpath(bin);
        QFile opener(bin + "/xdg-open");
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 0\n");
        // Closing writes the script out and ends the write access; Linux refuses to execute a file
        // that is still open for writing.
        opener.close();
        opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The folder goes in front of the inherited PATH, so this xdg-open is found before an
        // installed one and other programs still resolve.
        qputenv("PATH", bin.toUtf8() + ':' + qgetenv("PATH"));
    }

    void init()
    {
        // QTest calls init() before each test function and each data row, so the counter gives
        // data1, data2 and so on, and stored files get a new place each time.
        static int run = 0;
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data" + QString::number(++run)).toUtf8());
        m_service = std::make_unique<FakeService>();
        m_session = std::make_unique<shell::SessionState>();
        m_windows = std::make_unique<shell::WindowManager>();
        m_taskWindow.reset(shell::createWindow(shell::kWindowTable[1]));
        m_windows->registerWindow(shell::kTaskWindowLabel, m_taskWindow.get());
        m_handler = std::make_unique<shell::CommandHandler>(*m_session, *m_windows);
        platform::CommandBridge::install(m_handler.get());
        m_storage = std::make_unique<AuthStorage>();
        m_events = std::make_unique<EventService>();
        m_api = std::make_unique<ApiClient>(
            m_service->baseUrl(), ApiClient::Window{m_storage.get(), m_events.get(), {}, {}});
        m_auth = std::make_unique<AuthService>(*m_api, *m_storage);
        // With 1 ms between polls, the row that polls 60 times still ends quickly.
        m_auth->setGooglePollIntervalMs(1);
    }

    // Users go before what they use: AuthService, then the client it refers to, then the events.
    // The session, storage and service stay until the next init() replaces them.
    void cleanup()
    {
        m_auth.reset();
        m_api.reset();
        m_events.reset();
        // The bridge was given a plain pointer, so it is cleared before the handler is destroyed.
        platform::CommandBridge::install(nullptr);
        m_handler.reset();
        m_windows.reset();
        m_taskWindow.reset();
    }

    void inputChecksSendNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        QTest::newRow("short password") << "Ana"
                                        << "ana@x.io"
                                        << "12345"
                                        << "Password must be at least 6 characters";
        QTest::newRow("bad email") << "Ana"
                                   << "ana@"
                                   << "123456"
                                   << "Invalid email format";
        QTest::newRow("no name") << ""
                                 << "ana@x.io"
                                 << "123456"
                                 << "Name is required";
        // A null name, unlike the empty one in the row above, selects login instead of
        // registration.
        QTest::newRow("sign-in without password") << QString() << "ana@x.io"
                                                  << ""
                                                  << "Password is required";
    }

    void inputChecksSendNothing()
    {
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, message);
        try {
            // isNull() is true for QString() but not for "", so the "no name" row still reaches
            // registerUser().
            if (name.isNull())
                syncWait(m_auth->login(email, password));
            else
                syncWait(m_auth->registerUser(name, email, password, std::nullopt));
            QFAIL("expected a local failure");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), message);
            // The check's English stays in the log; a screen says it its own way.
            QCOMPARE(errorText(std::make_exception_ptr(error)), kDefaultErrorText);
        }
        // Asked without a path, so a request to any route would fail the row.
        QVERIFY(m_service->received().isEmpty());
    }

    void signInStoresTheSessionReducedToItsRecord()
    {
        m_service->on("POST", "/user/login", 200, signInAnswer());
        const SignInResponse answer = syncWait(m_auth->login("ana@x.io", "segredo"));
        QCOMPARE(answer.user.name, QStringLiteral("Ana"));
        // The whole body is compared, so a surplus field would fail as well as a missing one.
        QCOMPARE(m_service->received("/user/login")[0].json(),
                 QJsonObject({{"email", "ana@x.io"}, {"password", "segredo"}}));
        // Read from the shell's session, not from the answer, which shows that the tokens crossed
        // the bridge.
        const QJsonObject stored = m_session->get_auth_data().value.toObject();
        QCOMPARE(stored.value("token").toString(), QStringLiteral("acc"));
        QCOMPARE(stored.value("refresh_token").toString(), QStringLiteral("ref"));
        // QJsonObject::keys() is sorted, hence the alphabetical order of the expected list.
        QCOMPARE(stored.value("user").toObject().keys(), QStringList({"email", "id", "name"}));
    }

    void aSignInAnswerThatDoesNotFitFails()
    {
        // The status is 200, so the failure comes from checking the body and not from HTTP. The
        // error names the path of the offending field.
        m_service->on("POST", "/user/login", 200, signInAnswer("not-a-uuid"));
        try {
            syncWait(m_auth->login("ana@x.io", "segredo"));
            QFAIL("expected the answer to be refused");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), QStringLiteral("user.id: Invalid uuid"));
        }
        // The answer carried usable tokens, yet none may be stored once its user is refused.
        QCOMPARE(m_session->is_authenticated().value, QJsonValue(false));
    }

    void registrationGoesOutWithoutToken()
    {
        // With a token present on the client, the missing header below shows that registration
        // leaves it out, not that there was none to send.
        m_api->setAccessToken(QStringLiteral("someone-else"));
        m_service->on("POST", "/user", 201,
                      "{\"id\":\"" + kUserId +
                          "\",\"name\":\"Ana\",\"email\":\"ana@x.io\",\"bio\":null,"
                          "\"createdAt\":\"2026-12-01T10:00:00.000Z\",\"updatedAt\":\"2026-12-"
                          "01T10:00:00.000Z\"}");
        syncWait(m_auth->registerUser("Ana", "ana@x.io", "123456", std::nullopt));
        const auto sent = m_service->received("/user")[0];
        QVERIFY(!sent.headers.contains("authorization"));
        // A bio of std::nullopt is sent as an explicit null, not dropped from the body.
        QCOMPARE(sent.json(), QJsonObject({{"name", "Ana"},
                                           {"email", "ana@x.io"},
                                           {"password", "123456"},
                                           {"bio", QJsonValue::Null}}));
        QCOMPARE(m_session->is_authenticated().value, QJsonValue(false)); // nothing stored
    }

    void googleSignInPollsUntilDone_data()
    {
        QTest::addColumn<int>("notYet");
        QTest::addColumn<int>("finalStatus");
        QTest::addColumn<QString>("failure");
        // The limit is 60 polls: 59 waits leave exactly one more, and that one succeeds.
        QTest::newRow("59 waits then done") << 59 << 200 << QString();
        // A final status of 0 means the answer stays 404, so the flow runs into its time limit.
        QTest::newRow("never done")
            << 60 << 0 << QStringLiteral("Tempo esgotado aguardando o login com Google");
        QTest::newRow("server error")
            << 3 << 500 << QStringLiteral("Request failed with status code 500");
    }

    void googleSignInPollsUntilDone()
    {
        QFETCH(int, notYet);
        QFETCH(int, finalStatus);
        QFETCH(QString, failure);
        // The slash in the state tests the escaping: the poll route below matches only if it is
        // sent as st%2F1.
        m_service->on("POST", "/user/auth/google/init", 200,
                      "{\"authUrl\":\"https://accounts.example.com/o?x=1\",\"state\":\"st/1\"}");
        int polls = 0;
        m_service->on("GET", "/user/auth/google/poll/st%2F1", [&](const FakeService::Received &) {
            ++polls;
            // With notYet = 3, polls 1 to 3 get a 404, which means "keep waiting", and poll 4 gets
            // the final status.
            if (polls <= notYet || finalStatus == 0)
                return FakeService::Answer{404, "{}"};
            return FakeService::Answer{finalStatus,
                                       finalStatus == 200 ? signInAnswer() : QByteArray("{}")};
        });
        // An expected message that does not arrive fails the test, so it is announced for this row
        // only.
        if (finalStatus == 500)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Response error: .*500"));
        try {
            syncWait(m_auth->loginWithGoogle());
            QVERIFY(failure.isEmpty());
            QCOMPARE(m_session->is_authenticated().value, QJsonValue(true));
        } catch (const std::exception &) {
            QCOMPARE(failureMessage(std::current_exception()), failure);
        }
        // The rows give min(60, 60) = 60, min(61, 60) = 60 and min(4, 60) = 4 polls; a 500 ends
        // the polling at once.
        QCOMPARE(polls, std::min(notYet + 1, 60));
        QVERIFY(
            !m_service->received("/user/auth/google/init")[0].headers.contains("authorization"));
    }

    void providersFollowSignInAndSignOut()
    {
        auto settings =
            std::make_unique<platform::LocalSettings>(platform::LocalSettingsStore::instance());
        TaskWindowService taskWindow;
        UserService users(*m_api);
        m_service->on("GET", "/user/" + QString::fromLatin1(kUserId), 200, profile());
        m_service->on("POST", "/user/login", 200, signInAnswer());

        AuthProvider auth({m_api.get(), m_auth.get(), m_storage.get(), m_events.get(), &taskWindow,
                           settings.get()});
        UserProvider user(auth, users);
        // The provider starts out loading; its signed-out state counts only once that has ended.
        QTRY_VERIFY(!auth.isLoading());
        QVERIFY(!auth.isAuthenticated());
        QVERIFY(!user.hasUser());

        // A second EventService plays another window and counts the announcements that reach it.
        EventService otherWindow;
        int announced = 0;
        otherWindow.listenForAuthTokenChanged(
            EventService::callback([&](const QJsonObject &) { ++announced; }));
        syncWait(auth.login("ana@x.io", "segredo"));
        QVERIFY(auth.isAuthenticated());
        QCOMPARE(m_api->accessToken().value_or(""), QStringLiteral("acc"));
        // The profile is fetched separately after sign-in, so it may arrive after login() has
        // returned.
        QTRY_VERIFY(user.hasUser());
        QVERIFY(!user.onboardingCompleted());
        QTRY_COMPARE(announced, 1);

        // Sign-out with the task window open ends the active task first.
        settings->setItem("activeTaskData", "{\"id\":\"1\"}");
        m_taskWindow->show();
        syncWait(auth.logout());
        QTRY_VERIFY(!m_taskWindow->isVisible());
        QVERIFY(!settings->item("activeTaskData"));
        QVERIFY(!auth.isAuthenticated());
        QVERIFY(!m_api->accessToken());
        QVERIFY(!user.hasUser());
        QCOMPARE(m_session->is_authenticated().value, QJsonValue(false));
        // The callback refers to announced, which goes out of scope before otherWindow, so the
        // listeners are removed first.
        otherWindow.cleanupAllListeners();
    }

    void anotherWindowsSignInReachesThisOne()
    {
        auto settings =
            std::make_unique<platform::LocalSettings>(platform::LocalSettingsStore::instance());
        TaskWindowService taskWindow;
        UserService users(*m_api);
        int fetches = 0;
        m_service->on(
            "GET", "/user/" + QString::fromLatin1(kUserId), [&](const FakeService::Received &) {
                ++fetches;
                // The first fetch fails and later ones succeed with an onboarding date, so
                // onboardingCompleted() can turn true only through a second fetch.
                return FakeService::Answer{fetches == 1 ? 500 : 200,
                                           fetches == 1 ? QByteArray("{}")
                                                        : profile("\"2026-12-02T10:00:00.000Z\"")};
            });
        AuthProvider auth({m_api.get(), m_auth.get(), m_storage.get(), m_events.get(), &taskWindow,
                           settings.get()});
        UserProvider user(auth, users);
        QTRY_VERIFY(!auth.isLoading());

        // Written straight into the shell's session, past this window's AuthService; the event
        // sent below is what makes the provider look.
        QVERIFY(
            m_session
                ->store_auth_data("acc", "ref", {QString::fromLatin1(kUserId), "Ana", "ana@x.io"})
                .ok);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Response error: .*500"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error fetching user: "));
        EventService().emitAuthTokenChanged();
        QTRY_COMPARE(user.error(), QStringLiteral("Failed to fetch user data"));
        // A failed profile fetch leaves the user signed in, only without a profile.
        QVERIFY(auth.isAuthenticated());
        QVERIFY(!user.hasUser());

        // A renewal elsewhere: read the session again and fetch the profile again.
        EventService().emitAuthTokenChanged();
        QTRY_VERIFY(user.onboardingCompleted());
        QCOMPARE(user.error(), QString());
        // One fetch for each announcement, so the failed one was not retried on its own.
        QCOMPARE(fetches, 2);
    }
};

// Supplies main() with the application object that the window needs; the moc include follows
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestAuth)
#include "tst_auth.moc"
