#pragma once

#include "service/wire/accountrecords.h"

#include <QString>
#include <optional>

namespace orvalo::service {
class Database;
}

// The accounts as the database keeps them. An account is found by the key of its
// e-mail, the address as the rules compare them.
namespace orvalo::service::accountstore {

bool emailTaken(Database &db, const QString &emailKey);

struct AccountRow
{
    QString id;
    QString email;
    QString emailKey;
    QString name;
    // Argon2id; or a text no password verifies against, for an account made by Google.
    QString passwordHash;
    std::optional<QString> bio;
    std::optional<QString> timePreferences;
    qint64 createdAt = 0;
};
void insertAccount(Database &db, const AccountRow &account);

// What signing in with a password needs of an account.
struct Credentials
{
    QString id;
    QString name;
    QString email;
    QString passwordHash;
};
std::optional<Credentials> credentials(Database &db, const QString &emailKey);

// Who an account is, as a session names it.
struct AccountName
{
    QString id;
    QString name;
    QString email;
};
std::optional<AccountName> accountName(Database &db, const QString &userId);

std::optional<wire::Profile> profile(Database &db, const QString &userId);

// The user's day as chosen, "HH:MM"; nothing for a user that does not exist.
struct DayWindow
{
    std::optional<QString> start;
    std::optional<QString> end;
};
std::optional<DayWindow> dayWindow(Database &db, const QString &userId);

void setName(Database &db, const QString &userId, const QString &name, qint64 at);
void setPhone(Database &db, const QString &userId, const std::optional<QString> &phone, qint64 at);
void setBio(Database &db, const QString &userId, const std::optional<QString> &bio, qint64 at);
void setDayStart(Database &db, const QString &userId, const std::optional<QString> &start,
                 qint64 at);
void setDayEnd(Database &db, const QString &userId, const std::optional<QString> &end, qint64 at);
// The first completion is the one that counts; repeating it keeps that one.
void markOnboardingComplete(Database &db, const QString &userId, qint64 at);

} // namespace orvalo::service::accountstore
