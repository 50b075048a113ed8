#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <memory>
#include <mutex>

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QThread;

namespace orvalo::testing {

// A local Google for tests, after Google's published OAuth 2.0, OpenID Connect and
// Calendar API v3 documentation: the authorization endpoint (with the consent a
// test scripts as a user would give it in the browser), the token endpoint
// (authorization codes with PKCE, refresh tokens, invalid_grant, invalid_client),
// user info, the calendar list and events (time range, single events, paging,
// all-day events, 401 for a token that expired, 403 without the scope), and
// revocation. It runs on a thread of its own; every method may be called from any
// thread. The same paths as Google's, under one origin:
//   /o/oauth2/v2/auth  /token  /v1/userinfo  /calendar/v3/...  /revoke
// and, to script it over HTTP (orvalo-google-standin), /standin/...
class GoogleStandIn
{
public:
    struct Account
    {
        QString subject;
        QString email;
        QString name;
        bool emailVerified = true;
    };
    struct Calendar
    {
        QString id;
        QString summary;
        QString description;
        bool primary = false;
        // The calendar's zone: its all-day events are its days.
        QString timeZone = QStringLiteral("UTC");
        QString color = QStringLiteral("#9fe1e7");
    };
    struct Event
    {
        QString id;
        QString summary;
        // A timed event; or, for an all-day one, its days (the end day excluded).
        QDateTime start;
        QDateTime end;
        QDate startDay;
        QDate endDay;
        // A series: `count` occurrences, `everyDays` apart.
        int everyDays = 0;
        int count = 0;
        bool cancelled = false;
    };
    // What the user does on the consent screen.
    enum class Consent { Allow, Deny, AllowWithoutCalendar };
    enum class Endpoint { Authorization, Token, UserInfo, CalendarList, Events, Revocation };
    // How an endpoint misbehaves, for the next `times` requests (-1: until cleared). A
    // delay holds the whole stand-in, as a Google that is slow for everyone.
    struct Fault
    {
        int status = 0;
        bool garbage = false;
        int delayMs = 0;
        // The connection is closed without an answer.
        bool drop = false;
        int times = -1;
    };

    GoogleStandIn();
    ~GoogleStandIn();
    GoogleStandIn(const GoogleStandIn &) = delete;
    GoogleStandIn &operator=(const GoogleStandIn &) = delete;

    bool start(quint16 port = 0);
    // The same over https, with a certificate and key (PEM) for 127.0.0.1.
    bool startTls(const QString &certificateFile, const QString &keyFile, quint16 port = 0);
    // Makes a self-signed certificate for 127.0.0.1 in `folder` (with the openssl
    // tool): cert.pem and key.pem. False, and why, when it cannot.
    static bool makeCertificate(const QString &folder, QString *why);
    QUrl baseUrl() const { return m_base; }
    QUrl authorizationUrl() const { return at("/o/oauth2/v2/auth"); }
    QUrl tokenUrl() const { return at("/token"); }
    QUrl userInfoUrl() const { return at("/v1/userinfo"); }
    QUrl calendarUrl() const { return at("/calendar/v3"); }
    QUrl revocationUrl() const { return at("/revoke"); }

    // The one OAuth client it knows. A desktop client may come back to a loopback
    // address on any port; any other only to one of `redirectUris`.
    void setClient(const QString &id, const QString &secret, bool desktop = true,
                   const QStringList &redirectUris = {});
    QString clientId() const;
    QString clientSecret() const;

    void addAccount(const Account &account);
    // Each account has a primary calendar with its e-mail as id; these come beside it.
    void addCalendar(const QString &email, const Calendar &calendar);
    // Answers the event's id.
    QString addEvent(const QString &email, const QString &calendarId, Event event);
    void clearEvents(const QString &email, const QString &calendarId);
    // What the next consents do, and who is signed in at Google in the browser.
    void setConsent(Consent consent, const QString &email = {});
    void setAccessTokenLifetime(int seconds);
    // Google may hand out fewer events a page than asked for: at most this many (0: 2500).
    void setEventsPageSize(int events);
    // Every access token handed out so far stops working (the Calendar API answers 401).
    void expireAccessTokens();
    // The user removes the app's access in the Google account: every token of the
    // account's grant stops working, refresh tokens included.
    void revokeGrants(const QString &email);
    void setFault(Endpoint endpoint, const Fault &fault);
    void clearFaults();

    // What it saw.
    int tokenRequests(const QString &grantType) const;
    int calendarListRequests() const;
    int eventsRequests() const;
    QList<QUrlQuery> authorizationRequests() const;
    QList<QUrlQuery> eventsQueries() const;
    int revocations() const;
    // Grants of the account that still work.
    int liveGrants(const QString &email) const;
    // Every code, access token and refresh token handed out, to look for in logs.
    QStringList secretsHandedOut() const;

    // The scripting requests of /standin/... as a function (the executable serves them).
    QJsonObject script(const QString &command, const QJsonObject &arguments);

private:
    struct Grant
    {
        QString email;
        QStringList scopes;
        bool revoked = false;
    };
    struct Code
    {
        int grant = 0;
        QString redirectUri;
        QString challenge;
        QString challengeMethod;
        QStringList scopes;
        bool offline = false;
        bool used = false;
        qint64 issuedAt = 0;
        QStringList issuedTokens;
    };
    struct AccessToken
    {
        int grant = 0;
        QStringList scopes;
        qint64 expiresAt = 0;
        bool expired = false;
    };
    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json";
        QByteArray body;
        QByteArray location;
    };

    bool listen(quint16 port, const QString &certificateFile, const QString &keyFile);
    QUrl at(const char *path) const;
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    Answer answer(const QString &method, const QUrl &url, const QByteArray &body,
                  const QByteArray &authorization);
    Answer authorize(const QUrlQuery &query);
    Answer token(const QUrlQuery &form, const QByteArray &authorization);
    Answer userInfo(const QByteArray &authorization);
    Answer calendarList(const QUrlQuery &query, const QByteArray &authorization);
    Answer events(const QString &calendarId, const QUrlQuery &query,
                  const QByteArray &authorization);
    Answer revoke(const QUrlQuery &form);
    // The live access token of a request, or the answer that refuses it.
    const AccessToken *bearer(const QByteArray &authorization, Answer *refusal) const;
    QString primaryOf(const QString &email) const;
    QString newSecret(const char *prefix);
    QByteArray idToken(const Account &account) const;

    QThread *m_thread = nullptr;
    QHttpServer *m_server = nullptr;
    QUrl m_base;

    mutable std::mutex m_mutex;
    QString m_clientId = QStringLiteral("standin-client.apps.example");
    QString m_clientSecret = QStringLiteral("standin-secret");
    bool m_desktopClient = true;
    QStringList m_redirectUris;
    QList<Account> m_accounts;
    // By account e-mail.
    QHash<QString, QList<Calendar>> m_calendars;
    // By account e-mail and calendar id.
    QHash<QString, QHash<QString, QList<Event>>> m_events;
    Consent m_consent = Consent::Allow;
    QString m_consentEmail;
    int m_accessLifetime = 3599;
    int m_eventsPageSize = 0;
    QList<Grant> m_grants;
    QHash<QString, Code> m_codes;
    QHash<QString, AccessToken> m_accessTokens;
    // Refresh token to grant.
    QHash<QString, int> m_refreshTokens;
    QHash<Endpoint, Fault> m_faults;
    QHash<QString, int> m_tokenRequests;
    int m_calendarListRequests = 0;
    int m_eventsRequests = 0;
    int m_revocations = 0;
    QList<QUrlQuery> m_authorizations;
    QList<QUrlQuery> m_eventsQueries;
    QStringList m_secrets;
    int m_nextId = 1;
};

// The user's system browser: opens an address and follows redirects as a browser
// does (through the stand-in's consent and back to the service), keeping each
// address it passed.
class ConsentBrowser
{
public:
    struct Visit
    {
        int status = 0;
        QUrl url;
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers;
        // Every address opened, the first one included.
        QList<QUrl> addresses;

        QByteArray header(const QByteArray &name) const;
        // The text of the page's <h1>.
        QString heading() const;
    };
    // Certificates the browser trusts besides the system's (a stand-in over https).
    void trust(const QList<QSslCertificate> &certificates);
    Visit open(const QUrl &url, int maxRedirects = 10);
    // One request, no redirect followed.
    Visit step(const QUrl &url);

private:
    QNetworkAccessManager m_network;
    QList<QSslCertificate> m_trusted;
};

} // namespace orvalo::testing
