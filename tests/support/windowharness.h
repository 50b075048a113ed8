#pragma once

#include "platform/commandbridge.h"
#include "shell/commands/commandhandler.h"
#include "shell/session/sessionstate.h"
#include "shell/windows/windowmanager.h"
#include "shell/windows/windowtable.h"
#include "syncwait.h"
#include "ui/api/servicetables.h"
#include "ui/root/windowcontext.h"
#include "ui/state/authprovider.h"
#include "ui/state/toastprovider.h"
#include "ui/store/calendardataprovider.h"

#include <QFuture>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The shell as a window sees it, except that links are recorded instead of
// reaching a browser.
class RecordingBridge : public orvalo::platform::CommandBridge
{
public:
    explicit RecordingBridge(orvalo::platform::CommandBridge &shell) : m_shell(shell) {}

    QFuture<orvalo::platform::CommandReply> invoke(const QString &name,
                                                   const QJsonObject &args) override
    {
        if (name == u"open_url") {
            opened << args.value("url").toString();
            return QtFuture::makeReadyFuture(orvalo::platform::CommandReply::success());
        }
        return m_shell.invoke(name, args);
    }

    QStringList opened;

private:
    orvalo::platform::CommandBridge &m_shell;
};

// One window's real user interface context (client, service tables,
// providers, store) talking to the planning service at `apiBase`, with the
// real shell behind its commands: the session slot and file in a data
// directory of its own, and a hidden task window.
class WindowHarness
{
public:
    explicit WindowHarness(const QString &apiBase, const QString &route = "/calendar")
    {
        static int run = 0;
        qputenv("XDG_DATA_HOME", (m_dir.path() + "/data" + QString::number(++run)).toUtf8());
        m_taskWindow.reset(orvalo::shell::createWindow(orvalo::shell::kWindowTable[1]));
        m_windows.registerWindow(orvalo::shell::kTaskWindowLabel, m_taskWindow.get());
        orvalo::platform::CommandBridge::install(&m_bridge);
        m_context = std::make_unique<orvalo::ui::WindowContext>(
            orvalo::ui::WindowContext::Window{route, apiBase, {}, {}});
        orvalo::ui::ToastProvider *toasts = m_context->toasts();
        QObject::connect(
            toasts, &QAbstractItemModel::rowsInserted, toasts,
            [this, toasts](const QModelIndex &, int first, int last) {
                for (int row = first; row <= last; ++row) {
                    const QModelIndex at = toasts->index(row);
                    if (at.data(orvalo::ui::ToastProvider::KindRole)
                            .value<orvalo::ui::ToastProvider::Kind>() ==
                        orvalo::ui::ToastProvider::Kind::Error)
                        m_errors << at.data(orvalo::ui::ToastProvider::MessageRole).toString();
                }
            });
        QTRY_VERIFY(!auth().isLoading());
    }

    ~WindowHarness()
    {
        m_context.reset();
        orvalo::platform::CommandBridge::install(nullptr);
    }

    WindowHarness(const WindowHarness &) = delete;
    WindowHarness &operator=(const WindowHarness &) = delete;

    orvalo::ui::WindowContext &context() { return *m_context; }
    orvalo::ui::ServiceTables &services() { return m_context->services(); }
    orvalo::ui::AuthProvider &auth() { return *m_context->authProvider(); }
    orvalo::ui::CalendarDataProvider &store() { return *m_context->calendarData(); }
    orvalo::shell::SessionState &session() { return m_session; }
    // The shell's task window, which the task-window commands show, hide and size.
    QQuickWindow &taskWindow() { return *m_taskWindow; }
    // The links the window asked the shell to open.
    const QStringList &openedUrls() const { return m_bridge.opened; }

    // Every error notice the window has shown, oldest first, including
    // those already gone.
    const QStringList &errorNotices() const { return m_errors; }
    void clearNotices() { m_errors.clear(); }

    // Signs in as the shell would after a login: the session is stored and
    // the window re-reads it.
    void signIn(const QString &userId, const QString &accessToken = "acc")
    {
        QVERIFY(m_session.store_auth_data(accessToken, "ref", {userId, "Ana", "ana@x.io"}).ok);
        syncWait(auth().check());
        QVERIFY(auth().user());
        QCOMPARE(auth().user()->id, userId);
    }

    // Creates an account on the service and signs in with it, the way the
    // sign-in form does.
    void signUpAndIn(const QString &name, const QString &email, const QString &password)
    {
        syncWait(services().auth.registerUser(name, email, password, std::nullopt));
        syncWait(auth().login(email, password));
        QVERIFY(auth().isAuthenticated());
    }

private:
    QTemporaryDir m_dir;
    orvalo::shell::SessionState m_session;
    orvalo::shell::WindowManager m_windows;
    std::unique_ptr<QQuickWindow> m_taskWindow;
    orvalo::shell::CommandHandler m_commands{m_session, m_windows};
    RecordingBridge m_bridge{m_commands};
    std::unique_ptr<orvalo::ui::WindowContext> m_context;
    QStringList m_errors;
};
