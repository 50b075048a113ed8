/*
 * Runs the client's API layer and its Google dialogs against a planning service started inside the
 * test process on a temporary SQLite database. initTestCase() starts that one service and
 * publishes its address through config, so both tests depend on it and share its database; each
 * signs up under its own e-mail address. The first test lets an access token expire between two
 * calls, and the second follows a Google failure from the service's reply to the text shown to the
 * user.
 */
#include "platform/config.h"
#include "service/embeddedservice.h"
#include "shell/session/authfile.h"
#include "shellfixture.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/authservice.h"
#include "ui/api/userservice.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/onboarding/signinform.h"
#include "ui/settings/googlecalendarsform.h"
#include "windowharness.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

// The client against the real planning service, embedded as the app runs it.
class TestLiveService : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir so that it is destroyed first, while the folder holding its database
    // still exists.
    service::EmbeddedService m_service;

private slots:
    void initTestCase()
    {
        qunsetenv("ORVALO_API_BASE");
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data").toUtf8());
        service::ServiceOptions options;
        options.databaseUrl = "sqlite:" + m_dir.path() + "/planning.sqlite";
        // One second lets the first test reach expiry with a wait of 1.5 seconds. The option holds
        // for the whole service, so the Google test's session runs on one-second tokens as well.
        options.accessTokenTtlSeconds = 1;
        QString error;
        QVERIFY2(m_service.start(options, &error), qPrintable(error));
        config::setEmbeddedApiBase(m_service.baseUrl().toString());
    }

    void anExpiredTokenIsRenewedWithoutTheCallerNoticing()
    {
        ShellFixture shell;
        AuthStorage storage;
        EventService events;
        ApiClient api(config::apiBase(),
                      {&storage, &events, [] { return QStringLiteral("/calendar"); }, {}});
        AuthService auth(api, storage);
        UserService users(api);

        syncWait(auth.registerUser("Ana Souza", "ana@orvalo.test", "segredo1", std::nullopt));
        const SignInResponse signedIn = syncWait(auth.login("ana@orvalo.test", "segredo1"));
        api.setAccessToken(signedIn.access_token);
        const UserProfile profile = syncWait(users.getUserById(signedIn.user.id));
        QCOMPARE(profile.name, QStringLiteral("Ana Souza"));
        QVERIFY(!profile.onboardingCompletedAt);

        // Let the one-second access token run out, then use the client again.
        QTest::qWait(1500);
        // Expected messages are registered before the call that logs them. Qt Test fails the
        // function if one does not arrive, so these lines also prove that a refresh took place.
        QTest::ignoreMessage(QtInfoMsg, "🔄 Access token expired, refreshing...");
        QTest::ignoreMessage(QtInfoMsg, "✅ Access token refreshed successfully");
        const UserProfile changed = syncWait(users.updateMe({{"name", "Ana S."}}));
        QCOMPARE(changed.name, QStringLiteral("Ana S."));
        // The renewal has to reach both the client's memory and the saved file. The access token
        // changes, while the refresh token stays the one issued at sign-in.
        const QString renewed = api.accessToken().value_or(QString());
        QVERIFY(!renewed.isEmpty() && renewed != signedIn.access_token);
        const auto onDisk = shell::load_auth_data_from_file();
        QCOMPARE(onDisk.value->token, renewed);
        QCOMPARE(onDisk.value->refresh_token, signedIn.refresh_token);
    }

    // An installation without its own Google OAuth client: signing in with
    // Google and linking a calendar each say so in one sentence, the
    // service's own, and nothing is opened in the browser.
    void withoutGoogleSetUpEveryGoogleStepSaysSo()
    {
        const QString notSetUp =
            QStringLiteral("A integração com o Google não está disponível neste servidor.");
        WindowHarness window(config::apiBase());
        SignInForm form;
        form.setAuth(&window.auth());
        syncWait(form.runGoogleSignIn());
        QCOMPARE(form.message(), notSetUp);
        QVERIFY(!form.googleRunning());
        QVERIFY(!window.auth().isAuthenticated());

        window.signUpAndIn("Bia Souza", "bia@orvalo.test", "segredo1");
        GoogleCalendarFeed feed(window.store());
        // Waiting for the load makes the next check speak about the service's answer and not about
        // a status that has not been fetched yet.
        QTRY_VERIFY(window.store().hasLoadedGoogle());
        QVERIFY(!feed.isConnected());
        GoogleCalendarsForm dialog;
        dialog.setServices(window.context().windowServices());
        dialog.setFeed(&feed);
        dialog.open();
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Error connecting Google Calendar: "));
        dialog.connectGoogle();
        QTRY_VERIFY(!dialog.connecting());
        QCOMPARE(dialog.error(), notSetUp);
        QCOMPARE(window.errorNotices(), QStringList{notSetUp});
        QVERIFY(window.openedUrls().isEmpty());
        QVERIFY(!window.store().google().isPollRunning());
    }
};

QTEST_MAIN(TestLiveService)
#include "tst_liveservice.moc"
