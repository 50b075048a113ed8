#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace orvalo::shell {

struct UserData
{
    QString id;
    QString name;
    QString email;

    friend bool operator==(const UserData &, const UserData &) = default;
};

struct AuthData
{
    QString token;
    QString refresh_token;
    UserData user;

    friend bool operator==(const AuthData &, const AuthData &) = default;
};

// The one JSON form of the session, used in the session file and across
// the command bridge. Reading is strict: every field present with the right
// type; unknown keys are ignored. On failure `error` names the problem.
std::optional<UserData> userDataFromJson(const QJsonObject &json, QString *error);
std::optional<AuthData> authDataFromJson(const QJsonObject &json, QString *error);

// Parses text that must hold exactly one AuthData. Also refuses a key given
// twice in one object, which a plain JSON object would silently collapse.
std::optional<AuthData> parseAuthData(const QByteArray &text, QString *error);

// Compact JSON, keys in the order token, refresh_token, user (id, name, email).
QByteArray serializeAuthData(const AuthData &data);
QJsonObject toJson(const UserData &user);
QJsonObject toJson(const AuthData &data);

} // namespace orvalo::shell
