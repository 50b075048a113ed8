/*
 * Follows the signed-in user of AuthProvider and fetches the matching profile from the user
 * service. Each userChanged there starts refreshUser, which either clears the profile or loads it
 * across a wait. A generation counter shared with setUser decides whether a finished fetch may
 * still store its result.
 */
#include "userprovider.h"

#include "authprovider.h"
#include "ui/api/apierror.h"
#include "ui/api/userservice.h"

#include <QPointer>

namespace orvalo::ui {

UserProvider::UserProvider(AuthProvider &auth, UserService &users, QObject *parent)
    : QObject(parent), m_auth(auth), m_users(users)
{
    // No fetch is started here; the first one comes with the first userChanged after construction.
    connect(&m_auth, &AuthProvider::userChanged, this, [this] { refreshUser(); });
    connect(&m_auth, &AuthProvider::isLoadingChanged, this, &UserProvider::isLoadingChanged);
}

bool UserProvider::isLoading() const
{
    // True while either the session check or the profile fetch runs, so isLoadingChanged is
    // emitted for both.
    return m_auth.isLoading() || m_fetching;
}

const QList<EventType> &UserProvider::eventTypes()
{
    // Built on the first call and shared afterwards, which makes the returned reference valid for
    // good.
    static const QList<EventType> types = [] {
        auto half = [](const char *hex) {
            QColor c(QString::fromLatin1(hex));
            c.setAlphaF(0.5);
            return c;
        };
        return QList<EventType>{
            {QStringLiteral("work"), QStringLiteral("Trabalho"), half("#3b82f6")},
            {QStringLiteral("study"), QStringLiteral("Estudo"), half("#22c55e")},
            {QStringLiteral("personal"), QStringLiteral("Pessoal"), half("#a855f7")},
            {QStringLiteral("health"), QStringLiteral("Saúde"), half("#ef4444")},
            {QStringLiteral("social"), QStringLiteral("Social"), half("#eab308")},
            {QStringLiteral("hobby"), QStringLiteral("Hobby"), half("#ec4899")},
            {QStringLiteral("other"), QStringLiteral("Outro"), half("#5b6479")},
        };
    }();
    return types;
}

void UserProvider::setFetching(bool fetching)
{
    if (m_fetching == fetching)
        return;
    m_fetching = fetching;
    emit isLoadingChanged();
}

void UserProvider::setUser(std::optional<UserProfile> user)
{
    ++m_fetchGeneration; // a profile handed in wins over a fetch under way
    m_user = std::move(user);
    emit userChanged();
}

QCoro::Task<void> UserProvider::refreshUser()
{
    const auto &signedIn = m_auth.user();
    if (!signedIn) {
        // setUser also moves the generation on, so a fetch under way is discarded when it returns
        // and cannot end the loading state; that is done here.
        setUser(std::nullopt);
        setFetching(false);
        co_return;
    }
    QPointer self(this);
    // Copied, because signedIn refers to the optional inside AuthProvider, which may change during
    // the wait.
    const QString id = signedIn->id;
    // Only the latest fetch may land: the user may change while one runs.
    const quint64 generation = ++m_fetchGeneration;
    setFetching(true);
    if (!m_error.isEmpty()) {
        m_error.clear();
        emit errorChanged();
    }
    UserService &users = m_users;
    std::optional<UserProfile> fetched;
    QString failure;
    try {
        fetched = co_await users.getUserById(id);
    } catch (...) {
        failure = failureMessage(std::current_exception());
        // An empty message would read as no error, so a fixed text takes its place.
        if (failure.isEmpty())
            failure = QStringLiteral("Erro ao carregar usuário");
    }
    // If two refreshes take generations 4 and 5, the first finds 5 on its return and leaves the
    // result to the second.
    if (!self || generation != m_fetchGeneration)
        co_return;
    if (fetched) {
        m_user = std::move(fetched);
        emit userChanged();
    } else {
        m_error = failure;
        emit errorChanged();
    }
    setFetching(false);
}

} // namespace orvalo::ui
