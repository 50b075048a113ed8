/*
 * Turns request fields into account data and applies it through `accountstore`. The read functions
 * record failures in `fields` and still return a result, so a caller has to look at `fields`
 * before passing that result on. Every e-mail lookup here goes through the key from `emailKey`,
 * while the address itself keeps its letter case. In a profile change an absent field keeps what
 * is stored, and a present null is written as null.
 */
#include "service/auth/accounts.h"

#include "service/auth/passwords.h"
#include "service/storage/accountstore.h"
#include "service/storage/database.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

#include <QRegularExpression>

namespace orvalo::service::accounts {

QString emailKey(const QString &email)
{
    return email.trimmed().toLower();
}

Registration readRegistration(Fields &fields)
{
    const auto name = fields.text(QStringLiteral("name"), Fields::Required | Fields::NotBlank, 100);
    const auto email = fields.text(QStringLiteral("email"), Fields::Required, 254);
    // Checked without outer spaces because `registerUser` trims the address before storing it.
    if (email.value && !wire::isEmail(email.value->trimmed()))
        fields.fail(wire::text(wire::Reply::EmailInvalid));
    const auto password = fields.text(QStringLiteral("password"), Fields::Required, 1024);
    // Counts UTF-16 units, so one emoji counts as two. The password is not trimmed here, so spaces
    // count as well.
    if (password.value && password.value->size() < 6)
        fields.fail(wire::text(wire::Reply::PasswordTooShort));
    const auto bio = fields.text(QStringLiteral("bio"), Fields::Nullable, 2000);
    const auto preferences = fields.text(QStringLiteral("timePreferences"), Fields::Nullable, 2000);
    // Failed or missing required fields become empty strings here; only `fields` tells them from
    // real input.
    return {name.valueOr(QString()), email.valueOr(QString()), password.valueOr(QString()),
            bio.value, preferences.value};
}

wire::NewAccount registerUser(Database &db, const Registration &registration)
{
    const QString email = registration.email.trimmed();
    // Looked up before hashing, so a taken address costs no hash.
    if (accountstore::emailTaken(db, emailKey(email)))
        throw wire::error(wire::Reply::EmailTaken);
    // Hashing is slow on purpose; it happens before the write so no lock is held meanwhile.
    accountstore::AccountRow account;
    account.passwordHash = passwords::hash(registration.password);
    account.createdAt = wire::nowMs();
    account.id = wire::newId();
    account.email = email;
    account.emailKey = emailKey(email);
    account.name = registration.name.trimmed();
    account.bio = registration.bio;
    account.timePreferences = registration.timePreferences;
    accountstore::insertAccount(db, account);
    qCInfo(lcAuth) << "registered user" << account.id;
    return {account.id,       account.name, account.email, account.bio, account.timePreferences,
            account.createdAt};
}

std::optional<Credentials> credentialsFor(Database &db, const QString &email)
{
    return accountstore::credentials(db, emailKey(email));
}

std::optional<AccountName> accountName(Database &db, const QString &userId)
{
    return accountstore::accountName(db, userId);
}

// Does no lookup of its own, so a taken e-mail can only surface from `insertAccount`. A name over
// 100 characters is cut to the limit `readRegistration` sets, not refused.
AccountName createPasswordlessUser(Database &db, const QString &name, const QString &email)
{
    accountstore::AccountRow account;
    account.email = email.trimmed();
    account.emailKey = emailKey(account.email);
    account.createdAt = wire::nowMs();
    account.id = wire::newId();
    account.name = name.trimmed().left(100);
    // Not a hash of anything: no password verifies against it.
    account.passwordHash = QStringLiteral("!");
    accountstore::insertAccount(db, account);
    qCInfo(lcAuth) << "registered user" << account.id << "through Google";
    return {account.id, account.name, account.email};
}

wire::Profile profile(Database &db, const QString &userId)
{
    std::optional<wire::Profile> profile = accountstore::profile(db, userId);
    if (!profile)
        throw wire::error(wire::Reply::UserNotFound);
    return *profile;
}

wire::Profile profileFor(Database &db, const QString &viewerId, const QString &id)
{
    // Only `id` is lowercased, so `viewerId` must already be in lower case to match.
    if (id.toLower() != viewerId)
        throw wire::error(wire::Reply::UserNotFound);
    return profile(db, viewerId);
}

ProfileChange readProfileChange(Fields &fields)
{
    ProfileChange change;
    change.name = fields.text(QStringLiteral("name"), Fields::NotBlank, 100);
    change.phone = fields.text(QStringLiteral("phone"), Fields::Nullable, 11);
    static const QRegularExpression phonePattern(QStringLiteral("^\\d{10,11}$"));
    if (change.phone.value && !phonePattern.match(*change.phone.value).hasMatch()) {
        fields.fail(wire::text(wire::Reply::PhoneInvalid));
        // With the value gone but the field present, `updateProfile` would write a null phone, so
        // a change with failures must not reach it.
        change.phone.value.reset();
    }
    change.bio = fields.text(QStringLiteral("bio"), Fields::Nullable, 2000);
    change.startTime = fields.timeOfDay(QStringLiteral("startTime"), Fields::Nullable);
    change.endTime = fields.timeOfDay(QStringLiteral("endTime"), Fields::Nullable);
    return change;
}

// Merges the change with the stored window before comparing. With 08:00 to 18:00 stored, sending
// only a start of 19:00 compares 1080 with 1140 and throws. Equal times throw too, as does a
// window across midnight; if either end is unset there is nothing to compare.
void checkDayWindow(Database &db, const QString &userId, const Field<QString> &start,
                    const Field<QString> &end)
{
    const auto stored = accountstore::dayWindow(db, userId);
    if (!stored)
        throw wire::error(wire::Reply::UserNotFound);
    const QString from =
        start.present ? start.valueOr(QString()) : stored->start.value_or(QString());
    const QString to = end.present ? end.valueOr(QString()) : stored->end.value_or(QString());
    if (!from.isEmpty() && !to.isEmpty() && wire::minutesOfDay(to) <= wire::minutesOfDay(from))
        throw wire::problem(wire::Reply::EndTimeNotAfterStartTime);
}

// Writes without comparing the two times, so `checkDayWindow` has to run first, as in
// `updateProfile`.
void setDayWindow(Database &db, const QString &userId, const Field<QString> &start,
                  const Field<QString> &end, qint64 now)
{
    if (start.present)
        accountstore::setDayStart(db, userId, start.value, now);
    if (end.present)
        accountstore::setDayEnd(db, userId, end.value, now);
}

wire::Profile updateProfile(Database &db, const QString &userId, const ProfileChange &change)
{
    const qint64 now = wire::nowMs();
    // Covers the window check as well as the writes, since the check relies on stored times that
    // the writes then build on.
    Transaction transaction(db);
    checkDayWindow(db, userId, change.startTime, change.endTime);
    // Tests the value, not `present`, so a name can be replaced but never cleared.
    if (change.name.value)
        accountstore::setName(db, userId, change.name.value->trimmed(), now);
    if (change.phone.present)
        accountstore::setPhone(db, userId, change.phone.value, now);
    if (change.bio.present)
        accountstore::setBio(db, userId, change.bio.value, now);
    setDayWindow(db, userId, change.startTime, change.endTime, now);
    transaction.commit();
    return profile(db, userId);
}

void markOnboardingComplete(Database &db, const QString &userId, qint64 now)
{
    accountstore::markOnboardingComplete(db, userId, now);
}

// Each end falls back separately: a stored start of 09:00 with no end gives {540, 1320}. An
// unknown user gets the default 480 to 1320 instead of an error.
std::pair<int, int> dayWindow(Database &db, const QString &userId)
{
    int start = 8 * 60;
    int end = 22 * 60;
    if (const auto stored = accountstore::dayWindow(db, userId)) {
        if (stored->start)
            start = wire::minutesOfDay(*stored->start);
        if (stored->end)
            end = wire::minutesOfDay(*stored->end);
    }
    return {start, end};
}

} // namespace orvalo::service::accounts
