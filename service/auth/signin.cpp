#include "service/auth/signin.h"

#include "service/auth/accounts.h"
#include "service/auth/passwords.h"
#include "service/auth/tokens.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"

namespace orvalo::service {

SignIn::SignIn(Database &db, TokenService &tokens, const Limits &limits)
    : m_db(db), m_tokens(tokens), m_byEmail(limits.failuresPerEmail, limits.windowSeconds),
      m_byAddress(limits.failuresPerAddress, limits.windowSeconds)
{}

QJsonObject SignIn::attempt(const QString &email, const QString &password, const QString &address)
{
    const qint64 now = wire::nowMs();
    const QString emailKey = accounts::emailKey(email);
    if (m_byEmail.isBlocked(emailKey, now) || m_byAddress.isBlocked(address, now)) {
        throw DomainError(DomainError::Kind::TooManyAttempts,
                          QStringLiteral("Muitas tentativas de login. Aguarde alguns minutos e "
                                         "tente novamente."));
    }
    const auto credentials = accounts::credentialsFor(m_db, email);
    bool valid = false;
    if (credentials)
        valid = passwords::verify(credentials->passwordHash, password);
    else
        passwords::verifyAgainstDummy(password);
    if (!valid) {
        m_byEmail.recordFailure(emailKey, now);
        m_byAddress.recordFailure(address, now);
        qCInfo(lcAuth) << "failed sign-in from" << address;
        throw DomainError::unauthenticated(QStringLiteral("E-mail ou senha incorretos."));
    }
    m_byEmail.reset(emailKey);
    const TokenService::Pair pair = m_tokens.issuePair(credentials->id);
    return {{QStringLiteral("access_token"), pair.accessToken},
            {QStringLiteral("refresh_token"), pair.refreshToken},
            {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), credentials->id},
                                                 {QStringLiteral("name"), credentials->name},
                                                 {QStringLiteral("email"), credentials->email}}}};
}

} // namespace orvalo::service
