#include "service/auth/accounts.h"

#include "service/auth/passwords.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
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
    if (email.value && !wire::isEmail(email.value->trimmed()))
        fields.fail(wire::text(wire::Reply::EmailInvalid));
    const auto password = fields.text(QStringLiteral("password"), Fields::Required, 1024);
    if (password.value && password.value->size() < 6)
        fields.fail(wire::text(wire::Reply::PasswordTooShort));
    const auto bio = fields.text(QStringLiteral("bio"), Fields::Nullable, 2000);
    const auto preferences = fields.text(QStringLiteral("timePreferences"), Fields::Nullable, 2000);
    return {name.valueOr(QString()), email.valueOr(QString()), password.valueOr(QString()),
            bio.value, preferences.value};
}

QJsonObject registerUser(Database &db, const Registration &registration)
{
    const QString email = registration.email.trimmed();
    QSqlQuery taken =
        db.exec(QStringLiteral("SELECT 1 FROM users WHERE email_key = ?"), {emailKey(email)});
    if (taken.next())
        throw wire::error(wire::Reply::EmailTaken);
    // Hashing is slow on purpose; it happens before the write so no lock is held meanwhile.
    const QString hash = passwords::hash(registration.password);
    const qint64 now = wire::nowMs();
    const QString id = wire::newId();
    db.exec(QStringLiteral("INSERT INTO users (id, email, email_key, name, password_hash, bio, "
                           "time_preferences, created_at, updated_at) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {id, email, emailKey(email), registration.name.trimmed(), hash,
             nullable(registration.bio), nullable(registration.timePreferences), now, now});
    qCInfo(lcAuth) << "registered user" << id;
    return {
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), registration.name.trimmed()},
        {QStringLiteral("email"), email},
        {QStringLiteral("bio"), registration.bio ? QJsonValue(*registration.bio) : QJsonValue()},
        {QStringLiteral("timePreferences"),
         registration.timePreferences ? QJsonValue(*registration.timePreferences) : QJsonValue()},
        {QStringLiteral("createdAt"), wire::isoUtc(now)},
        {QStringLiteral("updatedAt"), wire::isoUtc(now)}};
}

std::optional<Credentials> credentialsFor(Database &db, const QString &email)
{
    QSqlQuery row = db.exec(
        QStringLiteral("SELECT id, name, email, password_hash FROM users WHERE email_key = ?"),
        {emailKey(email)});
    if (!row.next())
        return std::nullopt;
    return Credentials{row.value(0).toString(), row.value(1).toString(), row.value(2).toString(),
                       row.value(3).toString()};
}

std::optional<AccountName> accountName(Database &db, const QString &userId)
{
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT id, name, email FROM users WHERE id = ?"), {userId});
    if (!row.next())
        return std::nullopt;
    return AccountName{row.value(0).toString(), row.value(1).toString(), row.value(2).toString()};
}

AccountName createPasswordlessUser(Database &db, const QString &name, const QString &email)
{
    const QString address = email.trimmed();
    const qint64 now = wire::nowMs();
    const AccountName account{wire::newId(), name.trimmed().left(100), address};
    // Not a hash of anything: no password verifies against it.
    db.exec(QStringLiteral("INSERT INTO users (id, email, email_key, name, password_hash, "
                           "created_at, updated_at) VALUES (?, ?, ?, ?, '!', ?, ?)"),
            {account.id, address, emailKey(address), account.name, now, now});
    qCInfo(lcAuth) << "registered user" << account.id << "through Google";
    return account;
}

QJsonObject profile(Database &db, const QString &userId)
{
    QSqlQuery row = db.exec(QStringLiteral("SELECT id, name, email, phone, bio, start_time, "
                                           "end_time, onboarding_completed_at, created_at, "
                                           "updated_at FROM users WHERE id = ?"),
                            {userId});
    if (!row.next())
        throw wire::error(wire::Reply::UserNotFound);
    return {{QStringLiteral("id"), row.value(0).toString()},
            {QStringLiteral("name"), row.value(1).toString()},
            {QStringLiteral("email"), row.value(2).toString()},
            {QStringLiteral("phone"), wire::textOrNull(row.value(3))},
            {QStringLiteral("bio"), wire::textOrNull(row.value(4))},
            {QStringLiteral("startTime"), wire::textOrNull(row.value(5))},
            {QStringLiteral("endTime"), wire::textOrNull(row.value(6))},
            {QStringLiteral("onboardingCompletedAt"), wire::isoOrNull(row.value(7))},
            {QStringLiteral("createdAt"), wire::isoUtc(row.value(8).toLongLong())},
            {QStringLiteral("updatedAt"), wire::isoUtc(row.value(9).toLongLong())}};
}

QJsonObject profileFor(Database &db, const QString &viewerId, const QString &id)
{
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
        change.phone.value.reset();
    }
    change.bio = fields.text(QStringLiteral("bio"), Fields::Nullable, 2000);
    change.startTime = fields.timeOfDay(QStringLiteral("startTime"), Fields::Nullable);
    change.endTime = fields.timeOfDay(QStringLiteral("endTime"), Fields::Nullable);
    return change;
}

void checkDayWindow(Database &db, const QString &userId, const Field<QString> &start,
                    const Field<QString> &end)
{
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT start_time, end_time FROM users WHERE id = ?"), {userId});
    if (!row.next())
        throw wire::error(wire::Reply::UserNotFound);
    const QString from = start.present ? start.valueOr(QString()) : row.value(0).toString();
    const QString to = end.present ? end.valueOr(QString()) : row.value(1).toString();
    if (!from.isEmpty() && !to.isEmpty() && wire::minutesOfDay(to) <= wire::minutesOfDay(from))
        throw wire::problem(wire::Reply::EndTimeNotAfterStartTime);
}

void setDayWindow(Database &db, const QString &userId, const Field<QString> &start,
                  const Field<QString> &end, qint64 now)
{
    if (start.present) {
        db.exec(QStringLiteral("UPDATE users SET start_time = ?, updated_at = ? WHERE id = ?"),
                {nullable(start.value), now, userId});
    }
    if (end.present) {
        db.exec(QStringLiteral("UPDATE users SET end_time = ?, updated_at = ? WHERE id = ?"),
                {nullable(end.value), now, userId});
    }
}

QJsonObject updateProfile(Database &db, const QString &userId, const ProfileChange &change)
{
    const qint64 now = wire::nowMs();
    Transaction transaction(db);
    checkDayWindow(db, userId, change.startTime, change.endTime);
    if (change.name.value) {
        db.exec(QStringLiteral("UPDATE users SET name = ?, updated_at = ? WHERE id = ?"),
                {change.name.value->trimmed(), now, userId});
    }
    if (change.phone.present) {
        db.exec(QStringLiteral("UPDATE users SET phone = ?, updated_at = ? WHERE id = ?"),
                {nullable(change.phone.value), now, userId});
    }
    if (change.bio.present) {
        db.exec(QStringLiteral("UPDATE users SET bio = ?, updated_at = ? WHERE id = ?"),
                {nullable(change.bio.value), now, userId});
    }
    setDayWindow(db, userId, change.startTime, change.endTime, now);
    transaction.commit();
    return profile(db, userId);
}

void markOnboardingComplete(Database &db, const QString &userId, qint64 now)
{
    // The first completion is the one that counts; repeating the call keeps it.
    db.exec(QStringLiteral("UPDATE users SET onboarding_completed_at = COALESCE("
                           "onboarding_completed_at, ?), updated_at = ? WHERE id = ?"),
            {now, now, userId});
}

std::pair<int, int> dayWindow(Database &db, const QString &userId)
{
    QSqlQuery row =
        db.exec(QStringLiteral("SELECT start_time, end_time FROM users WHERE id = ?"), {userId});
    int start = 8 * 60;
    int end = 22 * 60;
    if (row.next()) {
        if (!row.value(0).isNull())
            start = wire::minutesOfDay(row.value(0).toString());
        if (!row.value(1).isNull())
            end = wire::minutesOfDay(row.value(1).toString());
    }
    return {start, end};
}

} // namespace orvalo::service::accounts
