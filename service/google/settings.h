#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QString>
#include <QUrl>

namespace orvalo::service::google {

// The operator's own OAuth client and where Google answers. Without a client id
// the installation has no Google link: every Google call says so plainly.
struct GoogleSettings
{
    QString clientId;
    // Never logged, never answered.
    QString clientSecret;

    QUrl authorizationUrl = QUrl(QStringLiteral("https://accounts.google.com/o/oauth2/v2/auth"));
    QUrl tokenUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/token"));
    QUrl userInfoUrl = QUrl(QStringLiteral("https://openidconnect.googleapis.com/v1/userinfo"));
    // The Calendar API's root; "/users/me/calendarList" and "/calendars/…" follow it.
    QUrl calendarUrl = QUrl(QStringLiteral("https://www.googleapis.com/calendar/v3"));
    QUrl revocationUrl = QUrl(QStringLiteral("https://oauth2.googleapis.com/revoke"));

    // Where the browser comes back: this service's "/google/callback" as the browser
    // reaches it. Empty: the address the service listens on (the embedded service's
    // loopback port, which a desktop-type client accepts whatever the port).
    QUrl redirectUrl;

    // Certificates (PEM) trusted for Google's addresses besides the system's: a local
    // stand-in of Google served over https, or a proxy that inspects TLS.
    QString extraCaFile;

    // The key that seals Google's tokens at rest: 32 bytes, or a file holding them
    // (made with owner-only permissions on first use when missing).
    QByteArray tokenKey;
    QString tokenKeyFile;

    // One call to Google, and a whole answer that needs several: both below the
    // app's 30 s limit on every request, so that it hears our answer, not its own.
    int requestTimeoutMs = 10000;
    int answerTimeoutMs = 25000;
    // How long a sign-in or a link may take in the browser.
    int consentLifetimeSeconds = 600;
    // Events of a range are kept this long, so that going back and forth between
    // weeks does not spend Google's quota.
    int eventsKeptSeconds = 120;

    // Settings that do not hold (a key file others may read, say) stop the service,
    // unless this is set: then it runs without Google and says why (the app does, so
    // that a Google problem never keeps the planner from starting).
    bool optional = false;

    bool configured() const { return !clientId.isEmpty(); }
};

// Secrets travel to every one of Google's addresses: https, or plain http only on
// this machine (a local stand-in).
inline bool googleUrlAllowed(const QUrl &url)
{
    const bool loopback =
        QHostAddress(url.host()).isLoopback() || url.host() == QLatin1String("localhost");
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("https") ||
            (url.scheme() == QLatin1String("http") && loopback));
}

} // namespace orvalo::service::google
