/*
 * Reads and changes user profiles over REST, decoding both answers with UserProfile::fromJson
 * inside serviceCall, which is given the log line and message for a failure.
 */
#include "userservice.h"

#include "apiclient.h"
#include "apierror.h"
#include "servicesupport.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUserService, "orvalo.api.user")

namespace orvalo::ui {

QCoro::Task<UserProfile> UserService::getUserById(QString id)
{
    return serviceCall(
        {lcUserService(), "Error fetching user:", QStringLiteral("Failed to fetch user data")},
        [=, this]() -> QCoro::Task<UserProfile> {
            co_return UserProfile::fromJson(
                co_await m_api.get(QStringLiteral("/user/") + pathSegment(id)));
        });
}

// The path names no user, unlike getUserById, and the changes go out as given, without a check of
// field names or values here.
QCoro::Task<UserProfile> UserService::updateMe(QJsonObject changes)
{
    return serviceCall(
        {lcUserService(), "Error updating user:", QStringLiteral("Failed to update user")},
        [=, this]() -> QCoro::Task<UserProfile> {
            co_return UserProfile::fromJson(co_await m_api.patch(QStringLiteral("/user"), changes));
        });
}

} // namespace orvalo::ui
