#pragma once

#include <QJsonObject>
#include <QString>
#include <optional>

// Accounts and sessions as the service answers them.
namespace orvalo::service::wire {

struct Profile
{
    QString id;
    QString name;
    QString email;
    std::optional<QString> phone;
    std::optional<QString> bio;
    // The user's day, "HH:MM".
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<qint64> onboardingCompletedAt;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;

    bool operator==(const Profile &) const = default;
};
QJsonObject toJson(const Profile &profile);

// The short record a registration is answered with.
struct NewAccount
{
    QString id;
    QString name;
    QString email;
    std::optional<QString> bio;
    std::optional<QString> timePreferences;
    qint64 createdAt = 0;
};
QJsonObject toJson(const NewAccount &account);

// A session as every sign-in answers it.
struct SignedIn
{
    QString accessToken;
    QString refreshToken;
    QString userId;
    QString name;
    QString email;
};
QJsonObject toJson(const SignedIn &session);

// What a renewal answers: a new access token of the same session.
struct Renewed
{
    QString accessToken;
};
QJsonObject toJson(const Renewed &renewed);

} // namespace orvalo::service::wire
