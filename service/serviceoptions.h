#pragma once

#include "service/auth/signin.h"
#include "service/google/settings.h"

#include <QHostAddress>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>

namespace orvalo::service {

inline constexpr int kDefaultDatabaseConnections = 8;
// Beyond this a pool is a configuration mistake, not a size.
inline constexpr int kMaxDatabaseConnections = 512;

struct ServiceOptions
{
    // "sqlite:/path/file.sqlite" or a postgresql:// connection URL.
    QString databaseUrl;
    QHostAddress host = QHostAddress::LocalHost;
    quint16 port = 0;
    int accessTokenTtlSeconds = 900;
    int refreshTokenTtlSeconds = 30 * 24 * 3600;
    QString tlsCertificatePath;
    QString tlsKeyPath;
    // Larger bodies are refused with 413 before any parsing happens.
    qint64 maxBodyBytes = 1024 * 1024;
    // Database connections this process holds at most: each request thread owns one
    // for its whole life, so this also bounds the threads. A fixed handful, whatever
    // the machine: database servers count connections from every instance against one
    // limit, and requests wait for a free thread rather than opening more.
    int databaseConnections = kDefaultDatabaseConnections;
    // Of those, the threads for requests in general (0: what the others leave) and the
    // ones kept for password hashing (0: two, one when connections are scarce). On
    // SQLite one more connection is the writer's.
    int workerThreads = 0;
    int hashingThreads = 0;
    // A request's head must arrive within this time of its first byte (of the
    // connection's opening, for its first request).
    int headTimeoutMs = 10000;
    // The longest pause inside a body, and in sending an answer the client does not read.
    int bodyIdleTimeoutMs = 10000;
    // How long an idle connection is kept open for the next request.
    int keepAliveTimeoutMs = 60000;
    // Open connections from one client address at once.
    int maxConnectionsPerAddress = 128;
    // Open-file handles left free of connections, for the database, backends and logs.
    int fileHandleMargin = 32;
    // Load balancers or proxies in front: for their connections the client address is
    // taken from X-Forwarded-For.
    QList<QHostAddress> trustedProxies;
    // Delays after failed sign-ins and after sign-ups (SignIn::defaultLimits()).
    SignIn::Limits signInLimits = SignIn::defaultLimits();
    // The sign-in limits' "now"; the real clock when unset.
    std::function<qint64()> limitsClock;
    // Voice notes are transcribed on this machine with the speech engine and this
    // model file (which may be missing, or come later), unless transcribeUrl names
    // a backend. Neither: no voice notes.
    QString transcriptionModel;
    // Notes transcribed at once and the engine's threads for each (0: sized for
    // the machine, see LocalTranscriber::forMachine).
    int transcriptionSlots = 0;
    int transcriptionThreads = 0;
    // The model is let go after this long without a voice note.
    int transcriptionReleaseSeconds = 300;
    // Longer voice notes are refused.
    int maxVoiceNoteSeconds = 600;
    // An OpenAI-compatible transcription API ("https://host/v1").
    QString transcribeUrl;
    QString transcribeKey;
    QString transcribeModel = QStringLiteral("whisper-1");
    // The client gives up after 30 s, so waiting longer only holds the service.
    int transcribeTimeoutSeconds = 30;
    // Voice notes are far larger than any JSON body.
    qint64 maxAudioBytes = 25 * 1024 * 1024;
    // The assistant's "now"; the real clock when unset.
    std::function<qint64()> clock;
    // The operator's Google OAuth client and Google's addresses; no client id: no Google.
    google::GoogleSettings google;
};

// How the database connections are shared out among the request threads.
struct PoolSizes
{
    int general = 0;
    int hashing = 0;
    // SQLite's one writer (group commit), or 0.
    int writer = 0;
    int connections() const { return general + hashing + writer; }
};

// The threads for `options` over a database of that kind, or nothing and why (a
// pool that is empty, negative, absurd or too small for its threads).
std::optional<PoolSizes> poolSizes(const ServiceOptions &options, bool sqlite, QString *error);

// The key travels with every upload, so plain http is only for a transcription
// backend on this machine.
inline bool transcribeUrlAllowed(const QUrl &url)
{
    const bool loopback =
        QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") ||
            (url.scheme() == QLatin1String("http") && loopback));
}

// The Google settings the environment gives (ORVALO_GOOGLE_CLIENT_ID, _CLIENT_SECRET,
// _TOKEN_KEY as base64, _AUTH_URL, _TOKEN_URL, _USERINFO_URL, _CALENDAR_URL and
// _REVOKE_URL for Google's addresses, _CA_FILE, _KEEP_EVENTS_SECONDS), over `settings`. The
// problems found, one a line.
QStringList readGoogleEnvironment(google::GoogleSettings &settings);

} // namespace orvalo::service
