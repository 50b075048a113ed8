/*
 * Holds what the Google flows share and builds their return address, random keys and PKCE
 * challenges; m_mutex guards only the service address, which is set after construction, while the
 * settings never change.
 */
#include "service/google/context.h"

#include <QCryptographicHash>
#include <sodium.h>

namespace orvalo::service::google {

// m_api is built from the members m_settings and m_outgoing, so both must stay declared before it.
GoogleContext::GoogleContext(const GoogleSettings &settings, const TokenVault &vault,
                             const QList<QSslCertificate> &trusted, DatabaseThreads &threads,
                             SessionLifetimes lifetimes, std::function<qint64()> clock)
    : m_settings(settings), m_vault(vault), m_threads(threads), m_outgoing(trusted),
      m_api(m_settings, m_outgoing), m_lifetimes(lifetimes), m_clock(std::move(clock))
{}

QUrl GoogleContext::redirectUrl() const
{
    if (!m_settings.redirectUrl.isEmpty())
        return m_settings.redirectUrl;
    std::lock_guard lock(m_mutex);
    QUrl url = m_serviceAddress;
    // Replaces whatever path the base address had.
    url.setPath(QStringLiteral("/google/callback"));
    return url;
}

void GoogleContext::setServiceAddress(const QUrl &base)
{
    std::lock_guard lock(m_mutex);
    m_serviceAddress = base;
}

QString randomKey()
{
    // 32 bytes become 43 characters: 40 for the first 30 bytes, 3 for the last two, with no
    // padding.
    QByteArray bytes(32, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString codeChallenge(const QByteArray &verifier)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
            .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace orvalo::service::google
