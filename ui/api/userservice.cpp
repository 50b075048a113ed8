#include "userservice.h"

#include "apiclient.h"
#include "apierror.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcUserService, "orvalo.api.user")

namespace orvalo::ui {

QCoro::Task<UserProfile> UserService::getUserById(QString id)
{
    std::exception_ptr failure;
    try {
        const QJsonValue json = co_await m_api.get(QStringLiteral("/user/") +
                                                   QString::fromUtf8(QUrl::toPercentEncoding(id)));
        co_return UserProfile::fromJson(json);
    } catch (...) {
        failure = std::current_exception();
    }
    qCCritical(lcUserService).noquote() << "Error fetching user:" << failureMessage(failure);
    throw OperationError(QStringLiteral("Failed to fetch user data"));
}

QCoro::Task<UserProfile> UserService::updateMe(QJsonObject changes)
{
    std::exception_ptr failure;
    try {
        const QJsonValue json = co_await m_api.patch(QStringLiteral("/user"), changes);
        co_return UserProfile::fromJson(json);
    } catch (...) {
        failure = std::current_exception();
    }
    qCCritical(lcUserService).noquote() << "Error updating user:" << failureMessage(failure);
    throw OperationError(QStringLiteral("Failed to update user"));
}

} // namespace orvalo::ui
