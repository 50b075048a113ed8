#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <mutex>
#include <optional>

namespace orvalo::service::google {

// The events answers of the last few minutes, so that going back and forth
// between weeks does not spend Google's quota. An answer is kept under everything
// it was built from, the user's link among them: a link made again, another
// selection or another user never finds it. Shared by every thread.
class EventCache
{
public:
    struct Key
    {
        QString userId;
        QString linkId;
        QString calendars;
        qint64 from = 0;
        qint64 to = 0;
        QByteArray zone;

        friend bool operator==(const Key &a, const Key &b)
        {
            return a.from == b.from && a.to == b.to && a.userId == b.userId &&
                   a.linkId == b.linkId && a.calendars == b.calendars && a.zone == b.zone;
        }
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.userId, key.linkId, key.calendars, key.from, key.to,
                              key.zone);
        }
    };

    EventCache(qint64 keepMs, qsizetype maxEntries = 1024)
        : m_keepMs(keepMs), m_maxEntries(maxEntries)
    {}

    std::optional<QByteArray> find(const Key &key, qint64 now);
    void put(const Key &key, QByteArray answer, qint64 now);
    // Everything kept for the user.
    void forget(const QString &userId);

private:
    struct Entry
    {
        QByteArray answer;
        qint64 keptAt = 0;
    };
    std::mutex m_mutex;
    QHash<Key, Entry> m_entries;
    qint64 m_keepMs;
    qsizetype m_maxEntries;
};

} // namespace orvalo::service::google
