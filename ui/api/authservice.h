#pragma once

#include "accountrecords.h"

#include <QObject>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;
class AuthStorage;

// Signing in and out against the planning service; the session itself is
// kept by the shell.
class AuthService
{
public:
    static constexpr int kGooglePollIntervalMs = 2000;
    static constexpr int kGooglePollAttempts = 60;

    AuthService(ApiClient &api, AuthStorage &storage);

    QCoro::Task<SignInResponse> login(QString email, QString password);
    QCoro::Task<RegisteredUser> registerUser(QString name, QString email, QString password,
                                             std::optional<QString> bio);
    QCoro::Task<SignInResponse> loginWithGoogle();
    QCoro::Task<void> logout();
    QCoro::Task<std::optional<QString>> getToken();
    QCoro::Task<std::optional<SessionUser>> getUser();
    QCoro::Task<bool> isAuthenticated();

    // Tests poll faster; the product waits kGooglePollIntervalMs.
    void setGooglePollIntervalMs(int ms) { m_pollIntervalMs = ms; }

private:
    QCoro::Task<void> store(const SignInResponse &answer);

    ApiClient &m_api;
    AuthStorage &m_storage;
    int m_pollIntervalMs = kGooglePollIntervalMs;
};

} // namespace orvalo::ui
