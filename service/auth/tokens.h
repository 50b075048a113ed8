#pragma once

#include <QByteArray>
#include <QString>

namespace orvalo::service {

class Database;

// Bearer tokens are random and only their hashes are stored, so a copy of the
// database does not hand out sessions.
class TokenService
{
public:
    TokenService(Database &db, int accessTtlSeconds, int refreshTtlSeconds);

    struct Pair
    {
        QString accessToken;
        QString refreshToken;
    };
    Pair issuePair(const QString &userId);
    // The new access token for a live refresh token; throws 401 otherwise.
    QString renew(const QString &refreshToken);
    // The user of a live access token; throws 401 otherwise.
    QString authenticate(const QByteArray &accessToken);
    // Ends the session of a refresh token, with every access token issued under it.
    bool revoke(const QString &refreshToken);

    static QString hashToken(const QByteArray &token);

private:
    QString issueAccess(const QString &userId, const QString &sessionHash, qint64 now);

    Database &m_db;
    qint64 m_accessTtlMs;
    qint64 m_refreshTtlMs;
};

} // namespace orvalo::service
