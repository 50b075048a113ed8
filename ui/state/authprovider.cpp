/*
 * Keeps the signed-in user and the API client's access token in step with the stored session. The
 * constructor subscribes to token changes and runs a first check, which reads the storage and sets
 * both. The sign-in methods take both from the service's answer instead, then announce the change.
 * Every method that waits holds a QPointer to the provider and looks at it before touching members
 * again, since the provider may be destroyed meanwhile.
 */
#include "authprovider.h"

#include "platform/localsettings.h"
#include "ui/api/accountrecords.h"
#include "ui/api/apiclient.h"
#include "ui/api/authservice.h"
#include "ui/bridge/taskwindowservice.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAuth, "orvalo.auth")

namespace orvalo::ui {

AuthProvider::AuthProvider(Dependencies deps, QObject *parent) : QObject(parent), m_deps(deps)
{
    // The callback captures this, so the destructor has to call the unsubscribe function kept
    // here.
    auto subscription = m_deps.events->listenForAuthTokenChanged(
        EventService::callback([this](const QJsonObject &) { check(); }));
    m_unsubscribe = subscription.unsubscribe;
    start();
}

AuthProvider::~AuthProvider()
{
    if (m_unsubscribe)
        m_unsubscribe();
}

// m_loading starts out true and falls once, after the first check has ended, whether a session was
// found, none was stored or the read failed.
QCoro::Task<void> AuthProvider::start()
{
    QPointer self(this);
    co_await check();
    if (!self)
        co_return;
    m_loading = false;
    emit isLoadingChanged();
}

QCoro::Task<void> AuthProvider::check()
{
    QPointer self(this);
    AuthStorage *storage = m_deps.storage;
    std::optional<StoredSession> session;
    try {
        session = co_await storage->getAuthData();
    } catch (const std::exception &error) {
        // A std::exception ends here rather than in the caller, so start() still goes on to end
        // the loading state.
        if (self) {
            qCCritical(lcAuth) << "Error checking authentication:" << error.what();
            m_deps.api->setAccessToken(std::nullopt);
        }
        co_return;
    }
    if (!self)
        co_return;
    // The token goes in before the user, because userChanged makes UserProvider fetch the profile
    // at once.
    m_deps.api->setAccessToken(session ? std::optional<QString>(session->token) : std::nullopt);
    setUser(session ? std::optional<SessionUser>(session->user) : std::nullopt);
}

void AuthProvider::setUser(std::optional<SessionUser> user)
{
    m_user = std::move(user);
    emit userChanged();
}

// Common end of the three ways to sign in: token first, then the user, and the announcement last,
// when this window's own state is complete.
void AuthProvider::signedIn(const SignInResponse &answer)
{
    m_deps.api->setAccessToken(answer.access_token);
    setUser(answer.user);
    m_deps.events->emitAuthTokenChanged();
}

QCoro::Task<void> AuthProvider::login(QString email, QString password)
{
    QPointer self(this);
    const SignInResponse answer = co_await m_deps.auth->login(email, password);
    if (self)
        signedIn(answer);
}

// The strings are taken by value so that the coroutine owns them while it waits. Registering
// yields no session here; the login that follows with the same email and password does. If either
// call throws, the user and token stay as they were.
QCoro::Task<void> AuthProvider::registerUser(QString name, QString email, QString password,
                                             std::optional<QString> bio)
{
    QPointer self(this);
    // Copied before the first wait, because the second call happens without looking at self and
    // must not read m_deps of a destroyed provider.
    AuthService *auth = m_deps.auth;
    co_await auth->registerUser(name, email, password, bio);
    const SignInResponse answer = co_await auth->login(email, password);
    if (self)
        signedIn(answer);
}

QCoro::Task<void> AuthProvider::loginWithGoogle()
{
    QPointer self(this);
    const SignInResponse answer = co_await m_deps.auth->loginWithGoogle();
    if (self)
        signedIn(answer);
}

QCoro::Task<void> AuthProvider::logout()
{
    QPointer self(this);
    // A copy, for the same reason: the window, settings and sign-out calls go on even if the
    // provider is gone by then.
    const Dependencies deps = m_deps;
    std::exception_ptr closeFailure;
    try {
        if (co_await deps.taskWindow->isTaskWindowOpen()) {
            deps.settings->removeItem(QStringLiteral("activeTaskData"));
            co_await deps.taskWindow->closeTaskWindow();
        }
    } catch (...) {
        closeFailure = std::current_exception();
    }
    // A std::exception from closing the task window is logged and does not keep the sign-out from
    // going on.
    if (closeFailure) {
        try {
            std::rethrow_exception(closeFailure);
        } catch (const std::exception &error) {
            qCCritical(lcAuth) << "Error closing task window on logout:" << error.what();
        }
    }
    co_await deps.auth->logout();
    if (!self)
        co_return;
    m_deps.api->setAccessToken(std::nullopt);
    setUser(std::nullopt);
    m_deps.events->emitAuthTokenChanged();
}

} // namespace orvalo::ui
