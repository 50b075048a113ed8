#pragma once

#include "service/google/api.h"
#include "service/google/dbstep.h"
#include "service/google/outgoing.h"
#include "service/google/settings.h"
#include "service/google/vault.h"

#include <QDeadlineTimer>
#include <QUrl>
#include <functional>
#include <mutex>

namespace orvalo::service::google {

// How long the sessions that a sign-in with Google opens last (the service's own).
struct SessionLifetimes
{
    int accessSeconds = 900;
    int refreshSeconds = 30 * 24 * 3600;
};

// What the Google flows share: the operator's settings, the key that seals tokens,
// the network thread with Google's endpoints, and the threads with a database.
class GoogleContext
{
public:
    GoogleContext(const GoogleSettings &settings, const TokenVault &vault,
                  const QList<QSslCertificate> &trusted, DatabaseThreads &threads,
                  SessionLifetimes lifetimes, std::function<qint64()> clock);
    ~GoogleContext() { m_outgoing.stop(); }

    const GoogleSettings &settings() const { return m_settings; }
    const TokenVault &vault() const { return m_vault; }
    GoogleApi &api() { return m_api; }
    Outgoing &outgoing() { return m_outgoing; }
    SessionLifetimes lifetimes() const { return m_lifetimes; }
    qint64 now() const { return m_clock(); }

    // Where the browser comes back to.
    QUrl redirectUrl() const;
    // The service's own address, once it listens: the default place to come back to.
    void setServiceAddress(const QUrl &base);

    // The time one answer of ours may spend with Google.
    QDeadlineTimer answerDeadline() const { return QDeadlineTimer(m_settings.answerTimeoutMs); }

    // From a coroutine of the network thread: runs `job` with a database connection.
    template <typename T>
    DatabaseStep<T> onDatabase(DatabaseThreads::Work work, std::function<T(Database &)> job)
    {
        return DatabaseStep<T>(m_threads, m_outgoing.home(), work, std::move(job));
    }
    DatabaseThreads &threads() { return m_threads; }

private:
    GoogleSettings m_settings;
    TokenVault m_vault;
    DatabaseThreads &m_threads;
    Outgoing m_outgoing;
    GoogleApi m_api;
    SessionLifetimes m_lifetimes;
    std::function<qint64()> m_clock;
    mutable std::mutex m_mutex;
    QUrl m_serviceAddress;
};

// Random text for states, poll keys and PKCE verifiers: 32 bytes, base64url.
QString randomKey();
// The PKCE S256 challenge of a verifier.
QString codeChallenge(const QByteArray &verifier);

} // namespace orvalo::service::google
