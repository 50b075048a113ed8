#include "service/storage/recordcache.h"

#include "service/storage/database.h"

namespace orvalo::service {

QByteArray RecordCache::answer(Database &db, const QString &userId, Answer answer,
                               const std::function<QByteArray()> &build)
{
    // Inside a transaction the version may count changes that are later rolled back.
    if (db.inTransaction())
        return build();
    // The version is read before the records: what `build` reads is then at least as
    // new as the version it is kept under, never older.
    const std::optional<qint64> version = db.recordsVersion(userId);
    if (!version)
        return build();
    const Key key{userId, answer};
    {
        std::lock_guard lock(m_mutex);
        const auto found = m_entries.find(key);
        if (found != m_entries.end() && found->version == *version) {
            found->lastUse = ++m_uses;
            return found->body;
        }
    }
    QByteArray body = build();
    if (body.size() > m_maxBytes / 4)
        return body;
    std::lock_guard lock(m_mutex);
    Entry &entry = m_entries[key];
    // Another worker may have kept a newer answer meanwhile.
    if (!entry.body.isNull() && entry.version > *version)
        return body;
    m_bytes += body.size() - entry.body.size();
    entry.version = *version;
    entry.body = body;
    entry.lastUse = ++m_uses;
    evictOver(m_maxBytes);
    return body;
}

void RecordCache::evictOver(qsizetype limit)
{
    while (m_bytes > limit && !m_entries.isEmpty()) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_bytes -= oldest->body.size();
        m_entries.erase(oldest);
    }
}

} // namespace orvalo::service
