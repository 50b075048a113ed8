/*
 * Reads and writes the rows of the users table through Database. Sign-in and the check for a free
 * address look a row up by email_key, everything else by id. Lookups turn one row into a value and
 * give nullopt when there is none, while the setters all go through setColumn, which also moves
 * updated_at. Failures of the database arrive as exceptions thrown by Database, so an empty result
 * means only that no such user exists.
 */
#include "service/storage/accountstore.h"

#include "service/storage/database.h"
#include "service/wire/formats.h"

namespace orvalo::service::accountstore {

namespace {

// Keeps NULL apart from an empty text: NULL gives nullopt, "" gives a present, empty value.
std::optional<QString> optionalTextAt(const Rows &row, int column)
{
    if (row.isNull(column))
        return std::nullopt;
    return wire::utf8Text(row.text(column));
}

// Does not ask isNull, so a column that may hold NULL is read with optionalTextAt instead.
QString textAt(const Rows &row, int column)
{
    return wire::utf8Text(row.text(column));
}

// A placeholder cannot stand for a column name, so the name is pasted into the SQL. It must be a
// literal from this code, as it is in the setters below, and never input; the values are bound. An
// unknown user id changes no row and raises no error.
void setColumn(Database &db, const char *column, const QVariant &value, const QString &userId,
               qint64 at)
{
    db.exec(QStringLiteral("UPDATE users SET ") + QString::fromLatin1(column) +
                QStringLiteral(" = ?, updated_at = ? WHERE id = ?"),
            {value, at, userId});
}

} // namespace

// An account is looked up by its e-mail as insertAccount stores it (selectAsStored).
bool emailTaken(Database &db, const QString &emailKey)
{
    return db.selectAsStored(QStringLiteral("SELECT 1 FROM users WHERE email_key = ?"), {emailKey})
        ->next();
}

void insertAccount(Database &db, const AccountRow &account)
{
    // createdAt is bound twice, so a new account starts with updated_at equal to created_at.
    // Columns not named here, such as phone and start_time, take the table's defaults. A row
    // refused by a constraint surfaces as RecordConflict from exec.
    db.exec(QStringLiteral("INSERT INTO users (id, email, email_key, name, password_hash, bio, "
                           "time_preferences, created_at, updated_at) VALUES "
                           "(?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {account.id, account.email, account.emailKey, account.name, account.passwordHash,
             nullable(account.bio), nullable(account.timePreferences), account.createdAt,
             account.createdAt});
}

std::optional<Credentials> credentials(Database &db, const QString &emailKey)
{
    const auto row = db.selectAsStored(
        QStringLiteral("SELECT id, name, email, password_hash FROM users WHERE email_key = ?"),
        {emailKey});
    if (!row->next())
        return std::nullopt;
    // The positions follow the SELECT list and the field order of Credentials. Every field is a
    // QString, so a swap would still compile.
    return Credentials{textAt(*row, 0), textAt(*row, 1), textAt(*row, 2), textAt(*row, 3)};
}

std::optional<AccountName> accountName(Database &db, const QString &userId)
{
    const auto row =
        db.select(QStringLiteral("SELECT id, name, email FROM users WHERE id = ?"), {userId});
    if (!row->next())
        return std::nullopt;
    return AccountName{textAt(*row, 0), textAt(*row, 1), textAt(*row, 2)};
}

std::optional<wire::Profile> profile(Database &db, const QString &userId)
{
    struct At
    {
        // Positions in the SELECT list below; both must change together, because the columns are
        // read by number.
        enum : int {
            Id,
            Name,
            Email,
            Phone,
            Bio,
            StartTime,
            EndTime,
            OnboardingCompletedAt,
            CreatedAt,
            UpdatedAt
        };
    };
    const auto row = db.select(QStringLiteral("SELECT id, name, email, phone, bio, start_time, "
                                              "end_time, onboarding_completed_at, created_at, "
                                              "updated_at FROM users WHERE id = ?"),
                               {userId});
    if (!row->next())
        return std::nullopt;
    wire::Profile profile;
    profile.id = textAt(*row, At::Id);
    profile.name = textAt(*row, At::Name);
    profile.email = textAt(*row, At::Email);
    profile.phone = optionalTextAt(*row, At::Phone);
    profile.bio = optionalTextAt(*row, At::Bio);
    profile.startTime = optionalTextAt(*row, At::StartTime);
    profile.endTime = optionalTextAt(*row, At::EndTime);
    // Without this check a NULL would read as the number 0 and the user would seem to have
    // completed onboarding.
    if (!row->isNull(At::OnboardingCompletedAt))
        profile.onboardingCompletedAt = row->integer(At::OnboardingCompletedAt);
    profile.createdAt = row->integer(At::CreatedAt);
    profile.updatedAt = row->integer(At::UpdatedAt);
    return profile;
}

std::optional<DayWindow> dayWindow(Database &db, const QString &userId)
{
    const auto row =
        db.select(QStringLiteral("SELECT start_time, end_time FROM users WHERE id = ?"), {userId});
    if (!row->next())
        return std::nullopt;
    // The two ends are independent: a user who chose only a start of 08:00 gets a window with that
    // start and no end.
    return DayWindow{optionalTextAt(*row, 0), optionalTextAt(*row, 1)};
}

void setName(Database &db, const QString &userId, const QString &name, qint64 at)
{
    setColumn(db, "name", name, userId, at);
}

void setPhone(Database &db, const QString &userId, const std::optional<QString> &phone, qint64 at)
{
    setColumn(db, "phone", nullable(phone), userId, at);
}

void setBio(Database &db, const QString &userId, const std::optional<QString> &bio, qint64 at)
{
    setColumn(db, "bio", nullable(bio), userId, at);
}

// nullopt writes NULL, which clears the choice. Start and end are separate statements, so changing
// both as one step takes a Transaction around the two calls.
void setDayStart(Database &db, const QString &userId, const std::optional<QString> &start,
                 qint64 at)
{
    setColumn(db, "start_time", nullable(start), userId, at);
}

void setDayEnd(Database &db, const QString &userId, const std::optional<QString> &end, qint64 at)
{
    setColumn(db, "end_time", nullable(end), userId, at);
}

void markOnboardingComplete(Database &db, const QString &userId, qint64 at)
{
    // COALESCE keeps the first time: completed at 100 and marked again at 200, the row holds
    // onboarding_completed_at 100 and updated_at 200.
    db.exec(QStringLiteral("UPDATE users SET onboarding_completed_at = COALESCE("
                           "onboarding_completed_at, ?), updated_at = ? WHERE id = ?"),
            {at, at, userId});
}

} // namespace orvalo::service::accountstore
