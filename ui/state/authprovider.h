#pragma once

#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::platform {
class LocalSettings;
}

namespace orvalo::ui {

class ApiClient;
class AuthService;
class TaskWindowService;
struct SignInResponse;

// Who is signed in, for every screen of the window. Follows sign-ins,
// sign-outs and token renewals of either window through "auth-token-changed".
class AuthProvider : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY userChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
public:
    struct Dependencies
    {
        ApiClient *api;
        AuthService *auth;
        AuthStorage *storage;
        EventService *events;
        TaskWindowService *taskWindow;
        platform::LocalSettings *settings;
    };

    AuthProvider(Dependencies deps, QObject *parent = nullptr);
    ~AuthProvider() override;
    static AuthProvider *create(QQmlEngine *qml, QJSEngine *js);

    const std::optional<SessionUser> &user() const { return m_user; }
    bool isAuthenticated() const { return m_user.has_value(); }
    bool isLoading() const { return m_loading; }
    QString userName() const { return m_user ? m_user->name : QString(); }

    QCoro::Task<void> login(QString email, QString password);
    QCoro::Task<void> registerUser(QString name, QString email, QString password,
                                   std::optional<QString> bio);
    QCoro::Task<void> loginWithGoogle();
    QCoro::Task<void> logout();
    Q_INVOKABLE void signOut() { logout(); }

    // Reads the stored session again (also what every auth-token-changed does).
    QCoro::Task<void> check();

signals:
    // Emitted whenever the user is set, even to the same person.
    void userChanged();
    void isLoadingChanged();

private:
    void setUser(std::optional<SessionUser> user);
    void signedIn(const SignInResponse &answer);
    QCoro::Task<void> start();

    Dependencies m_deps;
    std::optional<SessionUser> m_user;
    bool m_loading = true;
    EventService::Unsubscribe m_unsubscribe;
};

} // namespace orvalo::ui
