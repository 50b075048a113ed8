/*
 * Calls the session and task-window wrappers as a screen would and checks what comes back: a
 * value, a CommandError with a fixed text, or nothing but a critical log line. init() builds a
 * session, a window manager and a handler over both, then installs the handler as the bridge that
 * the wrappers' commands go through. cleanup() takes it out again, so the bridge keeps no pointer
 * to the handler between tests. A test that wants a bridge without a handler removes it itself.
 */
#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "syncwait.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/shellcommand.h"
#include "ui/bridge/taskwindowservice.h"

#include <QTemporaryDir>
#include <QTest>
#include <qcorotask.h>

using namespace orvalo;
using namespace orvalo::ui;

// The wrappers over the real shell: what a screen sees of each command's
// success and failure.
class TestBridgeWrappers : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<shell::SessionState> m_session;
    std::unique_ptr<shell::WindowManager> m_windows; // no windows registered
    // Declared after the session and the windows it refers to, so it is destroyed before them.
    std::unique_ptr<shell::CommandHandler> m_handler;

private slots:
    void init()
    {
        // Set before the session is built, so that whatever it looks up under the data directory
        // lands in the temporary one.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        m_session = std::make_unique<shell::SessionState>();
        m_windows = std::make_unique<shell::WindowManager>();
        m_handler = std::make_unique<shell::CommandHandler>(*m_session, *m_windows);
        platform::CommandBridge::install(m_handler.get());
    }

    void cleanup() { platform::CommandBridge::install(nullptr); }

    void sessionRoundTrip()
    {
        AuthStorage storage;
        syncWait(storage.storeAuthData("t", "r", {"u-1", "Ana", "ana@x.io"}));
        QVERIFY(syncWait(storage.isAuthenticated()));
        const auto session = syncWait(storage.getAuthData());
        QVERIFY(session);
        QCOMPARE(session->token, QStringLiteral("t"));
        QCOMPARE(session->refreshToken, QStringLiteral("r"));
        QCOMPARE(session->user.name, QStringLiteral("Ana"));
        syncWait(storage.updateAccessToken("t2"));
        QCOMPARE(syncWait(storage.getAuthData())->token, QStringLiteral("t2"));
        syncWait(storage.clearAuthData());
        QVERIFY(!syncWait(storage.getAuthData()));
    }

    void failuresBecomeFixedMessages()
    {
        AuthStorage storage;
        // The expected line has to be registered before the call that logs it; the test also fails
        // if the line never comes.
        QTest::ignoreMessage(QtCriticalMsg, "Error updating access token: No auth data found");
        try {
            syncWait(storage.updateAccessToken("x"));
            QFAIL("expected a failure");
        } catch (const CommandError &error) {
            QCOMPARE(error.message(), QStringLiteral("Failed to update access token"));
        }
        QTest::ignoreMessage(QtCriticalMsg, "Error refreshing access token: No auth data found");
        QVERIFY_THROWS_EXCEPTION(CommandError, syncWait(storage.refreshAccessToken()));

        // From here on storing and clearing both fail on the lock, so this follows the cases that
        // need the session to answer normally.
        m_session->failWhileLockedForTesting();
        QTest::ignoreMessage(QtCriticalMsg, "Error storing auth data: Failed to lock auth state");
        QVERIFY_THROWS_EXCEPTION(CommandError,
                                 syncWait(storage.storeAuthData("t", "r", {"1", "n", "e"})));
        QTest::ignoreMessage(QtCriticalMsg, "Error clearing auth data: Failed to lock auth state");
        QVERIFY_THROWS_EXCEPTION(CommandError, syncWait(storage.clearAuthData()));
    }

    void readsNeverFailTheirCaller()
    {
        platform::CommandBridge::install(nullptr);
        AuthStorage storage;
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error getting auth data: "));
        // With no handler installed the reads give an empty session and false instead of throwing,
        // and the cause is found only in the log.
        QVERIFY(!syncWait(storage.getAuthData()));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error checking authentication: "));
        QVERIFY(!syncWait(storage.isAuthenticated()));
    }

    void taskWindowFailuresAreOnlyLogged()
    {
        TaskWindowService service;
        QTest::ignoreMessage(QtCriticalMsg,
                             "Error opening task window: Task window not found in configuration");
        // No window is registered, so there is nothing to open. An exception would leave syncWait
        // and fail the test, which makes a plain return the thing checked here.
        syncWait(service.openTaskWindow({"Escrever", 25, 0, "Geral"}));
        QVERIFY(!syncWait(service.isTaskWindowOpen()));
        syncWait(service.closeTaskWindow());
        syncWait(service.resizeTaskWindow(260, 180));
    }
};

QTEST_MAIN(TestBridgeWrappers)
#include "tst_bridgewrappers.moc"
