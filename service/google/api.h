#pragma once

#include "service/google/outgoing.h"
#include "service/google/settings.h"

#include <QDeadlineTimer>
#include <QList>
#include <QStringList>
#include <QTimeZone>
#include <optional>
#include <qcorotask.h>

namespace orvalo::service::google {

// How a call to Google went wrong, in the terms the flows act on.
enum class Trouble {
    None,
    // No answer in time, or one we cannot read: Google is down, slow or confused.
    Unavailable,
    // The code or the refresh token is no good any more: used, expired or revoked.
    InvalidGrant,
    // The access token was refused (expired or revoked).
    Unauthorized,
    // What was asked for is not there (a calendar that was removed).
    NotFound,
    // Any other refusal.
    Refused,
};

template <typename T> struct Got
{
    std::optional<T> value;
    Trouble trouble = Trouble::None;

    static Got failed(Trouble trouble) { return {std::nullopt, trouble}; }
};

struct TokenGrant
{
    QByteArray accessToken;
    // Only when offline access was granted.
    QByteArray refreshToken;
    qint64 expiresInSeconds = 0;
    QStringList scopes;
};

// Who signed in, as Google's user-info endpoint says.
struct GoogleIdentity
{
    QString subject;
    QString email;
    bool emailVerified = false;
    QString name;
};

struct GoogleCalendar
{
    QString id;
    QString name;
    std::optional<QString> description;
    bool primary = false;
    QString color;
};

struct GoogleEvent
{
    QString id;
    QString title;
    qint64 start = 0;
    qint64 end = 0;
    bool allDay = false;
};

// What the browser is sent to Google with.
struct AuthorizationRequest
{
    QStringList scopes;
    QString state;
    QString codeChallenge;
    QUrl redirectUrl;
    // A refresh token for later: offline access, always asked again.
    bool offline = false;
};

// Google's OAuth and Calendar endpoints. Every call runs on the network thread,
// sends at most what its deadline leaves of one request's time, and logs no
// token, code or body.
class GoogleApi
{
public:
    GoogleApi(const GoogleSettings &settings, Outgoing &outgoing);

    QUrl authorizationUrl(const AuthorizationRequest &request) const;

    QCoro::Task<Got<TokenGrant>> exchangeCode(QString code, QByteArray verifier, QUrl redirectUrl,
                                              QDeadlineTimer deadline);
    QCoro::Task<Got<TokenGrant>> refresh(QByteArray refreshToken, QDeadlineTimer deadline);
    QCoro::Task<Got<GoogleIdentity>> identity(QByteArray accessToken, QDeadlineTimer deadline);
    // Every calendar of the user's list, all pages.
    QCoro::Task<Got<QList<GoogleCalendar>>> calendars(QByteArray accessToken,
                                                      QDeadlineTimer deadline);
    // The events of one calendar that overlap [from, to), recurring ones as their
    // single occurrences, all pages; all-day dates are days of `zone`.
    QCoro::Task<Got<QList<GoogleEvent>>> events(QByteArray accessToken, QString calendarId,
                                                qint64 from, qint64 to, QTimeZone zone,
                                                QDeadlineTimer deadline);
    // Ends the grant the token belongs to; false when Google did not confirm it.
    QCoro::Task<bool> revoke(QByteArray token, QDeadlineTimer deadline);

private:
    QCoro::Task<OutgoingAnswer> call(OutgoingCall call, QDeadlineTimer deadline);
    QCoro::Task<Got<TokenGrant>> grant(QUrlQuery form, QDeadlineTimer deadline);
    QCoro::Task<Got<QJsonObject>> apiGet(QUrl url, QByteArray accessToken, QDeadlineTimer deadline);

    GoogleSettings m_settings;
    Outgoing &m_outgoing;
};

} // namespace orvalo::service::google
