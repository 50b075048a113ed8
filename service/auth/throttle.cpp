/*
 * Turns repeated attempts into growing waits, stored as one auth_throttle row per scope and key
 * hash. record() counts an attempt and may move blocked_until ahead, waitFor() only reads the row,
 * and clear() deletes it. Recording refuses nothing by itself, so callers have to ask waitFor()
 * before they act. Objects with different scopes share the table without touching each other's
 * rows.
 */
#include "service/auth/throttle.h"

#include "service/storage/database.h"

#include <QCryptographicHash>

namespace orvalo::service {

Throttle::Throttle(Database &db, const QString &scope, const Rule &rule,
                   std::function<qint64()> clock)
    : m_db(db), m_scope(scope), m_rule(rule), m_clock(std::move(clock))
{}

// Keys name people and addresses; the table needs only to tell them apart.
QString Throttle::hashOf(const QString &key) const
{
    return QString::fromLatin1(
        QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256).toBase64());
}

qint64 Throttle::waitFor(const QString &key) const
{
    const qint64 now = m_clock();
    QSqlQuery row = m_db.exec(QStringLiteral("SELECT blocked_until, last_at FROM auth_throttle "
                                             "WHERE scope = ? AND key_hash = ?"),
                              {m_scope, hashOf(key)});
    // A forgotten row counts as absent even before prune() deletes it, and even if blocked_until
    // is still ahead. A rule with maxDelayMs above forgetAfterMs would therefore end its longest
    // waits early.
    if (!row.next() || row.value(1).toLongLong() < now - m_rule.forgetAfterMs)
        return 0;
    return std::max<qint64>(0, row.value(0).toLongLong() - now);
}

void Throttle::record(const QString &key)
{
    const qint64 now = m_clock();
    const QString hash = hashOf(key);
    // One statement, so that attempts racing on several workers or instances all count.
    QSqlQuery counted = m_db.exec(
        QStringLiteral(
            "INSERT INTO auth_throttle (scope, key_hash, attempts, last_at, blocked_until) "
            "VALUES (?, ?, 1, ?, 0) ON CONFLICT (scope, key_hash) DO UPDATE SET "
            "attempts = CASE WHEN auth_throttle.last_at < ? THEN 1 "
            "ELSE auth_throttle.attempts + 1 END, "
            "blocked_until = CASE WHEN auth_throttle.last_at < ? THEN 0 "
            "ELSE auth_throttle.blocked_until END, "
            "last_at = excluded.last_at RETURNING attempts"),
        {m_scope, hash, now, now - m_rule.forgetAfterMs, now - m_rule.forgetAfterMs});
    const qint64 attempts = counted.next() ? counted.value(0).toLongLong() : 1;
    counted.finish();
    if (attempts >= m_rule.freeAttempts) {
        // With 5 free attempts and a first delay of 30 s, the fifth attempt gives no doubling and
        // 30 s, the seventh two doublings and 2 min. The bounded shift keeps a long run of
        // attempts from overflowing before maxDelayMs is applied.
        const qint64 doublings = std::min<qint64>(attempts - m_rule.freeAttempts, 40);
        const qint64 delay =
            std::min(m_rule.maxDelayMs,
                     m_rule.firstDelayMs * (qint64(1) << std::min<qint64>(doublings, 30)));
        // The last condition lets the block move only later, so a slower worker holding a lower
        // count cannot shorten a wait already set by another.
        m_db.exec(QStringLiteral("UPDATE auth_throttle SET blocked_until = ? WHERE scope = ? AND "
                                 "key_hash = ? AND blocked_until < ?"),
                  {now + delay, m_scope, hash, now + delay});
    }
    prune(now);
}

void Throttle::clear(const QString &key)
{
    m_db.exec(QStringLiteral("DELETE FROM auth_throttle WHERE scope = ? AND key_hash = ?"),
              {m_scope, hashOf(key)});
}

// Now and then, forgets the keys that no rule remembers any more.
void Throttle::prune(qint64 now)
{
    if (now - m_lastPrune < 60 * 1000)
        return;
    m_lastPrune = now;
    m_db.exec(QStringLiteral("DELETE FROM auth_throttle WHERE scope = ? AND last_at < ? AND "
                             "blocked_until < ?"),
              {m_scope, now - m_rule.forgetAfterMs, now});
}

} // namespace orvalo::service
