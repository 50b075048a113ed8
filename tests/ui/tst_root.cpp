/*
 * Exercises the state behind the window's root: which view or onboarding step shows, the list of
 * notices, the route history, the drag label, the onboarding steps and the sign-in form. Most
 * tests drive one object directly and read its properties back. The notice test also waits for
 * real timers, and the form test connects real authentication objects to a fake service, then
 * inspects the requests it received. Each test builds its own objects, so none needs another to
 * have run first.
 */
#include "fakeservice.h"
#include "platform/localsettings.h"
#include "shellfixture.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/authservice.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/onboarding/onboardingflow.h"
#include "ui/onboarding/signinform.h"
#include "ui/root/rootgates.h"
#include "ui/root/router.h"
#include "ui/state/authprovider.h"
#include "ui/state/taskdragprovider.h"
#include "ui/state/toastprovider.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

class TestRoot : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    // Each row is one sign-in state with the calendar view and onboarding step expected for it; an
    // empty overlay means no step is shown.
    void gatesDecideWhatTheWindowShows_data()
    {
        QTest::addColumn<bool>("authLoading");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("profileLoading");
        QTest::addColumn<bool>("hasProfile");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<AppGates::CalendarView>("calendar");
        QTest::addColumn<std::optional<OnboardingFlow::Step>>("overlay");
        using View = AppGates::CalendarView;
        using Step = OnboardingFlow::Step;
        // Qt Test requires the streamed type to match the column's type, so the empty case needs a
        // typed optional, and the steps below are wrapped in std::optional for the same reason.
        const std::optional<Step> none;
        // signedIn is still false while the session is being read, yet the Welcome step must not
        // appear until that is settled.
        QTest::newRow("reading the session")
            << true << false << false << false << false << View::Spinner << none;
        QTest::newRow("signed out") << false << false << false << false << false << View::Empty
                                    << std::optional(Step::Welcome);
        QTest::newRow("profile loading")
            << false << true << true << false << false << View::Empty << none;
        QTest::newRow("not onboarded")
            << false << true << false << true << false << View::Empty << std::optional(Step::Name);
        QTest::newRow("onboarded")
            << false << true << false << true << true << View::CalendarPage << none;
        // Without a profile it is not known whether onboarding was done, so no step opens. Only a
        // profile that is present and not onboarded leads to Step::Name.
        QTest::newRow("profile fetch failed")
            << false << true << false << false << false << View::Empty << none;
        // Differs from "profile loading" in having a profile already: a refetch must not take the
        // calendar away.
        QTest::newRow("refetching an onboarded profile")
            << false << true << true << true << true << View::CalendarPage << none;
    }

    void gatesDecideWhatTheWindowShows()
    {
        QFETCH(bool, authLoading);
        QFETCH(bool, signedIn);
        QFETCH(bool, profileLoading);
        QFETCH(bool, hasProfile);
        QFETCH(bool, onboarded);
        QFETCH(AppGates::CalendarView, calendar);
        QFETCH(std::optional<OnboardingFlow::Step>, overlay);
        // Filled by position with five bools, so a swapped pair would still compile; the order has
        // to match the fields of SignInState.
        const SignInState state{authLoading, signedIn, profileLoading, hasProfile, onboarded};
        QCOMPARE(AppGates::calendarGate(state), calendar);
        QCOMPARE(AppGates::onboardingGate(state), overlay);
    }

    void aFourthNoticePushesOutTheOldest()
    {
        ToastProvider toasts(nullptr);
        // Checks the model's signals and indexes through every insertion and removal below.
        QAbstractItemModelTester tester(&toasts);
        toasts.showError("um");
        toasts.showSuccess("dois");
        toasts.showError("três");
        toasts.showError("quatro");
        QCOMPARE(toasts.rowCount(), 3);
        QCOMPARE(toasts.index(0).data(ToastProvider::MessageRole).toString(),
                 QStringLiteral("dois"));
        QCOMPARE(toasts.index(0).data(ToastProvider::KindRole).value<ToastProvider::Kind>(),
                 ToastProvider::Kind::Success);
        // Ids count up from 1 and do not shift when a row is pushed out: "um" had 1 and is gone,
        // so the last row, "quatro", has 4.
        QCOMPARE(toasts.index(2).data(ToastProvider::IdRole).toInt(), 4);
        // Takes an id, not a row: 3 is "três", which sits in row 1 by now.
        toasts.dismiss(3);
        QCOMPARE(toasts.rowCount(), 2);
        // Created after the dismissal, so the removal it waits for can only come from a notice
        // expiring. The extra second leaves room for a late timer.
        QSignalSpy removed(&toasts, &QAbstractItemModel::rowsRemoved);
        QVERIFY(removed.wait(ToastProvider::kLifetimeMs + 1000));
        QTRY_COMPARE(toasts.rowCount(), 0);
    }

    void rootRoutesStandForTheCalendar()
    {
        Router router("/");
        QCOMPARE(router.path(), QStringLiteral("/calendar"));
        QVERIFY(!router.canGoBack());
        router.navigate("/google-callback?login=success&error=invalid_state");
        QCOMPARE(router.queryItem("login"), QStringLiteral("success"));
        router.navigate("/auth");
        // "/auth" is stored as "/calendar", and the callback entry is kept without its query. With
        // three entries, two steps back reach the first one.
        QCOMPARE(router.history(), QStringList({"/calendar", "/google-callback", "/calendar"}));
        router.back();
        router.back();
        QCOMPARE(router.path(), QStringLiteral("/calendar"));
        QVERIFY(!router.canGoBack());
    }

    void theDragLabelFollowsOnlyAPreviewlessDrag()
    {
        TaskDragProvider drag(nullptr);
        drag.trackPointer({10, 10});
        QVERIFY(!drag.labelVisible()); // no task: the position is forgotten
        // Starting the drag does not show the label yet, because the position tracked earlier was
        // dropped. It appears with the next pointer position.
        drag.setDraggingTask(DraggedTask{"t1", "Relatório", {}, "Trabalho", 30, {}, -1});
        QVERIFY(!drag.labelVisible());
        drag.trackPointer({40, 50});
        QVERIFY(drag.labelVisible());
        // A preview hides the label even though the task and pointer position are still set.
        drag.setDragPreview(QVariantMap{{"start", 1}});
        QVERIFY(!drag.labelVisible());
        // Ending the drag must drop the preview as well as the task, or it would carry over into
        // the next drag.
        drag.clearDraggingTask();
        QVERIFY(!drag.dragPreview().isValid());
        QVERIFY(!drag.labelVisible());
    }

    void progressBarsLeadOnlyBack()
    {
        using Step = OnboardingFlow::Step;
        OnboardingFlow flow;
        flow.start(Step::Welcome);
        // Welcome has no bar of its own, hence -1. Name is bar 0 and Day is bar 2.
        QCOMPARE(flow.progressIndex(), -1);
        flow.forward(Step::Day);
        QCOMPARE(flow.progressIndex(), 2);
        // Set before both jumps so that the real step back, to bar 0, can be seen to clear it.
        flow.setError("falhou");
        flow.backToProgress(3); // a later bar does nothing
        QCOMPARE(flow.step(), Step::Day);
        flow.backToProgress(0);
        QCOMPARE(flow.step(), Step::Name);
        QCOMPARE(flow.direction(), OnboardingFlow::Direction::Back);
        QCOMPARE(flow.error(), QString());
        flow.forward(Step::Pauses);
        QCOMPARE(flow.columnWidthRem(), 32);
    }

    void signInFormChecksAndWords()
    {
        // Has to come before the settings store is reached below, so that the data location is
        // already the temporary directory.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        FakeService service;
        ShellFixture shell;
        AuthStorage storage;
        EventService events;
        // From here on, objects hold references or pointers to those declared above them. Reverse
        // destruction takes the users down first, so this order must be kept.
        ApiClient api(service.baseUrl(), {&storage, &events, {}, {}});
        AuthService authService(api, storage);
        TaskWindowService taskWindow;
        platform::LocalSettings settings(platform::LocalSettingsStore::instance());
        AuthProvider auth({&api, &authService, &storage, &events, &taskWindow, &settings});

        SignInForm form;
        form.setAuth(&auth);
        QVERIFY(!form.canSubmit());
        form.setEmail("  ana@orvalo.test ");
        // Five characters, one short of the sign-up minimum. Signing in does not check the length,
        // so the form can be submitted; the same password fails later in sign-up mode.
        form.setPassword("12345");
        QVERIFY(form.canSubmit());

        form.switchMode();
        QCOMPARE(form.mode(), SignInForm::Mode::Signup);
        form.setConfirmation("12345");
        QVERIFY(!form.canSubmit()); // privacy not ticked
        // Creating an account through Google needs the privacy consent too, so this stops with a
        // message.
        syncWait(form.runGoogleSignIn());
        QCOMPARE(form.message(),
                 QStringLiteral("Para criar sua conta, aceite a Política de Privacidade."));
        form.setPrivacyAccepted(true);
        QVERIFY(form.canSubmit());
        // Password and confirmation are both "12345" here, so only the length can be at fault.
        // Next the password grows to six characters while the confirmation stays, which leaves
        // only the mismatch.
        syncWait(form.submitForm());
        QCOMPARE(form.message(), QStringLiteral("A senha precisa ter pelo menos 6 caracteres."));
        form.setPassword("123456");
        syncWait(form.submitForm());
        QCOMPARE(form.message(), QStringLiteral("As senhas não coincidem."));
        // All three refusals were decided in the form, before any request was sent.
        QVERIFY(service.received().isEmpty());

        // The name of a new account is the e-mail's part before the at sign.
        service.on("POST", "/user", 409, "{\"message\":\"E-mail já cadastrado\"}");
        form.setConfirmation("123456");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Response error: .*409"));
        syncWait(form.submitForm());
        QCOMPARE(service.received("/user")[0].json().value("name").toString(),
                 QStringLiteral("ana"));
        // For the 409 the form shows the service's own message, whereas the 401 below is replaced
        // with a fixed sentence.
        QCOMPARE(form.message(), QStringLiteral("E-mail já cadastrado"));
        // Must be false again after a failure, so that the user can retry.
        QVERIFY(!form.submitting());

        // Switching mode clears the confirmation, the consent and the message but keeps the e-mail
        // and password, which the login below submits without setting them again.
        form.switchMode();
        QCOMPARE(form.confirmation(), QString());
        QVERIFY(!form.privacyAccepted());
        QCOMPARE(form.message(), QString());
        service.on("POST", "/user/login", 401, "{\"message\":\"Unauthorized\"}");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Response error: .*401"));
        syncWait(form.submitForm());
        QCOMPARE(form.message(), QStringLiteral("E-mail ou senha incorretos."));
        // The e-mail was typed with spaces around it, so this also checks that it is trimmed
        // before sending.
        QCOMPARE(service.received("/user/login")[0].json().value("email").toString(),
                 QStringLiteral("ana@orvalo.test"));
    }
};

QTEST_MAIN(TestRoot)
#include "tst_root.moc"
