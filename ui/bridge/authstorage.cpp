/*
 * Turns each session operation into one named shell command sent through invokeCommand and maps
 * the JSON answer back to C++ types. Every method catches CommandError and logs it. The writers
 * and the token refresh then throw a new CommandError with a fixed message, while getAuthData and
 * isAuthenticated answer nullopt or false, so their callers cannot tell a failed call from a
 * missing session. Nothing is cached here: each call asks the shell again.
 */
#include "authstorage.h"

#include "shellcommand.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthStorage, "orvalo.authStorage")

namespace orvalo::ui {
namespace {
QJsonObject userJson(const SessionUser &user)
{
    // getAuthData reads the user back under these same three keys, so a renamed key has to change
    // in both places.
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("name"), user.name},
            {QStringLiteral("email"), user.email}};
}
} // namespace

QCoro::Task<void> AuthStorage::storeAuthData(QString token, QString refreshToken, SessionUser user)
{
    try {
        QJsonObject args;
        args.insert(QStringLiteral("token"), token);
        args.insert(QStringLiteral("refreshToken"), refreshToken);
        args.insert(QStringLiteral("user"), userJson(user));
        co_await invokeCommand(QStringLiteral("store_auth_data"), args);
    } catch (const CommandError &error) {
        qCCritical(lcAuthStorage).noquote() << "Error storing auth data:" << error.message();
        // The shell's own text goes to the log alone; the caller gets this fixed message.
        throw CommandError(QStringLiteral("Failed to store auth data"));
    }
}

QCoro::Task<void> AuthStorage::updateAccessToken(QString token)
{
    try {
        QJsonObject args;
        args.insert(QStringLiteral("token"), token);
        co_await invokeCommand(QStringLiteral("update_access_token"), args);
    } catch (const CommandError &error) {
        qCCritical(lcAuthStorage).noquote() << "Error updating access token:" << error.message();
        throw CommandError(QStringLiteral("Failed to update access token"));
    }
}

QCoro::Task<QString> AuthStorage::refreshAccessToken()
{
    try {
        const QJsonValue token = co_await invokeCommand(QStringLiteral("refresh_access_token"));
        // toString() gives an empty string for an answer that is not a JSON string, so a caller
        // may receive an empty token without an exception.
        co_return token.toString();
    } catch (const CommandError &error) {
        qCCritical(lcAuthStorage).noquote() << "Error refreshing access token:" << error.message();
        throw CommandError(QStringLiteral("Failed to refresh access token"));
    }
}

QCoro::Task<std::optional<StoredSession>> AuthStorage::getAuthData()
{
    try {
        const QJsonValue answer = co_await invokeCommand(QStringLiteral("get_auth_data"));
        // Anything but an object, null included, counts as no stored session.
        if (!answer.isObject())
            co_return std::nullopt;
        const QJsonObject json = answer.toObject();
        const QJsonObject user = json.value(QStringLiteral("user")).toObject();
        // The answer spells this key refresh_token, while storeAuthData sends refreshToken. A
        // missing or non-string field becomes an empty string, and a missing user gives three
        // empty strings; neither is reported as an error.
        co_return StoredSession{json.value(QStringLiteral("token")).toString(),
                                json.value(QStringLiteral("refresh_token")).toString(),
                                {user.value(QStringLiteral("id")).toString(),
                                 user.value(QStringLiteral("name")).toString(),
                                 user.value(QStringLiteral("email")).toString()}};
    } catch (const CommandError &error) {
        qCCritical(lcAuthStorage).noquote() << "Error getting auth data:" << error.message();
        co_return std::nullopt;
    }
}

QCoro::Task<void> AuthStorage::clearAuthData()
{
    try {
        co_await invokeCommand(QStringLiteral("clear_auth_data"));
    } catch (const CommandError &error) {
        qCCritical(lcAuthStorage).noquote() << "Error clearing auth data:" << error.message();
        throw CommandError(QStringLiteral("Failed to clear auth data"));
    }
}

QCoro::Task<bool> AuthStorage::isAuthenticated()
{
    try {
        const QJsonValue answer = co_await invokeCommand(QStringLiteral("is_authenticated"));
        // Only a JSON true counts; toBool() turns a null, a number or a string into false.
        co_return answer.toBool();
    } catch (const CommandError &error) {
        qCCritical(lcAuthStorage).noquote() << "Error checking authentication:" << error.message();
        co_return false;
    }
}

} // namespace orvalo::ui
