/*
 * Turns the operator's settings into a running Google link, or into an error text. The checks run
 * in order and stop at the first failure, before any network thread exists. Only then is the
 * context built, with the consent and calendar flows on top of it, and destruction stops the
 * network thread before those flows go away.
 */
#include "service/google/google.h"

namespace orvalo::service::google {

// Writes to error without a null check, so callers must pass a real string.
std::unique_ptr<Google> Google::create(const GoogleSettings &settings, DatabaseThreads &threads,
                                       SessionLifetimes lifetimes, std::function<qint64()> clock,
                                       QString *error)
{
    for (const QUrl &url : {settings.authorizationUrl, settings.tokenUrl, settings.userInfoUrl,
                            settings.calendarUrl, settings.revocationUrl}) {
        if (!googleUrlAllowed(url)) {
            *error = QStringLiteral("Google's address %1 must be https (http only on loopback)")
                         .arg(url.toString());
            return nullptr;
        }
    }
    if (!settings.redirectUrl.isEmpty() && !googleUrlAllowed(settings.redirectUrl)) {
        *error = QStringLiteral("the Google redirect address must be https (http only on "
                                "loopback)");
        return nullptr;
    }
    if (settings.clientSecret.isEmpty()) {
        *error = QStringLiteral("a Google OAuth client needs its secret too");
        return nullptr;
    }
    // A key given directly wins over a key file, which is then not read. If loading fails, the
    // error text is left to TokenVault.
    std::optional<TokenVault> vault;
    if (!settings.tokenKey.isEmpty())
        vault = TokenVault::fromKey(settings.tokenKey, error);
    else if (!settings.tokenKeyFile.isEmpty())
        vault = TokenVault::fromFile(settings.tokenKeyFile, error);
    else
        *error = QStringLiteral("Google's tokens need a key: give one, or a key file");
    if (!vault)
        return nullptr;
    QList<QSslCertificate> trusted;
    if (!settings.extraCaFile.isEmpty()) {
        trusted = QSslCertificate::fromPath(settings.extraCaFile, QSsl::Pem);
        // A missing file and one without certificates both give an empty list, so either stops
        // creation here.
        if (trusted.isEmpty()) {
            *error = QStringLiteral("no PEM certificate in %1").arg(settings.extraCaFile);
            return nullptr;
        }
    }
    // The constructor is private, out of reach of std::make_unique.
    return std::unique_ptr<Google>(
        new Google(settings, *vault, trusted, threads, lifetimes, std::move(clock)));
}

Google::Google(const GoogleSettings &settings, const TokenVault &vault,
               const QList<QSslCertificate> &trusted, DatabaseThreads &threads,
               SessionLifetimes lifetimes, std::function<qint64()> clock)
    : m_context(settings, vault, trusted, threads, lifetimes, std::move(clock)),
      m_consent(m_context), m_calendar(m_context)
{}

// Members are destroyed in reverse order, so the context's own stop would come after both flows
// are gone. Stopping twice is harmless.
Google::~Google()
{
    // The flows still waiting end inside, while everything they use is alive.
    m_context.outgoing().stop();
}

} // namespace orvalo::service::google
