#pragma once

#include "service/auth/ratelimiter.h"

#include <QJsonObject>

namespace orvalo::service {

class Database;
class TokenService;

// Sign-in by e-mail and password. Failures count per e-mail and per client
// address; either limit reached refuses further attempts for the window.
class SignIn
{
public:
    struct Limits
    {
        int failuresPerEmail;
        int failuresPerAddress;
        int windowSeconds;
    };
    SignIn(Database &db, TokenService &tokens, const Limits &limits);

    // The new session's tokens and the user; throws 429 when throttled, 401 when wrong.
    QJsonObject attempt(const QString &email, const QString &password, const QString &address);

private:
    Database &m_db;
    TokenService &m_tokens;
    RateLimiter m_byEmail;
    RateLimiter m_byAddress;
};

} // namespace orvalo::service
