#pragma once

#include "service/auth/throttle.h"
#include "service/wire/accountrecords.h"

#include <functional>

namespace orvalo::service {

class Database;
class TokenService;
namespace accounts {
struct Registration;
}

// Sign-in by e-mail and password, and sign-up, with their limits. Failed
// sign-ins slow down the pair of e-mail and address that failed, and, far later,
// the address: a stranger can make nobody else wait for long, and never lock an
// account. Sign-ups slow down per address.
class SignIn
{
public:
    struct Limits
    {
        Throttle::Rule perAccountAndAddress;
        Throttle::Rule perAddress;
        Throttle::Rule signUpsPerAddress;
    };
    static Limits defaultLimits();

    SignIn(Database &db, TokenService &tokens, const Limits &limits, std::function<qint64()> clock);

    // The new session; throws 429 when throttled, 401 when wrong.
    wire::SignedIn attempt(const QString &email, const QString &password, const QString &address);
    // The new account; throws 429 when this address made too many.
    wire::NewAccount signUp(const accounts::Registration &registration, const QString &address);

private:
    Database &m_db;
    TokenService &m_tokens;
    Throttle m_byPair;
    Throttle m_byAddress;
    Throttle m_signUps;
};

} // namespace orvalo::service
