/*
 * Holds the current session in memory and mirrors it to a file. Commands change m_slot under
 * m_mutex and take a new generation number there, then release the lock and call mirrorToFile,
 * which has its own mutex, so slow disk work does not block readers of the slot. Reads come from
 * the slot and turn to the file when it is empty. File failures are printed as warnings and do not
 * fail the command.
 */
#include "sessionstate.h"

#include "authfile.h"
#include "tokenrefresh.h"

#include <cstdio>
#include <stdexcept>

namespace orvalo::shell {
namespace {
const QString kLockFailed = QStringLiteral("Failed to lock auth state");
const QString kNoAuthData = QStringLiteral("No auth data found");

void warn(const char *prefix, const QString &message)
{
    std::fprintf(stderr, "%s %s\n", prefix, message.toUtf8().constData());
    std::fflush(stderr);
}
} // namespace

// Runs step under the mutex, or answers false without running it if the state is marked damaged.
// An exception in step may leave the slot half changed, so it sets that mark and travels on to the
// caller.
template <typename F> bool SessionState::withLock(F &&step)
{
    std::lock_guard lock(m_mutex);
    if (m_damaged)
        return false;
    try {
        step();
    } catch (...) {
        m_damaged = true;
        throw;
    }
    return true;
}

void SessionState::failWhileLockedForTesting()
{
    try {
        withLock([] { throw std::runtime_error("holder failed"); });
    } catch (const std::runtime_error &) {
    }
}

void SessionState::mirrorToFile(Change change, const std::optional<AuthData> &data,
                                quint64 generation)
{
    std::lock_guard fileLock(m_fileMutex);
    // File work follows memory changes in their order: an older change that
    // arrives after a newer one has been written is dropped.
    if (generation <= m_fileGeneration)
        return;
    // Set before the write, so even a failed write keeps older changes out. If a store takes
    // number 5 and a sign-out 6, and 6 gets here first, 5 is dropped and the tokens do not return
    // to disk.
    m_fileGeneration = generation;
    if (change == Change::Write) {
        const auto saved = save_auth_data_to_file(*data);
        if (!saved.ok())
            warn("Warning: Failed to save auth data to file:", saved.error);
    } else {
        const auto cleared = clear_auth_data_file();
        if (!cleared.ok())
            warn("Warning: Failed to clear auth data file:", cleared.error);
    }
}

CommandReply SessionState::store_auth_data(const QString &token, const QString &refreshToken,
                                           const UserData &user)
{
    const AuthData record{token, refreshToken, user};
    quint64 generation = 0;
    if (!withLock([&] {
            m_slot = record;
            generation = ++m_generation;
        }))
        return CommandReply::failure(kLockFailed);
    mirrorToFile(Change::Write, record, generation);
    return CommandReply::success();
}

// The return value is the failure, not the session: nullopt with out left empty means that no
// session was found.
std::optional<CommandReply> SessionState::loadSession(std::optional<AuthData> *out)
{
    quint64 seen = 0;
    {
        std::lock_guard lock(m_mutex);
        // A damaged state reads as empty here; storing below reports it.
        if (!m_damaged && m_slot) {
            *out = m_slot;
            return std::nullopt;
        }
        seen = m_generation;
    }
    const auto loaded = load_auth_data_from_file();
    if (!loaded.ok()) {
        // An unreadable file is treated as no session: get_auth_data then answers null and
        // is_authenticated false.
        warn("Warning: Failed to load auth data from file:", loaded.error);
        return std::nullopt;
    }
    if (!loaded.value)
        return std::nullopt;
    if (!withLock([&] {
            // A sign-in or sign-out while the file was read wins over the
            // older file content.
            if (m_generation != seen) {
                *out = m_slot;
                return;
            }
            // The generation stays as it is, since this content came from the file and needs no
            // writing back.
            m_slot = loaded.value;
            *out = loaded.value;
        }))
        return CommandReply::failure(kLockFailed);
    return std::nullopt;
}

CommandReply SessionState::get_auth_data()
{
    std::optional<AuthData> session;
    if (auto failed = loadSession(&session))
        return *failed;
    return CommandReply::success(session ? QJsonValue(toJson(*session)) : QJsonValue::Null);
}

CommandReply SessionState::is_authenticated()
{
    std::optional<AuthData> session;
    if (auto failed = loadSession(&session))
        return *failed;
    return CommandReply::success(session.has_value());
}

CommandReply SessionState::clear_auth_data()
{
    quint64 generation = 0;
    if (!withLock([&] {
            m_slot.reset();
            generation = ++m_generation;
        }))
        return CommandReply::failure(kLockFailed);
    mirrorToFile(Change::Remove, std::nullopt, generation);
    return CommandReply::success();
}

CommandReply SessionState::applyNewAccessToken(const QString &token,
                                               const QString *expectedRefreshToken)
{
    std::optional<AuthData> updated;
    quint64 generation = 0;
    // Read, check and write in one hold, so a sign-out cannot slip in between.
    if (!withLock([&] {
            // Leaves updated empty, which the code after the lock turns into the no-data reply. A
            // refresh token mismatch ends the same way.
            if (!m_slot)
                return;
            // A renewal must not land on a session signed in after it started.
            if (expectedRefreshToken && m_slot->refresh_token != *expectedRefreshToken)
                return;
            m_slot->token = token;
            updated = m_slot;
            generation = ++m_generation;
        }))
        return CommandReply::failure(kLockFailed);
    if (!updated)
        return CommandReply::failure(kNoAuthData);
    mirrorToFile(Change::Write, updated, generation);
    return CommandReply::success();
}

CommandReply SessionState::update_access_token(const QString &token)
{
    return applyNewAccessToken(token, nullptr);
}

CommandReply SessionState::refresh_access_token()
{
    // Looks at the slot alone; a session that exists just in the file is answered as no data.
    std::optional<QString> refreshToken;
    if (!withLock([&] {
            if (m_slot)
                refreshToken = m_slot->refresh_token;
        }))
        return CommandReply::failure(kLockFailed);
    if (!refreshToken)
        return CommandReply::failure(kNoAuthData);

    // The lock is not held during the request, so other commands can go on and the session may
    // change or end before the answer comes.
    const RefreshOutcome outcome = requestNewAccessToken(*refreshToken);
    if (!outcome.error.isEmpty())
        return CommandReply::failure(outcome.error);
    const CommandReply applied = applyNewAccessToken(outcome.accessToken, &*refreshToken);
    if (!applied.ok)
        return applied;
    return CommandReply::success(outcome.accessToken);
}

} // namespace orvalo::shell
