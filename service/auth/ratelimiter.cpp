/*
 * Keeps the times of recent failures per key in memory, oldest first as long as callers pass a
 * time that does not run backwards, and blocks a key while m_maxFailures of them lie inside the
 * window.
 */
#include "service/auth/ratelimiter.h"

namespace orvalo::service {

RateLimiter::RateLimiter(int maxFailures, int windowSeconds)
    : m_maxFailures(maxFailures), m_windowMs(qint64(windowSeconds) * 1000)
{}

void RateLimiter::prune(QList<qint64> &times, qint64 now) const
{
    while (!times.isEmpty() && times.first() <= now - m_windowMs)
        times.removeFirst();
}

bool RateLimiter::isBlocked(const QString &key, qint64 now)
{
    auto it = m_failures.find(key);
    if (it == m_failures.end())
        return false;
    prune(*it, now);
    if (it->isEmpty()) {
        m_failures.erase(it);
        return false;
    }
    return it->size() >= m_maxFailures;
}

void RateLimiter::recordFailure(const QString &key, qint64 now)
{
    // Bound the memory an attacker can make us hold with many distinct keys.
    if (m_failures.size() > 100000) {
        for (auto it = m_failures.begin(); it != m_failures.end();) {
            prune(*it, now);
            it = it->isEmpty() ? m_failures.erase(it) : std::next(it);
        }
    }
    QList<qint64> &times = m_failures[key];
    prune(times, now);
    // With a limit of 5, a sixth failure pushes out the first. The list stays that short, and the
    // key is free once the oldest time left in it expires.
    times.append(now);
    while (times.size() > m_maxFailures)
        times.removeFirst();
}

} // namespace orvalo::service
