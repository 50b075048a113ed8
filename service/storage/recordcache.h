#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <functional>
#include <mutex>

namespace orvalo::service {

class Database;

// Answers built from one user's planning records (a list of a thousand tasks takes
// a couple of milliseconds to read and write out), kept while the user's
// records_version stays where it was when they were built. The version lives in the
// database and moves in the same transaction as any change to the records, so a kept
// answer is never older than what a read would give, on any worker or instance.
// Shared by every worker thread.
class RecordCache
{
public:
    // The answers one user may ask for; each is kept on its own.
    enum class Answer { Tasks, PendingTasks, Schedules };

    explicit RecordCache(qsizetype maxBytes = 64 * 1024 * 1024) : m_maxBytes(maxBytes) {}
    RecordCache(const RecordCache &) = delete;
    RecordCache &operator=(const RecordCache &) = delete;

    // The kept answer while the user's records are unchanged, else `build()`'s, which
    // is then kept. The bodies share their bytes: no copy of a long list is made.
    QByteArray answer(Database &db, const QString &userId, Answer answer,
                      const std::function<QByteArray()> &build);

private:
    struct Key
    {
        QString userId;
        Answer answer;
        friend bool operator==(const Key &a, const Key &b)
        {
            return a.answer == b.answer && a.userId == b.userId;
        }
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.userId, int(key.answer));
        }
    };
    struct Entry
    {
        qint64 version = 0;
        QByteArray body;
        quint64 lastUse = 0;
    };
    void evictOver(qsizetype limit);

    std::mutex m_mutex;
    QHash<Key, Entry> m_entries;
    qsizetype m_bytes = 0;
    qsizetype m_maxBytes;
    quint64 m_uses = 0;
};

} // namespace orvalo::service
