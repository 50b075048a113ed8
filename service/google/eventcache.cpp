/*
 * A time-limited, size-limited store of answers under one mutex, where callers pass in the clock
 * and expired entries stay until a full cache makes put sweep them.
 */
#include "service/google/eventcache.h"

namespace orvalo::service::google {

std::optional<QByteArray> EventCache::find(const Key &key, qint64 now)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_entries.constFind(key);
    // With m_keepMs at 300000, an answer kept at 1000 is found up to 300999 and missed from
    // 301000. A clock set back also counts as a miss, or the entry could outlive its time.
    if (found == m_entries.cend() || now - found->keptAt >= m_keepMs || now < found->keptAt)
        return std::nullopt;
    return found->answer;
}

void EventCache::put(const Key &key, QByteArray answer, qint64 now)
{
    std::lock_guard lock(m_mutex);
    if (m_keepMs <= 0)
        return;
    // Replacing an existing key needs no room, so nothing is evicted for it.
    if (m_entries.size() >= m_maxEntries && !m_entries.contains(key)) {
        // Old answers first; if none is old yet, the oldest.
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = now - it->keptAt >= m_keepMs ? m_entries.erase(it) : std::next(it);
        if (m_entries.size() >= m_maxEntries) {
            auto oldest = m_entries.begin();
            for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
                if (it->keptAt < oldest->keptAt)
                    oldest = it;
            }
            m_entries.erase(oldest);
        }
    }
    m_entries.insert(key, {std::move(answer), now});
}

void EventCache::forget(const QString &userId)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it.key().userId == userId ? m_entries.erase(it) : std::next(it);
}

} // namespace orvalo::service::google
