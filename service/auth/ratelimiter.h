#pragma once

#include <QHash>
#include <QList>
#include <QString>

namespace orvalo::service {

// Counts failures per key in a sliding window. Kept in memory: each service
// process guards its own door, which is enough to stop guessing at speed.
class RateLimiter
{
public:
    RateLimiter(int maxFailures, int windowSeconds);

    bool isBlocked(const QString &key, qint64 now);
    void recordFailure(const QString &key, qint64 now);
    void reset(const QString &key) { m_failures.remove(key); }

private:
    void prune(QList<qint64> &times, qint64 now) const;

    int m_maxFailures;
    qint64 m_windowMs;
    QHash<QString, QList<qint64>> m_failures;
};

} // namespace orvalo::service
