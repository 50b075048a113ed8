#pragma once

#include "service/storage/accountstore.h"
#include "service/wire/accountrecords.h"
#include "service/wire/fields.h"

#include <optional>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::accounts {

QString emailKey(const QString &email);

struct Registration
{
    QString name;
    QString email;
    QString password;
    std::optional<QString> bio;
    std::optional<QString> timePreferences;
};
Registration readRegistration(Fields &fields);
// The new account; 409 when the e-mail is taken.
wire::NewAccount registerUser(Database &db, const Registration &registration);

using accountstore::Credentials;
std::optional<Credentials> credentialsFor(Database &db, const QString &email);

using accountstore::AccountName;
std::optional<AccountName> accountName(Database &db, const QString &userId);
// An account made by a sign-in with Google: it has no password, so no password
// ever signs into it. Throws 409 when the e-mail is taken.
AccountName createPasswordlessUser(Database &db, const QString &name, const QString &email);

// Throws 404 for a user that does not exist.
wire::Profile profile(Database &db, const QString &userId);
// The profile `id` as `viewerId` may see it: someone else's is answered like a missing one.
wire::Profile profileFor(Database &db, const QString &viewerId, const QString &id);

struct ProfileChange
{
    Field<QString> name;
    Field<QString> phone;
    Field<QString> bio;
    Field<QString> startTime;
    Field<QString> endTime;
};
ProfileChange readProfileChange(Fields &fields);
wire::Profile updateProfile(Database &db, const QString &userId, const ProfileChange &change);

// Throws 400 unless the day window, as it would be stored, starts before it ends.
void checkDayWindow(Database &db, const QString &userId, const Field<QString> &start,
                    const Field<QString> &end);
void setDayWindow(Database &db, const QString &userId, const Field<QString> &start,
                  const Field<QString> &end, qint64 now);
void markOnboardingComplete(Database &db, const QString &userId, qint64 now);

// The user's day window in minutes, with a sensible day when none was chosen.
std::pair<int, int> dayWindow(Database &db, const QString &userId);

} // namespace orvalo::service::accounts
