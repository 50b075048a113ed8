/*
 * Speaks to Google for the service: builds the consent address, trades codes and refresh tokens
 * for access tokens, and reads the user's identity, calendars and events. Token requests go
 * through grant() and reads through apiGet(); both, like revoke(), send through call(), which fits
 * each request into the caller's deadline. Grants and reads return either a value or a Trouble
 * that tells the caller what kind of failure it was. The coroutines take their arguments by value,
 * because a reference could dangle while they are suspended; the GoogleApi object itself must
 * outlive them.
 */
#include "service/google/api.h"

#include "service/wire/formats.h"
#include "service/wire/logging.h"

#include <QJsonArray>

namespace orvalo::service::google {

namespace {

// A list that keeps handing out pages is not followed for ever.
constexpr int kMaxPages = 100;

// Sorts a failed answer by what the caller can do about it. 429, 5xx and status 0 (no answer at
// all) count as passing trouble, so 503 gives Unavailable; the remaining 4xx give Refused, as 400
// does.
Trouble troubleOfApi(const OutgoingAnswer &answer)
{
    switch (answer.status) {
    case 401:
        return Trouble::Unauthorized;
    case 404:
    case 410:
        return Trouble::NotFound;
    case 403: {
        // Quotas answer 403 too, and pass; a missing permission does not.
        const QJsonArray errors = answer.object()
                                      .value_or(QJsonObject())
                                      .value(QStringLiteral("error"))
                                      .toObject()
                                      .value(QStringLiteral("errors"))
                                      .toArray();
        // A body that is not JSON or has no such list leaves this loop empty and ends as Refused;
        // a reason such as userRateLimitExceeded ends as Unavailable.
        for (const QJsonValue &error : errors) {
            const QString reason = error.toObject().value(QStringLiteral("reason")).toString();
            if (reason.contains(QLatin1String("RateLimit"), Qt::CaseInsensitive) ||
                reason.contains(QLatin1String("rateLimit")))
                return Trouble::Unavailable;
        }
        return Trouble::Refused;
    }
    default:
        return answer.status >= 400 && answer.status < 500 && answer.status != 429
                   ? Trouble::Refused
                   : Trouble::Unavailable;
    }
}

// Names the host only: the full address may carry a calendar's id, which is the user's data.
// Status 0 means that no HTTP answer came, so the timeout or the failure text is logged instead.
void logTrouble(const char *what, const QUrl &url, const OutgoingAnswer &answer)
{
    if (answer.status == 0)
        qCWarning(lcService).noquote()
            << "Google" << what << "at" << url.host()
            << (answer.timedOut ? QByteArray("timed out")
                                : "did not answer (" + answer.failure + ")");
    else
        qCWarning(lcService).noquote()
            << "Google" << what << "at" << url.host() << "answered" << answer.status;
}

// Google gives a timed event a dateTime and a whole-day one a date. For the latter the result is
// midnight in `zone`: 15 January at UTC+1 is 23:00 UTC on the 14th. Google's end date is the day
// after the last, so a one-day event ends at the next midnight.
std::optional<qint64> eventTime(const QJsonObject &time, const QTimeZone &zone, bool *allDay)
{
    const QString dateTime = time.value(QStringLiteral("dateTime")).toString();
    if (!dateTime.isEmpty()) {
        *allDay = false;
        return wire::parseTimestamp(dateTime, zone);
    }
    const QString date = time.value(QStringLiteral("date")).toString();
    // A whole day is a day of the user's calendar, wherever the service runs.
    *allDay = true;
    const QDate day = QDate::fromString(date, Qt::ISODate);
    if (date.size() != 10 || !day.isValid())
        return std::nullopt;
    return QDateTime(day, QTime(0, 0), zone).toMSecsSinceEpoch();
}

// UTC with milliseconds: 0 becomes 1970-01-01T00:00:00.000Z.
QString rfc3339(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

} // namespace

GoogleApi::GoogleApi(const GoogleSettings &settings, Outgoing &outgoing)
    : m_settings(settings), m_outgoing(outgoing)
{}

// The state and the PKCE challenge come from the caller, who must keep the matching verifier for
// exchangeCode(). Starting from the configured address's own query keeps the parameters it already
// has.
QUrl GoogleApi::authorizationUrl(const AuthorizationRequest &request) const
{
    QUrl url = m_settings.authorizationUrl;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("client_id"), m_settings.clientId);
    query.addQueryItem(QStringLiteral("redirect_uri"), request.redirectUrl.toString());
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    query.addQueryItem(QStringLiteral("scope"), request.scopes.join(QLatin1Char(' ')));
    query.addQueryItem(QStringLiteral("state"), request.state);
    query.addQueryItem(QStringLiteral("code_challenge"), request.codeChallenge);
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    if (request.offline) {
        query.addQueryItem(QStringLiteral("access_type"), QStringLiteral("offline"));
        // Google hands out a refresh token only when consent is given again.
        query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    } else {
        query.addQueryItem(QStringLiteral("prompt"), QStringLiteral("select_account"));
    }
    url.setQuery(encodeForm(query), QUrl::StrictMode);
    return url;
}

// The deadline is a point in time that several requests can share: each gets the usual timeout or
// what is left, whichever is shorter. With a timeout of 10,000 ms and 3,000 ms left, the request
// gets 3,000.
QCoro::Task<OutgoingAnswer> GoogleApi::call(OutgoingCall call, QDeadlineTimer deadline)
{
    // 0 means that the time is up, a negative value that the deadline never expires. Once it is up
    // nothing is sent, and the answer looks like a timeout, so callers need no separate case.
    const qint64 left = deadline.remainingTime();
    if (left == 0)
        co_return OutgoingAnswer{0, true, {}};
    call.timeoutMs = left < 0 ? m_settings.requestTimeoutMs
                              : int(std::min<qint64>(m_settings.requestTimeoutMs, left));
    co_return co_await m_outgoing.send(std::move(call));
}

// Shared by exchangeCode() and refresh(), which differ only in the form they pass; the client's id
// and secret are added here.
QCoro::Task<Got<TokenGrant>> GoogleApi::grant(QUrlQuery form, QDeadlineTimer deadline)
{
    form.addQueryItem(QStringLiteral("client_id"), m_settings.clientId);
    form.addQueryItem(QStringLiteral("client_secret"), m_settings.clientSecret);
    OutgoingCall request;
    request.url = m_settings.tokenUrl;
    request.form = std::move(form);
    const OutgoingAnswer answer = co_await call(std::move(request), deadline);
    // Read before the status is checked, because an error answer names its cause in the body too.
    const std::optional<QJsonObject> body = answer.object();
    if (!answer.ok()) {
        logTrouble("token endpoint", m_settings.tokenUrl, answer);
        const QString error =
            body.value_or(QJsonObject()).value(QStringLiteral("error")).toString();
        // The code or refresh token itself is no longer good, so trying again with it is useless.
        // It has its own Trouble to let the caller tell this from other refusals.
        if (answer.status == 400 && error == QLatin1String("invalid_grant"))
            co_return Got<TokenGrant>::failed(Trouble::InvalidGrant);
        if (error == QLatin1String("invalid_client") ||
            error == QLatin1String("unauthorized_client"))
            qCCritical(lcService) << "Google refused this service's OAuth client: check its id "
                                     "and secret";
        co_return Got<TokenGrant>::failed(
            answer.status >= 400 && answer.status < 500 ? Trouble::Refused : Trouble::Unavailable);
    }
    // Missing fields become 0, empty text or an empty list; only the access token is required.
    // Google usually leaves out the refresh token when a grant is refreshed.
    TokenGrant grant;
    if (body) {
        grant.accessToken = body->value(QStringLiteral("access_token")).toString().toLatin1();
        grant.refreshToken = body->value(QStringLiteral("refresh_token")).toString().toLatin1();
        grant.expiresInSeconds = body->value(QStringLiteral("expires_in")).toInteger();
        grant.scopes = body->value(QStringLiteral("scope"))
                           .toString()
                           .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    if (grant.accessToken.isEmpty()) {
        qCWarning(lcService) << "Google's token endpoint answered without an access token";
        co_return Got<TokenGrant>::failed(Trouble::Unavailable);
    }
    co_return Got<TokenGrant>{std::move(grant)};
}

// redirectUrl must be the one given to authorizationUrl(), since Google compares the two, and the
// verifier must be the one behind its code challenge.
QCoro::Task<Got<TokenGrant>> GoogleApi::exchangeCode(QString code, QByteArray verifier,
                                                     QUrl redirectUrl, QDeadlineTimer deadline)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
    form.addQueryItem(QStringLiteral("code"), code);
    form.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
    form.addQueryItem(QStringLiteral("redirect_uri"), redirectUrl.toString());
    co_return co_await grant(std::move(form), deadline);
}

QCoro::Task<Got<TokenGrant>> GoogleApi::refresh(QByteArray refreshToken, QDeadlineTimer deadline)
{
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("refresh_token"));
    form.addQueryItem(QStringLiteral("refresh_token"), QString::fromLatin1(refreshToken));
    co_return co_await grant(std::move(form), deadline);
}

QCoro::Task<Got<QJsonObject>> GoogleApi::apiGet(QUrl url, QByteArray accessToken,
                                                QDeadlineTimer deadline)
{
    OutgoingCall request;
    request.url = url;
    request.bearerToken = std::move(accessToken);
    const OutgoingAnswer answer = co_await call(std::move(request), deadline);
    if (!answer.ok()) {
        // A 401 is not logged: access tokens run out in the normal course, and the caller learns
        // of it as Unauthorized.
        if (answer.status != 401)
            logTrouble("API", url, answer);
        co_return Got<QJsonObject>::failed(troubleOfApi(answer));
    }
    std::optional<QJsonObject> body = answer.object();
    if (!body) {
        qCWarning(lcService).noquote()
            << "Google API at" << url.host() << "answered something that is not JSON";
        co_return Got<QJsonObject>::failed(Trouble::Unavailable);
    }
    co_return Got<QJsonObject>{std::move(*body)};
}

QCoro::Task<Got<GoogleIdentity>> GoogleApi::identity(QByteArray accessToken,
                                                     QDeadlineTimer deadline)
{
    const Got<QJsonObject> info =
        co_await apiGet(m_settings.userInfoUrl, std::move(accessToken), deadline);
    if (!info.value)
        co_return Got<GoogleIdentity>::failed(info.trouble);
    GoogleIdentity identity;
    identity.subject = info.value->value(QStringLiteral("sub")).toString();
    identity.email = info.value->value(QStringLiteral("email")).toString().trimmed();
    // Some answers spell the flag as a text.
    const QJsonValue verified = info.value->value(QStringLiteral("email_verified"));
    identity.emailVerified =
        verified.isBool() ? verified.toBool() : verified.toString() == QLatin1String("true");
    identity.name = info.value->value(QStringLiteral("name")).toString().trimmed();
    if (identity.name.isEmpty())
        identity.name = info.value->value(QStringLiteral("given_name")).toString().trimmed();
    // Subject and e-mail are both required; a missing name is let through. emailVerified is only
    // passed on, so acting on a false one is up to the caller.
    if (identity.subject.isEmpty() || identity.subject.size() > 255 ||
        !wire::isEmail(identity.email)) {
        qCWarning(lcService) << "Google's user info lacks a subject or a valid e-mail";
        co_return Got<GoogleIdentity>::failed(Trouble::Unavailable);
    }
    co_return Got<GoogleIdentity>{std::move(identity)};
}

// Returns the whole list or a failure: a failed page, a repeated page token or too many pages
// discards what was gathered, so a partial list is not passed off as complete.
QCoro::Task<Got<QList<GoogleCalendar>>> GoogleApi::calendars(QByteArray accessToken,
                                                             QDeadlineTimer deadline)
{
    QList<GoogleCalendar> calendars;
    QString pageToken;
    for (int page = 0; page < kMaxPages; ++page) {
        QUrl url = m_settings.calendarUrl;
        url.setPath(url.path() + QStringLiteral("/users/me/calendarList"));
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("maxResults"), QStringLiteral("250"));
        if (!pageToken.isEmpty())
            query.addQueryItem(QStringLiteral("pageToken"), pageToken);
        url.setQuery(encodeForm(query), QUrl::StrictMode);
        const Got<QJsonObject> answer = co_await apiGet(url, accessToken, deadline);
        if (!answer.value)
            co_return Got<QList<GoogleCalendar>>::failed(answer.trouble);
        for (const QJsonValue &item : answer.value->value(QStringLiteral("items")).toArray()) {
            const QJsonObject entry = item.toObject();
            GoogleCalendar calendar;
            calendar.id = entry.value(QStringLiteral("id")).toString();
            // The user's own name for the calendar goes before its general title.
            calendar.name = entry.value(QStringLiteral("summaryOverride")).toString();
            if (calendar.name.isEmpty())
                calendar.name = entry.value(QStringLiteral("summary")).toString();
            if (entry.value(QStringLiteral("description")).isString())
                calendar.description = entry.value(QStringLiteral("description")).toString();
            calendar.primary = entry.value(QStringLiteral("primary")).toBool();
            calendar.color = entry.value(QStringLiteral("backgroundColor")).toString();
            if (!calendar.id.isEmpty())
                calendars.append(std::move(calendar));
        }
        const QString next = answer.value->value(QStringLiteral("nextPageToken")).toString();
        if (next.isEmpty())
            co_return Got<QList<GoogleCalendar>>{std::move(calendars)};
        // The same token again would fetch the same page for ever. A longer circle, such as A, B,
        // A, B, is ended by kMaxPages.
        if (next == pageToken)
            break;
        pageToken = next;
    }
    qCWarning(lcService) << "Google's calendar list did not end";
    co_return Got<QList<GoogleCalendar>>::failed(Trouble::Unavailable);
}

// Pages as calendars() does. Google treats the two bounds as a test of overlap, so an event that
// began before `from` and is still running then is included.
QCoro::Task<Got<QList<GoogleEvent>>> GoogleApi::events(QByteArray accessToken, QString calendarId,
                                                       qint64 from, qint64 to, QTimeZone zone,
                                                       QDeadlineTimer deadline)
{
    QList<GoogleEvent> events;
    QString pageToken;
    for (int page = 0; page < kMaxPages; ++page) {
        // An id of a/b#c becomes a%2Fb%23c. The base path is taken encoded as well and strict mode
        // used, so that the % signs are not encoded a second time.
        QUrl url = m_settings.calendarUrl;
        // The identity is the user's own data: one path segment, whatever it holds.
        url.setPath(url.path(QUrl::FullyEncoded) + QStringLiteral("/calendars/") +
                        QString::fromLatin1(QUrl::toPercentEncoding(calendarId)) +
                        QStringLiteral("/events"),
                    QUrl::StrictMode);
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("timeMin"), rfc3339(from));
        query.addQueryItem(QStringLiteral("timeMax"), rfc3339(to));
        // Recurring events arrive as their single occurrences; Google accepts ordering by start
        // time only with this.
        query.addQueryItem(QStringLiteral("singleEvents"), QStringLiteral("true"));
        query.addQueryItem(QStringLiteral("orderBy"), QStringLiteral("startTime"));
        query.addQueryItem(QStringLiteral("maxResults"), QStringLiteral("2500"));
        if (!pageToken.isEmpty())
            query.addQueryItem(QStringLiteral("pageToken"), pageToken);
        url.setQuery(encodeForm(query), QUrl::StrictMode);
        const Got<QJsonObject> answer = co_await apiGet(url, accessToken, deadline);
        if (!answer.value)
            co_return Got<QList<GoogleEvent>>::failed(answer.trouble);
        for (const QJsonValue &item : answer.value->value(QStringLiteral("items")).toArray()) {
            const QJsonObject entry = item.toObject();
            if (entry.value(QStringLiteral("status")).toString() == QLatin1String("cancelled"))
                continue;
            GoogleEvent event;
            event.id = entry.value(QStringLiteral("id")).toString();
            event.title = entry.value(QStringLiteral("summary")).toString();
            bool allDay = false;
            bool endAllDay = false;
            const auto start =
                eventTime(entry.value(QStringLiteral("start")).toObject(), zone, &allDay);
            const auto end =
                eventTime(entry.value(QStringLiteral("end")).toObject(), zone, &endAllDay);
            // An entry without an id or readable times, or ending before it starts, is dropped
            // without failing the list. An end equal to the start stays, as an event of no length.
            if (event.id.isEmpty() || !start || !end || *end < *start)
                continue;
            event.start = *start;
            event.end = *end;
            // The start decides; endAllDay is there only because eventTime() needs a place to
            // write.
            event.allDay = allDay;
            events.append(std::move(event));
        }
        const QString next = answer.value->value(QStringLiteral("nextPageToken")).toString();
        if (next.isEmpty())
            co_return Got<QList<GoogleEvent>>{std::move(events)};
        if (next == pageToken)
            break;
        pageToken = next;
    }
    qCWarning(lcService) << "Google's event list did not end";
    co_return Got<QList<GoogleEvent>>::failed(Trouble::Unavailable);
}

// True means that the grant is gone, false that it may still stand: no answer in time, or a status
// other than success and 400.
QCoro::Task<bool> GoogleApi::revoke(QByteArray token, QDeadlineTimer deadline)
{
    OutgoingCall request;
    request.url = m_settings.revocationUrl;
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("token"), QString::fromLatin1(token));
    request.form = std::move(form);
    const OutgoingAnswer answer = co_await call(std::move(request), deadline);
    if (!answer.ok()) {
        // A grant that is already gone is as revoked as it gets.
        if (answer.status == 400)
            co_return true;
        logTrouble("revocation", m_settings.revocationUrl, answer);
        co_return false;
    }
    co_return true;
}

} // namespace orvalo::service::google
