#include "service/auth/signin.h"

#include "service/auth/accounts.h"
#include "service/auth/passwords.h"
#include "service/auth/tokens.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

namespace orvalo::service {

// Each rule lists the free attempts, the first delay, the longest delay and the time to forget.
// For the pair, a tenth failure would earn 30 s doubled five times, 16 min, and is cut to 15.
// Twenty sign-ups from one address earn 1 min, doubling up to an hour.
SignIn::Limits SignIn::defaultLimits()
{
    constexpr qint64 second = 1000;
    constexpr qint64 minute = 60 * second;
    // Five guesses at one account from one place, then 30 s, 1 min, 2 min… up to
    // 15 min. Thirty failures from one address on any accounts, then 1 s, 2 s… up
    // to 1 min: enough to make guessing slow, short for whoever shares the address.
    return {{5, 30 * second, 15 * minute, 15 * minute},
            {30, second, minute, 15 * minute},
            {20, minute, 60 * minute, 60 * minute}};
}

SignIn::SignIn(Database &db, TokenService &tokens, const Limits &limits,
               std::function<qint64()> clock)
    : m_db(db), m_tokens(tokens),
      m_byPair(db, QStringLiteral("sign-in"), limits.perAccountAndAddress, clock),
      m_byAddress(db, QStringLiteral("sign-in-address"), limits.perAddress, clock),
      m_signUps(db, QStringLiteral("sign-up-address"), limits.signUpsPerAddress, clock)
{}

wire::SignedIn SignIn::attempt(const QString &email, const QString &password,
                               const QString &address)
{
    const QString pair = accounts::emailKey(email) + QLatin1Char('\n') + address;
    if (m_byPair.waitFor(pair) > 0 || m_byAddress.waitFor(address) > 0)
        throw wire::error(wire::Reply::TooManySignIns);
    const auto credentials = accounts::credentialsFor(m_db, email);
    bool valid = false;
    if (credentials)
        valid = passwords::verify(credentials->passwordHash, password);
    else
        passwords::verifyAgainstDummy(password);
    if (!valid) {
        m_byPair.record(pair);
        m_byAddress.record(address);
        qCInfo(lcAuth) << "failed sign-in from" << address;
        throw wire::error(wire::Reply::WrongCredentials);
    }
    m_byPair.clear(pair);
    const TokenService::Pair tokens = m_tokens.issuePair(credentials->id);
    return {tokens.accessToken, tokens.refreshToken, credentials->id, credentials->name,
            credentials->email};
}

wire::NewAccount SignIn::signUp(const accounts::Registration &registration, const QString &address)
{
    if (m_signUps.waitFor(address) > 0)
        throw wire::error(wire::Reply::TooManySignUps);
    // Counted before the costly hashing, whatever comes of it.
    m_signUps.record(address);
    return accounts::registerUser(m_db, registration);
}

} // namespace orvalo::service
