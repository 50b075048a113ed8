#pragma once

#include "accountrecords.h"

#include <QJsonObject>
#include <qcorotask.h>

namespace orvalo::ui {

class ApiClient;

// The signed-in user's profile on the planning service.
class UserService
{
public:
    explicit UserService(ApiClient &api) : m_api(api) {}

    QCoro::Task<UserProfile> getUserById(QString id);
    // Sends only the given fields (name, phone, startTime, endTime).
    QCoro::Task<UserProfile> updateMe(QJsonObject changes);

private:
    ApiClient &m_api;
};

} // namespace orvalo::ui
