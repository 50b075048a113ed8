/*
 * Drives the shell's command handler with JSON arguments and checks both its replies and what
 * happens to two real windows. Before each test init() builds a session, a window manager, a
 * handler over both and the two windows; cleanup() takes all but the session down again. The tests
 * send commands through call(), which waits for the asynchronous reply, and then read the window
 * state directly. One temporary directory serves as data home for the whole run, so the rejection
 * rows, which expect no session, rely on no test storing one.
 */
#include "awaitfuture.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "shell/windows/windowtable.h"

#include <QFile>
#include <QGuiApplication>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <qcorofuture.h>
#include <qcorotask.h>

using namespace orvalo::shell;
using orvalo::platform::CommandReply;

class TestCommands : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The handler is constructed from the session and the window manager, so init() has to create
    // these two first.
    std::unique_ptr<SessionState> m_session;
    std::unique_ptr<WindowManager> m_windows;
    std::unique_ptr<CommandHandler> m_handler;
    // The test owns both windows; the window manager is only given raw pointers to them.
    std::unique_ptr<QQuickWindow> m_main;
    std::unique_ptr<QQuickWindow> m_task;

    CommandReply call(const QString &name, const QJsonObject &args = {})
    {
        return awaitFuture(m_handler->invoke(name, args));
    }

    // Complete arguments for open_task_window in which only progress varies. The parameter is a
    // QJsonValue so that rows can pass the wrong kind of value, such as 12.5 or the text "1".
    static QJsonObject taskData(QJsonValue progress = 0)
    {
        return {{"taskData", QJsonObject{{"title", "Escrever"},
                                         {"time_remaining", 25},
                                         {"progress", progress},
                                         {"event_type", "Geral"}}}};
    }

private slots:
    void init()
    {
        // Has to be set before any command touches the session file, so that reads and writes land
        // in the temporary directory and not in the data of the user running the tests.
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        m_session = std::make_unique<SessionState>();
        m_windows = std::make_unique<WindowManager>();
        m_handler = std::make_unique<CommandHandler>(*m_session, *m_windows);
        // Rows of the table are picked by position: row 0 becomes the main window and row 1 the
        // task window. Reordering the table would pair the windows with the wrong labels below.
        m_main.reset(createWindow(kWindowTable[0]));
        m_task.reset(createWindow(kWindowTable[1]));
        m_windows->registerWindow(kMainWindowLabel, m_main.get());
        m_windows->registerWindow(kTaskWindowLabel, m_task.get());
        showAtStart(m_main.get(), kWindowTable[0]);
        showAtStart(m_task.get(), kWindowTable[1]);
        m_windows->installCloseInterception();
    }

    void cleanup()
    {
        // The handler goes first because it was built from the manager and the session, then the
        // windows go while the manager they are registered with still exists. The session stays
        // until the next init() replaces it.
        m_handler.reset();
        m_task.reset();
        m_main.reset();
        m_windows.reset();
    }

    void elevenCommandsInTheirOrder()
    {
        // Lists compare element by element, so a renamed, added or merely moved command fails
        // here.
        QCOMPARE(m_handler->commandNames(),
                 QStringList({"open_task_window", "close_task_window", "is_task_window_open",
                              "resize_task_window", "store_auth_data", "get_auth_data",
                              "clear_auth_data", "is_authenticated", "update_access_token",
                              "refresh_access_token", "open_url"}));
    }

    void theBridgeRejectsBeforeAnythingRuns_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QJsonObject>("args");
        // Differs from the real command only in its capitals, so names have to match exactly.
        QTest::newRow("unknown") << "Open_Task_Window" << taskData();
        QTest::newRow("fractional progress") << "open_task_window" << taskData(12.5);
        // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit number can hold. It
        // is a whole number, so its size is what gets it refused, not a fraction.
        QTest::newRow("progress beyond 32 bits") << "open_task_window" << taskData(4294967296.0);
        QTest::newRow("progress as text") << "open_task_window" << taskData("1");
        QTest::newRow("no taskData") << "open_task_window" << QJsonObject();
        QTest::newRow("user without email")
            << "store_auth_data"
            << QJsonObject{{"token", "t"},
                           {"refreshToken", "r"},
                           {"user", QJsonObject{{"id", "1"}, {"name", "n"}}}};
        // The user is complete in this row, which leaves the spelling refresh_token, in place of
        // refreshToken, as the reason for the refusal.
        QTest::newRow("snake_case key")
            << "store_auth_data"
            << QJsonObject{{"token", "t"},
                           {"refresh_token", "r"},
                           {"user", QJsonObject{{"id", "1"}, {"name", "n"}, {"email", "e"}}}};
        // A number written as text is refused, not converted, even though "260" would parse.
        QTest::newRow("width as text")
            << "resize_task_window" << QJsonObject{{"width", "260"}, {"height", 300}};
        QTest::newRow("url missing") << "open_url" << QJsonObject();
    }

    void theBridgeRejectsBeforeAnythingRuns()
    {
        QFETCH(QString, name);
        QFETCH(QJsonObject, args);
        const CommandReply reply = call(name, args);
        QVERIFY(!reply.ok);
        QVERIFY(!reply.error.isEmpty());
        // Lets queued window work run first, so that a window opened with a delay would be caught
        // by the next check.
        QCoreApplication::processEvents();
        QVERIFY(!m_task->isVisible());
        // Shows that the refused store_auth_data rows left no session behind.
        QCOMPARE(call("is_authenticated").value, QJsonValue(false));
    }

    void taskWindowStartsHiddenAndOpensOnce()
    {
        QCOMPARE(call("is_task_window_open").value, QJsonValue(false));
        QVERIFY(call("open_task_window", taskData()).ok);
        // Opening an open window succeeds and changes nothing. Opens are not counted: the single
        // close below is enough to hide the window after two of them.
        QVERIFY(call("open_task_window", taskData()).ok);
        QCOMPARE(call("is_task_window_open").value, QJsonValue(true));
        QVERIFY(m_task->isVisible());
        QVERIFY(call("close_task_window").ok);
        QCOMPARE(call("is_task_window_open").value, QJsonValue(false));
    }

    // The limits are inclusive: 200 by 120 is applied, while 199 wide or 119 high is not. One bad
    // dimension drops the whole request, so 260 by 119 leaves the window at its starting 260 by
    // 400.
    void resizeIgnoresSmallSizesAndPinsTheRest_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("too low") << 260.0 << 119.0 << QSize(260, 400);
        QTest::newRow("too narrow") << 199.0 << 300.0 << QSize(260, 400);
        QTest::newRow("lower limits") << 200.0 << 120.0 << QSize(200, 120);
        QTest::newRow("panel height") << 260.0 << 180.0 << QSize(260, 180);
    }

    void resizeIgnoresSmallSizesAndPinsTheRest()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(QSize, expected);
        const CommandReply reply =
            call("resize_task_window", {{"width", width}, {"height", height}});
        // A size below the limits is no error for the caller: ignored and applied requests both
        // reply ok with null.
        QVERIFY(reply.ok);
        QCOMPARE(reply.value, QJsonValue(QJsonValue::Null));
        QCoreApplication::processEvents();
        QCOMPARE(m_task->size(), expected);
        // An applied size becomes the minimum and the maximum at once, so 260 by 180 leaves
        // nothing to resize by hand. An ignored one must leave the original minimum of 260 by 120
        // in place.
        if (expected != QSize(260, 400)) {
            QCOMPARE(m_task->minimumSize(), expected);
            QCOMPARE(m_task->maximumSize(), expected);
        } else {
            QCOMPARE(m_task->minimumSize(), QSize(260, 120));
        }
        // The size survives being hidden and shown again.
        QVERIFY(call("open_task_window", taskData()).ok);
        QTRY_VERIFY(m_task->isVisible());
        QCOMPARE(m_task->size(), expected);
    }

    void closeRequestOnlyHidesTheTaskWindow()
    {
        QVERIFY(call("open_task_window", taskData()).ok);
        QTRY_VERIFY(m_task->isVisible());
        // close() returns false when the window turns the close event down. The interception
        // installed in init() does that and hides the window instead, which is why it can be
        // opened again below.
        QVERIFY(!m_task->close());
        QVERIFY(!m_task->isVisible());
        QVERIFY(m_task->handle() != nullptr); // never destroyed
        QVERIFY(!m_windows->isQuitting());
        QVERIFY(call("open_task_window", taskData()).ok);
        QTRY_VERIFY(m_task->isVisible());
    }

    void closingTheMainWindowEndsOnlyWhenNothingIsLeft()
    {
        // Quitting depends on both windows. With the task window visible, closing the main one
        // ends nothing; hiding the task window afterwards is then what ends the program.
        QVERIFY(call("open_task_window", taskData()).ok);
        QTRY_VERIFY(m_task->isVisible());
        m_main->close();
        QCoreApplication::processEvents();
        QVERIFY(!m_windows->isQuitting()); // the timer goes on
        QVERIFY(call("close_task_window").ok);
        QTRY_VERIFY(m_windows->isQuitting());
    }

    void closingTheMainWindowWithTheTaskWindowHiddenEnds()
    {
        // init() leaves the task window hidden, so the main window is the last one visible and
        // closing it is enough.
        m_main->close();
        QTRY_VERIFY(m_windows->isQuitting());
    }

    void openUrlAcceptsOnlyHttpsAndMailto_data()
    {
        // An empty error column means the call must succeed. An empty opened column means that
        // nothing is expected to reach the opener, and the log is then not read.
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << "https://orvalo.app/privacidade"
                               << ""
                               << "https://orvalo.app/privacidade";
        // The opener gets the normalised URL and not the text as typed: scheme and host turn to
        // lower case and the space becomes %20.
        QTest::newRow("capital scheme") << "HTTPS://Orvalo.app/a b"
                                        << ""
                                        << "https://orvalo.app/a%20b";
        QTest::newRow("mailto") << "mailto:suporte@orvalo.app?subject=Oi"
                                << ""
                                << "mailto:suporte@orvalo.app?subject=Oi";
        // A URL with a scheme that is not allowed gets an error naming that scheme. Text without a
        // scheme, or https without a host, gets the general message of the later rows.
        QTest::newRow("http") << "http://orvalo.app"
                              << "Esquema de URL não permitido: http"
                              << "";
        QTest::newRow("file") << "file:///etc/passwd"
                              << "Esquema de URL não permitido: file"
                              << "";
        QTest::newRow("javascript") << "javascript:alert(1)"
                                    << "Esquema de URL não permitido: javascript"
                                    << "";
        QTest::newRow("empty") << ""
                               << "URL inválida"
                               << "";
        QTest::newRow("relative") << "/privacidade"
                                  << "URL inválida"
                                  << "";
        QTest::newRow("no host") << "https://"
                                 << "URL inválida"
                                 << "";
    }

    void openUrlAcceptsOnlyHttpsAndMailto()
    {
        QFETCH(QString, url);
        QFETCH(QString, error);
        QFETCH(QString, opened);
        // A stand-in for the desktop's opener that records what it was given.
        const QString bin = m_dir.path() + QStringLiteral("/bin");
        QDir().mkpath(bin);
        const QString log = m_dir.path() + QStringLiteral("/opened.txt");
        // The rows share one directory, so a log left by an earlier row would satisfy the wait for
        // the file below.
        QFile::remove(log);
        QFile script(bin + QStringLiteral("/xdg-open"));
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script writes to a .part file and renames it, so the log appears only once it is
        // complete and the polling test cannot read half a URL. arg() fills in every %1 and leaves
        // the %s for printf alone.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.part' && mv '%1.part' '%1'\n")
                .arg(log)
                .toUtf8());
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QByteArray path = qgetenv("PATH");
        qputenv("PATH", bin.toUtf8() + ':' + path);
        const CommandReply reply = call("open_url", {{"url", url}});
        // Put back before the first check, because a failing QCOMPARE leaves the function at once
        // and would carry the changed PATH into later tests.
        qputenv("PATH", path);
        QCOMPARE(reply.error, error);
        if (!opened.isEmpty()) {
            QTRY_VERIFY(QFile::exists(log));
            QFile f(log);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(QString::fromUtf8(f.readAll()), opened);
        }
    }

    void openUrlReportsAMissingOpener()
    {
        const QByteArray path = qgetenv("PATH");
        // With no usable directory in PATH the opener cannot be found. The URL itself is
        // acceptable, so the error has to come from starting the program.
        qputenv("PATH", "/nonexistent");
        const CommandReply reply = call("open_url", {{"url", "https://orvalo.app"}});
        qputenv("PATH", path);
        QVERIFY(reply.error.startsWith(QStringLiteral("Failed to open URL: ")));
    }
};

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
