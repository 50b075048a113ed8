#pragma once

#include "authdata.h"
#include "platform/commandbridge.h"

#include <QString>
#include <mutex>
#include <optional>

namespace orvalo::shell {

using platform::CommandReply;

// The shell's one session slot, shared by both windows, mirrored in the
// session file. Its lock is held only while the slot is read or changed,
// never across file or network work. A failure while the lock is held
// leaves the state damaged; later lock attempts then report it.
class SessionState
{
public:
    SessionState() = default;
    SessionState(const SessionState &) = delete;
    SessionState &operator=(const SessionState &) = delete;

    CommandReply store_auth_data(const QString &token, const QString &refreshToken,
                                 const UserData &user);
    CommandReply get_auth_data();
    CommandReply is_authenticated();
    CommandReply clear_auth_data();
    CommandReply update_access_token(const QString &token);
    // Blocks the calling worker thread on the network; never the lock.
    CommandReply refresh_access_token();

    // Runs `step` under the lock and lets it fail, as an interrupted holder
    // would; used to exercise the damaged state.
    void failWhileLockedForTesting();

private:
    enum class Change { Write, Remove };
    struct Snapshot
    {
        std::optional<AuthData> data;
        quint64 generation = 0;
    };

    // Takes the lock; false when the state is damaged.
    template <typename F> bool withLock(F &&step);
    // Mirrors a memory change in the file, unless a later change already has.
    void mirrorToFile(Change change, const std::optional<AuthData> &data, quint64 generation);
    // The read path of get_auth_data and is_authenticated.
    std::optional<CommandReply> loadSession(std::optional<AuthData> *out);
    CommandReply applyNewAccessToken(const QString &token, const QString *expectedRefreshToken);

    std::mutex m_mutex;
    bool m_damaged = false;
    std::optional<AuthData> m_slot;
    quint64 m_generation = 0;

    std::mutex m_fileMutex;
    quint64 m_fileGeneration = 0;
};

} // namespace orvalo::shell
