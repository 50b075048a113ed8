/*
 * Signs users in with a password or through Google, registers them, and reads back the stored
 * session. Both sign-in paths end alike: the answer is parsed into a SignInResponse, handed to the
 * AuthStorage, and only then returned, so a caller that gets an answer knows the storing has
 * finished. Registration stores nothing, so a new user still has to sign in. The token and user
 * getters ask the storage on each call and keep no copy here.
 */
#include "authservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "recordreader.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/shellcommand.h"

#include <QJsonObject>
#include <chrono>
#include <qcorotimer.h>

namespace orvalo::ui {

AuthService::AuthService(ApiClient &api, AuthStorage &storage) : m_api(api), m_storage(storage) {}

QCoro::Task<void> AuthService::store(const SignInResponse &answer)
{
    co_await m_storage.storeAuthData(answer.access_token, answer.refresh_token, answer.user);
}

QCoro::Task<SignInResponse> AuthService::login(QString email, QString password)
{
    // Both checks run before anything is thrown, so one ValidationError carries every issue. The
    // email issue comes first and is therefore the one message() returns when both fail.
    QStringList issues;
    if (!isEmail(email))
        issues << QStringLiteral("Invalid email format");
    if (password.isEmpty())
        issues << QStringLiteral("Password is required");
    if (!issues.isEmpty())
        throw ValidationError(issues);

    QJsonObject body;
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    const QJsonValue json = co_await m_api.post(QStringLiteral("/user/login"), body);
    const SignInResponse answer = SignInResponse::fromJson(json);
    co_await store(answer);
    co_return answer;
}

QCoro::Task<RegisteredUser> AuthService::registerUser(QString name, QString email, QString password,
                                                      std::optional<QString> bio)
{
    QStringList issues;
    if (name.isEmpty())
        issues << QStringLiteral("Name is required");
    if (!isEmail(email))
        issues << QStringLiteral("Invalid email format");
    // size() counts UTF-16 units, not bytes: "abcde" is refused and "abcdef" passes.
    if (password.size() < 6)
        issues << QStringLiteral("Password must be at least 6 characters");
    if (!issues.isEmpty())
        throw ValidationError(issues);

    QJsonObject body;
    body.insert(QStringLiteral("name"), name);
    body.insert(QStringLiteral("email"), email);
    body.insert(QStringLiteral("password"), password);
    // A missing bio is sent as an explicit null, so the key is present in every registration.
    body.insert(QStringLiteral("bio"), bio ? QJsonValue(*bio) : QJsonValue(QJsonValue::Null));
    const QJsonValue json = co_await m_api.post(QStringLiteral("/user"), body);
    co_return RegisteredUser::fromJson(json);
}

QCoro::Task<SignInResponse> AuthService::loginWithGoogle()
{
    const QJsonValue started = co_await m_api.post(QStringLiteral("/user/auth/google/init"));
    const GoogleSignInStart start = GoogleSignInStart::fromJson(started);
    QJsonObject openArgs;
    openArgs.insert(QStringLiteral("url"), start.authUrl);
    co_await invokeCommand(QStringLiteral("open_url"), openArgs);

    // The state becomes one path segment, so characters such as "/" or "?" in it must be
    // percent-encoded or they would change the path.
    const QString pollPath = QStringLiteral("/user/auth/google/poll/") +
                             QString::fromUtf8(QUrl::toPercentEncoding(start.state));
    // Each round waits before it asks, so the first poll comes one interval after the browser was
    // told to open. With the default values the waits add up to 60 x 2000 ms, or two minutes, plus
    // the time the requests take.
    for (int attempt = 0; attempt < kGooglePollAttempts; ++attempt) {
        co_await QCoro::sleepFor(std::chrono::milliseconds(m_pollIntervalMs));
        std::optional<QJsonValue> answer;
        std::exception_ptr failure;
        try {
            answer = co_await m_api.get(pollPath);
        } catch (const ApiError &error) {
            // Only a 404 means "keep waiting". An error without a status also differs from 404, so
            // a lost connection or a timeout ends the sign-in at once, as does any failure caught
            // below.
            if (error.status() != 404)
                failure = std::current_exception();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure)
            std::rethrow_exception(failure);
        if (!answer)
            continue; // not finished in the browser yet
        const SignInResponse signedIn = SignInResponse::fromJson(*answer);
        co_await store(signedIn);
        co_return signedIn;
    }
    throw UserFacingError(QStringLiteral("Tempo esgotado aguardando o login com Google"));
}

QCoro::Task<void> AuthService::logout()
{
    co_await m_storage.clearAuthData();
}

QCoro::Task<std::optional<QString>> AuthService::getToken()
{
    const auto session = co_await m_storage.getAuthData();
    co_return session ? std::optional<QString>(session->token) : std::nullopt;
}

QCoro::Task<std::optional<SessionUser>> AuthService::getUser()
{
    const auto session = co_await m_storage.getAuthData();
    co_return session ? std::optional<SessionUser>(session->user) : std::nullopt;
}

QCoro::Task<bool> AuthService::isAuthenticated()
{
    co_return co_await m_storage.isAuthenticated();
}

} // namespace orvalo::ui
