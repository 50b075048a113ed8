#pragma once

#include <QString>
#include <functional>

namespace orvalo::service {

class Database;

// Growing delays after repeated attempts of one kind under one key (an e-mail
// and an address, an address alone). The counts live in the database, so that
// every instance of the service over the same database keeps the same ones.
class Throttle
{
public:
    struct Rule
    {
        // Attempts counted without any delay.
        int freeAttempts;
        // The delay after the first counted attempt past those; it doubles with each
        // further one, up to maxDelayMs.
        qint64 firstDelayMs;
        qint64 maxDelayMs;
        // A key untouched this long starts again from zero.
        qint64 forgetAfterMs;
    };

    Throttle(Database &db, const QString &scope, const Rule &rule, std::function<qint64()> clock);

    // Milliseconds still to wait before `key` may try again; 0 when it may now.
    qint64 waitFor(const QString &key) const;
    // Counts one attempt of `key` and sets the delay it has earned.
    void record(const QString &key);
    void clear(const QString &key);

private:
    QString hashOf(const QString &key) const;
    void prune(qint64 now);

    Database &m_db;
    QString m_scope;
    Rule m_rule;
    std::function<qint64()> m_clock;
    qint64 m_lastPrune = 0;
};

} // namespace orvalo::service
