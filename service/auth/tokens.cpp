/*
 * Issues, checks, renews and revokes the bearer tokens of a session, with rows in two tables. A
 * session is one refresh token, known in the database by its hash; each access token row repeats
 * that hash in session_hash, which is how revoke() finds the access tokens to delete. Lookups hash
 * the token they are given and compare hashes, so the stored rows cannot give a lost token back.
 */
#include "service/auth/tokens.h"

#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

#include <sodium.h>

namespace orvalo::service {

// 32 random bytes become 43 characters of URL-safe base64 once the padding is left off.
static QString randomToken()
{
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Widened to qint64 before the multiplication: 30 days are 2,592,000,000 ms, more than an int
// holds.
TokenService::TokenService(Database &db, int accessTtlSeconds, int refreshTtlSeconds)
    : m_db(db), m_accessTtlMs(qint64(accessTtlSeconds) * 1000),
      m_refreshTtlMs(qint64(refreshTtlSeconds) * 1000)
{}

// BLAKE2b without key or salt, as 64 hex digits: the same token must hash alike each time, since
// rows are found by equality.
QString TokenService::hashToken(const QByteArray &token)
{
    unsigned char digest[crypto_generichash_BYTES];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char *>(token.data()),
                       token.size(), nullptr, 0);
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(digest), sizeof digest).toHex());
}

QString TokenService::issueAccess(const QString &userId, const QString &sessionHash, qint64 now)
{
    const QString token = randomToken();
    m_db.exec(QStringLiteral("INSERT INTO access_tokens (token_hash, user_id, session_hash, "
                             "expires_at, created_at) VALUES (?, ?, ?, ?, ?)"),
              {hashToken(token.toLatin1()), userId, sessionHash, now + m_accessTtlMs, now});
    return token;
}

TokenService::Pair TokenService::issuePair(const QString &userId)
{
    const qint64 now = wire::nowMs();
    // One transaction, so that neither token is stored without the other.
    Transaction transaction(m_db);
    // Expired rows of this user go now, so that the tables do not grow forever.
    m_db.exec(QStringLiteral("DELETE FROM access_tokens WHERE user_id = ? AND expires_at <= ?"),
              {userId, now});
    // Revoked rows can go as well: renew() refuses a missing row just as it refuses a revoked one.
    m_db.exec(QStringLiteral("DELETE FROM refresh_tokens WHERE user_id = ? AND (expires_at <= ? "
                             "OR revoked_at IS NOT NULL)"),
              {userId, now});
    Pair pair;
    pair.refreshToken = randomToken();
    const QString sessionHash = hashToken(pair.refreshToken.toLatin1());
    m_db.exec(QStringLiteral("INSERT INTO refresh_tokens (token_hash, user_id, expires_at, "
                             "created_at) VALUES (?, ?, ?, ?)"),
              {sessionHash, userId, now + m_refreshTtlMs, now});
    pair.accessToken = issueAccess(userId, sessionHash, now);
    transaction.commit();
    return pair;
}

// The refresh token is neither replaced nor given a later expiry, so no renewal works past the
// time that issuePair() set. An access token issued just before that time still runs its full
// term.
QString TokenService::renew(const QString &refreshToken)
{
    const qint64 now = wire::nowMs();
    const QString sessionHash = hashToken(refreshToken.toLatin1());
    QSqlQuery query = m_db.exec(
        QStringLiteral("SELECT user_id FROM refresh_tokens WHERE token_hash = ? AND expires_at > ? "
                       "AND revoked_at IS NULL"),
        {sessionHash, now});
    if (!query.next())
        throw wire::error(wire::Reply::SessionExpired);
    const QString userId = query.value(0).toString();
    m_db.exec(QStringLiteral("DELETE FROM access_tokens WHERE user_id = ? AND expires_at <= ?"),
              {userId, now});
    return issueAccess(userId, sessionHash, now);
}

QString TokenService::authenticate(const QByteArray &accessToken)
{
    if (accessToken.isEmpty())
        throw wire::error(wire::Reply::AuthenticationRequired);
    const auto row = m_db.select(
        QStringLiteral("SELECT user_id FROM access_tokens WHERE token_hash = ? AND expires_at > ?"),
        {hashToken(accessToken), wire::nowMs()});
    if (!row->next())
        throw wire::error(wire::Reply::AccessTokenInvalid);
    return QString::fromUtf8(row->text(0));
}

// True only when this call did the revoking; a second call or an unknown token gives false. The
// access tokens are deleted in either case, and both changes commit together.
bool TokenService::revoke(const QString &refreshToken)
{
    const QString sessionHash = hashToken(refreshToken.toLatin1());
    Transaction transaction(m_db);
    const bool revoked =
        m_db.execUpdate(QStringLiteral("UPDATE refresh_tokens SET revoked_at = ? WHERE "
                                       "token_hash = ? AND revoked_at IS NULL"),
                        {wire::nowMs(), sessionHash}) > 0;
    m_db.exec(QStringLiteral("DELETE FROM access_tokens WHERE session_hash = ?"), {sessionHash});
    transaction.commit();
    return revoked;
}

} // namespace orvalo::service
