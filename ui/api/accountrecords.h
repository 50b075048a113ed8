#pragma once

#include "ui/bridge/authstorage.h"

#include <QJsonValue>
#include <QString>
#include <optional>

namespace orvalo::ui {

// The service's answer to a sign-in: tokens and the signed-in user.
struct SignInResponse
{
    QString access_token;
    QString refresh_token;
    SessionUser user;

    static SignInResponse fromJson(const QJsonValue &json);
};

// The service's user record.
struct UserProfile
{
    QString id;
    QString name;
    QString email;
    std::optional<QString> phone;
    std::optional<QString> bio;
    std::optional<QString> startTime;
    std::optional<QString> endTime;
    std::optional<QString> onboardingCompletedAt;
    QString createdAt;
    QString updatedAt;

    static UserProfile fromJson(const QJsonValue &json);
};

// The shorter user record that registration answers.
struct RegisteredUser
{
    QString id;
    QString name;
    QString email;
    std::optional<QString> bio;
    std::optional<QString> timePreferences;
    QString createdAt;
    QString updatedAt;

    static RegisteredUser fromJson(const QJsonValue &json);
};

// Where the Google sign-in continues in the browser.
struct GoogleSignInStart
{
    QString authUrl;
    QString state;

    static GoogleSignInStart fromJson(const QJsonValue &json);
};

} // namespace orvalo::ui
