#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

// The signed-in user as the session knows it.
struct SessionUser
{
    QString id;
    QString name;
    QString email;
};

struct StoredSession
{
    QString token;
    QString refreshToken;
    SessionUser user;
};

// The window's access to the session kept by the shell. Failures are logged
// and turned into fixed English messages (CommandError), or into null/false
// for the two reads.
class AuthStorage : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    QCoro::Task<void> storeAuthData(QString token, QString refreshToken, SessionUser user);
    QCoro::Task<void> updateAccessToken(QString token);
    QCoro::Task<QString> refreshAccessToken();
    QCoro::Task<std::optional<StoredSession>> getAuthData();
    QCoro::Task<void> clearAuthData();
    QCoro::Task<bool> isAuthenticated();
};

} // namespace orvalo::ui
