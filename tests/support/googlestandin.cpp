#include "googlestandin.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSslConfiguration>
#include <QSslKey>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QThread>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <future>

namespace orvalo::testing {

namespace {

// Either of these two scopes opens the calendar list and the events; a token with neither gets a
// 403 there.
const QString kCalendarScope = QStringLiteral("https://www.googleapis.com/auth/calendar");
const QString kCalendarReadScope =
    QStringLiteral("https://www.googleapis.com/auth/calendar.readonly");
// Ten minutes in milliseconds, 600,000. token() refuses a code older than this, while one exactly
// this old still passes.
constexpr qint64 kCodeLifetimeMs = 10 * 60 * 1000;

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The missing padding matters: token() compares this text with the client's S256 challenge, which
// is sent unpadded. A 32-byte SHA-256 hash gives 43 characters here, where plain base64 would add
// a final "=".
QByteArray base64Url(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// application/x-www-form-urlencoded as browsers and HTTP libraries send it.
QUrlQuery parseForm(const QByteArray &body)
{
    // The body is split while still encoded, so an "&" or "=" sent as %26 or %3D stays inside its
    // value.
    QUrlQuery form;
    for (const QByteArray &pair : body.split('&')) {
        // An empty body, or a doubled "&", yields an empty piece that would otherwise become a
        // nameless field.
        if (pair.isEmpty())
            continue;
        // The first "=" separates key from value, so later ones belong to the value. A piece
        // without any is a key with an empty value.
        const qsizetype equals = pair.indexOf('=');
        QByteArray key = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        // Plus signs turn into spaces before the percent decoding. The other way round, an encoded
        // plus would be lost: "1%2B2+3" has to come out as "1+2 3".
        key.replace('+', ' ');
        value.replace('+', ' ');
        form.addQueryItem(QUrl::fromPercentEncoding(key), QUrl::fromPercentEncoding(value));
    }
    return form;
}

QByteArray json(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The OAuth endpoints answer errors as a flat object, unlike the nested one of apiError(), so each
// handler has to pick the shape its endpoint uses.
QByteArray oauthError(const char *error, const char *description)
{
    return json({{QStringLiteral("error"), QString::fromLatin1(error)},
                 {QStringLiteral("error_description"), QString::fromLatin1(description)}});
}

// The Calendar API's error shape.
QByteArray apiError(int code, const char *reason, const char *message)
{
    // The message appears both here and at the top level, as clients may read either. The code
    // goes into the body alone; the caller sets the HTTP status separately and has to keep the two
    // equal.
    const QJsonObject detail{{QStringLiteral("domain"), QStringLiteral("global")},
                             {QStringLiteral("reason"), QString::fromLatin1(reason)},
                             {QStringLiteral("message"), QString::fromLatin1(message)}};
    return json({{QStringLiteral("error"),
                  QJsonObject{{QStringLiteral("errors"), QJsonArray{detail}},
                              {QStringLiteral("code"), code},
                              {QStringLiteral("message"), QString::fromLatin1(message)}}}});
}

// Google's own error page, shown in the browser instead of a redirect.
QByteArray errorPage(const QString &text)
{
    // The text sits in the h1 element because Visit::heading() reads it back from there.
    return "<!DOCTYPE html><html><head><title>Erro</title></head><body><h1>" +
           text.toHtmlEscaped().toUtf8() + "</h1></body></html>";
}

// RFC 3339 with its offset, as the API requires of timeMin and timeMax.
std::optional<QDateTime> rfc3339(const QString &text)
{
    // Qt would also parse a time without an offset and take it as local time. The pattern refuses
    // that, so "10:00:00" with no "Z" or "-03:00" after it ends as a 400.
    static const QRegularExpression shape(QStringLiteral(
        "^\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}(\\.\\d+)?(Z|[+-]\\d{2}:\\d{2})$"));
    if (!shape.match(text).hasMatch())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    // The pattern checks digits, not the calendar: month 13 has the right shape and is stopped
    // here.
    if (!time.isValid())
        return std::nullopt;
    return time;
}

// A valid day makes an all-day entry and the instant is ignored; callers pass a null QDate for
// timed events. A timed entry is written in the calendar's zone with its offset, so 12:00 UTC in a
// zone three hours behind reads 09:00:00-03:00.
QJsonObject timeJson(const QDateTime &instant, const QDate &day, const QTimeZone &zone)
{
    if (day.isValid())
        return {{QStringLiteral("date"), day.toString(Qt::ISODate)}};
    return {{QStringLiteral("dateTime"), instant.toTimeZone(zone).toString(Qt::ISODate)},
            {QStringLiteral("timeZone"), QString::fromLatin1(zone.id())}};
}

// Carries the position of the next page, so the server keeps nothing between pages. The text
// "events:250:standin" is encoded to look opaque, and the kind stops a token of one listing from
// being used in the other.
QString pageToken(const char *kind, int offset)
{
    return QString::fromLatin1(
        base64Url(QByteArray(kind) + ':' + QByteArray::number(offset) + ":standin"));
}

// The inverse of pageToken(). No token means the first page, offset 0; -1 tells the caller to
// answer 400.
int offsetOf(const QString &token, const char *kind)
{
    if (token.isEmpty())
        return 0;
    const QList<QByteArray> parts =
        QByteArray::fromBase64(token.toLatin1(), QByteArray::Base64UrlEncoding).split(':');
    if (parts.size() != 3 || parts.at(0) != kind)
        return -1;
    bool ok = false;
    const int offset = parts.at(1).toInt(&ok);
    // A negative number is refused as well, since it would index before the start of the list.
    return ok && offset >= 0 ? offset : -1;
}

} // namespace

GoogleStandIn::GoogleStandIn() = default;

GoogleStandIn::~GoogleStandIn()
{
    // Without a thread listen() never got as far as making a server. A listen() that failed to
    // take its port did leave both behind, and they are removed below.
    if (!m_thread)
        return;
    // The server has to be deleted in the thread it lives in, while that thread's event loop still
    // runs, hence before quit(). The call blocks until it is done, so destroying this object from
    // the server's own thread would deadlock.
    QHttpServer *server = m_server;
    QMetaObject::invokeMethod(
        server, [server] { delete server; }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    // A QThread must have finished before it is deleted; Qt aborts the program otherwise.
    m_thread->wait();
    delete m_thread;
}

bool GoogleStandIn::start(quint16 port)
{
    // Empty file names select plain HTTP in listen().
    return listen(port, {}, {});
}

bool GoogleStandIn::startTls(const QString &certificateFile, const QString &keyFile, quint16 port)
{
    return listen(port, certificateFile, keyFile);
}

// Writes key.pem and cert.pem into the folder, ready to be passed to startTls(). The reason goes
// to why on failure, without a null check, so the caller has to supply a string.
bool GoogleStandIn::makeCertificate(const QString &folder, QString *why)
{
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        *why = QStringLiteral("openssl is needed to make a certificate");
        return false;
    }
    QProcess make;
    // The address is given as a subjectAltName because TLS clients check an IP address against
    // that entry; it matches the host in m_base. The key is left unencrypted and is RSA, since
    // listen() reads it as RSA and with no passphrase.
    make.start(openssl,
               {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1"),
                QStringLiteral("-keyout"), folder + QStringLiteral("/key.pem"),
                QStringLiteral("-out"), folder + QStringLiteral("/cert.pem")});
    // A program that could not be started ends here too, as waitForFinished() then returns false.
    if (!make.waitForFinished(60000) || make.exitCode() != 0) {
        *why = QStringLiteral("openssl could not make a certificate: ") +
               QString::fromLocal8Bit(make.readAllStandardError());
        return false;
    }
    return true;
}

bool GoogleStandIn::listen(quint16 port, const QString &certificateFile, const QString &keyFile)
{
    // The files are read before any thread exists, so a bad certificate or key returns false and
    // leaves nothing to clean up.
    QSslCertificate certificate;
    QSslKey key;
    if (!certificateFile.isEmpty()) {
        const QList<QSslCertificate> certificates = QSslCertificate::fromPath(certificateFile);
        QFile keyText(keyFile);
        if (certificates.isEmpty() || !keyText.open(QIODevice::ReadOnly))
            return false;
        certificate = certificates.first();
        key = QSslKey(keyText.readAll(), QSsl::Rsa, QSsl::Pem);
        if (key.isNull())
            return false;
    }
    // With a thread of its own the server can answer while the caller is blocked waiting for a
    // reply.
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("google-standin"));
    m_thread->start();
    std::promise<quint16> listening;
    std::future<quint16> listened = listening.get_future();
    // The lambda runs in the thread of this object, so moving it is what brings the code below
    // into the server thread. The QHttpServer made there then belongs to that thread, and its
    // sockets are served by that event loop.
    QObject anchor;
    anchor.moveToThread(m_thread);
    QMetaObject::invokeMethod(
        &anchor,
        [this, port, &listening, certificate, key] {
            m_server = new QHttpServer;
            // No routes are registered, so every request counts as missing and reaches handle(),
            // which does the routing itself.
            m_server->setMissingHandler(
                [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                    handle(request, std::move(responder));
                });
            // TLS has to be set up before listening starts. A null certificate means plain HTTP.
            if (!certificate.isNull())
                m_server->sslSetup(certificate, key);
            // Port 0 lets the system pick a free one. The value handed back is the port really
            // taken, or 0 on failure.
            listening.set_value(m_server->listen(QHostAddress::LocalHost, port));
        },
        Qt::BlockingQueuedConnection);
    const quint16 bound = listened.get();
    if (bound == 0)
        return false;
    // Built from the bound port, not the requested one, which may have been 0. It is written
    // without the mutex and at() reads it the same way, so start the server before other threads
    // ask for addresses.
    m_base = QUrl(QStringLiteral("%1://127.0.0.1:%2")
                      .arg(certificate.isNull() ? QStringLiteral("http") : QStringLiteral("https"))
                      .arg(bound));
    return true;
}

QUrl GoogleStandIn::at(const char *path) const
{
    QUrl url = m_base;
    url.setPath(QString::fromLatin1(path));
    return url;
}

void GoogleStandIn::setClient(const QString &id, const QString &secret, bool desktop,
                              const QStringList &redirectUris)
{
    // authorize() compares the id, token() both id and secret. A desktop client may redirect to
    // any loopback port; for others the redirect address has to equal one of the listed texts.
    std::lock_guard lock(m_mutex);
    m_clientId = id;
    m_clientSecret = secret;
    m_desktopClient = desktop;
    m_redirectUris = redirectUris;
}

QString GoogleStandIn::clientId() const
{
    std::lock_guard lock(m_mutex);
    return m_clientId;
}

QString GoogleStandIn::clientSecret() const
{
    std::lock_guard lock(m_mutex);
    return m_clientSecret;
}

void GoogleStandIn::addAccount(const Account &account)
{
    std::lock_guard lock(m_mutex);
    Account added = account;
    // The counter also numbers events, so subjects are unique but not consecutive. With the
    // counter at 7 the subject is the 18-digit 100000000000000007.
    if (added.subject.isEmpty())
        added.subject = QString::number(100000000000000000LL + m_nextId++);
    if (added.name.isEmpty())
        added.name = added.email.section(QLatin1Char('@'), 0, 0);
    // The order matters: authorize() signs in the first account when no e-mail was chosen with
    // setConsent().
    m_accounts.append(added);
    Calendar primary;
    // The main calendar has the account's e-mail as its id, which is what events() turns the alias
    // "primary" into. It goes to the front even if other calendars were added for this e-mail
    // earlier.
    primary.id = added.email;
    primary.summary = added.email;
    primary.primary = true;
    m_calendars[added.email].prepend(primary);
}

void GoogleStandIn::addCalendar(const QString &email, const Calendar &calendar)
{
    std::lock_guard lock(m_mutex);
    QList<Calendar> &calendars = m_calendars[email];
    // A known id replaces the calendar in place and keeps its position. Its events are stored
    // apart, under the same id, and stay.
    for (Calendar &existing : calendars) {
        if (existing.id == calendar.id) {
            // The old flag wins over the new one, so redefining the main calendar to give it
            // another name or time zone cannot make it lose its role.
            const bool primary = existing.primary;
            existing = calendar;
            existing.primary = primary;
            return;
        }
    }
    calendars.append(calendar);
}

QString GoogleStandIn::addEvent(const QString &email, const QString &calendarId, Event event)
{
    std::lock_guard lock(m_mutex);
    // A generated id looks like "evt7standin". An id the caller supplies is stored as it is, with
    // no check for a duplicate.
    if (event.id.isEmpty())
        event.id = QStringLiteral("evt%1standin").arg(m_nextId++);
    // The entries are created on demand, even for a calendar that does not exist yet. events()
    // looks for the calendar first, so such an event is out of reach until addCalendar() is
    // called.
    m_events[email][calendarId].append(event);
    return event.id;
}

void GoogleStandIn::clearEvents(const QString &email, const QString &calendarId)
{
    std::lock_guard lock(m_mutex);
    m_events[email].remove(calendarId);
}

void GoogleStandIn::setConsent(Consent consent, const QString &email)
{
    std::lock_guard lock(m_mutex);
    // Holds for later authorization requests; grants already given are untouched. An empty e-mail
    // means the first account.
    m_consent = consent;
    m_consentEmail = email;
}

void GoogleStandIn::setAccessTokenLifetime(int seconds)
{
    std::lock_guard lock(m_mutex);
    // Applies to tokens issued from now on, as each token stores its own expiry time. With 0 a new
    // token is refused from its first use.
    m_accessLifetime = seconds;
}

void GoogleStandIn::setEventsPageSize(int events)
{
    std::lock_guard lock(m_mutex);
    // A positive number caps whatever page size the client asks for, which forces paging with few
    // events. Zero or less leaves the choice to the client.
    m_eventsPageSize = events;
}

void GoogleStandIn::expireAccessTokens()
{
    std::lock_guard lock(m_mutex);
    // The tokens are marked rather than removed. Their grants live on, so a client can still get a
    // new access token with its refresh token.
    for (AccessToken &token : m_accessTokens)
        token.expired = true;
}

void GoogleStandIn::revokeGrants(const QString &email)
{
    std::lock_guard lock(m_mutex);
    // Access tokens, refresh tokens and unused codes of the grant stop working together, since
    // each looks at this flag. The change is not counted in revocations(), and a new consent
    // starts a fresh grant.
    for (Grant &grant : m_grants) {
        if (grant.email == email)
            grant.revoked = true;
    }
}

void GoogleStandIn::setFault(Endpoint endpoint, const Fault &fault)
{
    std::lock_guard lock(m_mutex);
    // A new fault replaces the earlier one for the endpoint, including what was left of its count.
    m_faults.insert(endpoint, fault);
}

void GoogleStandIn::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

int GoogleStandIn::tokenRequests(const QString &grantType) const
{
    std::lock_guard lock(m_mutex);
    // Requests are counted before the client or the grant is checked, so refused ones are
    // included. Those answered by a status, garbage or drop fault never reach the counter.
    return m_tokenRequests.value(grantType);
}

int GoogleStandIn::calendarListRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_calendarListRequests;
}

int GoogleStandIn::eventsRequests() const
{
    std::lock_guard lock(m_mutex);
    return m_eventsRequests;
}

QList<QUrlQuery> GoogleStandIn::authorizationRequests() const
{
    std::lock_guard lock(m_mutex);
    // Holds refused requests too, because authorize() records the query before any check.
    return m_authorizations;
}

QList<QUrlQuery> GoogleStandIn::eventsQueries() const
{
    std::lock_guard lock(m_mutex);
    return m_eventsQueries;
}

int GoogleStandIn::revocations() const
{
    std::lock_guard lock(m_mutex);
    // Successful calls of the revocation endpoint; a repeated or unknown token does not add to it.
    return m_revocations;
}

int GoogleStandIn::liveGrants(const QString &email) const
{
    std::lock_guard lock(m_mutex);
    // authorize() reuses a live grant instead of adding a second, so an account has either 0 or 1.
    return int(std::count_if(m_grants.cbegin(), m_grants.cend(), [&](const Grant &grant) {
        return grant.email == email && !grant.revoked;
    }));
}

QStringList GoogleStandIn::secretsHandedOut() const
{
    std::lock_guard lock(m_mutex);
    // Every code, access token and refresh token made by newSecret(), including used and expired
    // ones, so that a test can search for them where they must not appear.
    return m_secrets;
}

QString GoogleStandIn::newSecret(const char *prefix)
{
    // 24 bytes are a multiple of three and encode to exactly 32 characters after the prefix. The
    // caller has to hold the mutex, as the result is added to m_secrets.
    QByteArray bytes(24, '\0');
    for (char &byte : bytes)
        byte = char(QRandomGenerator::global()->bounded(256));
    const QString secret = QString::fromLatin1(QByteArray(prefix) + base64Url(bytes));
    m_secrets.append(secret);
    return secret;
}

QByteArray GoogleStandIn::idToken(const Account &account) const
{
    // Signed with a key of the stand-in's own: it vouches for nothing outside tests.
    const QByteArray header = base64Url(R"({"alg":"HS256","kid":"standin","typ":"JWT"})");
    // The JWT times are in seconds, not milliseconds. The hour of validity is fixed and does not
    // follow setAccessTokenLifetime().
    const qint64 now = nowMs() / 1000;
    const QByteArray payload =
        base64Url(json({{QStringLiteral("iss"), QStringLiteral("https://accounts.google.com")},
                        {QStringLiteral("aud"), m_clientId},
                        {QStringLiteral("sub"), account.subject},
                        {QStringLiteral("email"), account.email},
                        {QStringLiteral("email_verified"), account.emailVerified},
                        {QStringLiteral("iat"), now},
                        {QStringLiteral("exp"), now + 3600}}));
    // The signature covers the two encoded parts joined by a dot, exactly as they are sent;
    // signing the plain JSON would not verify.
    const QByteArray signature = QMessageAuthenticationCode::hash(
        header + '.' + payload, QByteArrayLiteral("standin-signing-key"),
        QCryptographicHash::Sha256);
    return header + '.' + payload + '.' + base64Url(signature);
}

void GoogleStandIn::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    QString method;
    switch (request.method()) {
    case QHttpServerRequest::Method::Get:
        method = QStringLiteral("GET");
        break;
    case QHttpServerRequest::Method::Post:
        method = QStringLiteral("POST");
        break;
    default:
        // Other methods match no route and end as a 404 in answer(). A fault still applies to
        // them, as it is chosen by path alone.
        method = QStringLiteral("OTHER");
        break;
    }
    Answer reply;
    Fault fault;
    bool faulty = false;
    {
        const QUrl url = request.url();
        // The fault is decided before the request has any effect.
        std::optional<Endpoint> known;
        // Paths under /standin/ match nothing here, so a fault can be cleared by command whatever
        // endpoint it was set for. Anything below /calendar/v3/calendars/ counts as Events, even
        // an address that answer() would not recognise.
        const QString path = url.path();
        if (path == QLatin1String("/o/oauth2/v2/auth"))
            known = Endpoint::Authorization;
        else if (path == QLatin1String("/token"))
            known = Endpoint::Token;
        else if (path == QLatin1String("/v1/userinfo"))
            known = Endpoint::UserInfo;
        else if (path == QLatin1String("/calendar/v3/users/me/calendarList"))
            known = Endpoint::CalendarList;
        else if (path.startsWith(QLatin1String("/calendar/v3/calendars/")))
            known = Endpoint::Events;
        else if (path == QLatin1String("/revoke"))
            known = Endpoint::Revocation;
        {
            // The lock is confined to this block: answer() takes it again, and a delayed reply
            // must not keep the test's thread waiting for it.
            std::lock_guard lock(m_mutex);
            if (known && m_faults.contains(*known)) {
                Fault &stored = m_faults[*known];
                // A positive count is used up and a negative one lasts until cleared. With times
                // at 2, two requests fail, the count reaches 0 and the third is answered normally.
                if (stored.times != 0) {
                    fault = stored;
                    faulty = true;
                    if (stored.times > 0)
                        --stored.times;
                }
            }
        }
        // Closing the socket without a response makes the client see a broken connection. Drop
        // wins over a status, garbage or delay set in the same fault.
        if (faulty && fault.drop) {
            responder.socket()->abort();
            return;
        }
        // Such a request never reaches answer(), so it changes no state: a code sent with it can
        // still be exchanged later. Garbage without a status is a 200 with HTML where JSON is
        // expected.
        if (faulty && (fault.status != 0 || fault.garbage)) {
            reply.status = fault.status != 0 ? fault.status : 200;
            reply.contentType = "text/html";
            reply.body = fault.garbage ? QByteArrayLiteral("<html><body>Temporariamente "
                                                           "indisponível</body></html>")
                                       : errorPage(QStringLiteral("Erro %1").arg(fault.status));
        } else {
            // A fault with just a delay comes through here, so the request takes effect before the
            // wait. A client that gives up meanwhile has still spent its code.
            reply = answer(method, url, request.body(), request.value("Authorization"));
        }
    }
    auto respond = [](QHttpServerResponder &to, const Answer &reply) {
        const auto status = QHttpServerResponder::StatusCode(reply.status);
        if (!reply.location.isEmpty())
            to.write(reply.body,
                     {{"Content-Type", reply.contentType},
                      {"Location", reply.location},
                      {"Cache-Control", "no-store"}},
                     status);
        else
            to.write(reply.body,
                     {{"Content-Type", reply.contentType}, {"Cache-Control", "no-store"}}, status);
    };
    // Slow as a whole: the stand-in answers nothing else meanwhile either.
    if (faulty && fault.delayMs > 0)
        QThread::msleep(ulong(fault.delayMs));
    respond(responder, reply);
}

GoogleStandIn::Answer GoogleStandIn::answer(const QString &method, const QUrl &url,
                                            const QByteArray &body, const QByteArray &authorization)
{
    const QString path = url.path();
    const QUrlQuery query(url);
    // This comes before the lock because script() works through the public methods, which take it
    // themselves. The 9 is the length of "/standin/". A body that is not a JSON object is read as
    // an empty one.
    if (method == QLatin1String("POST") && path.startsWith(QLatin1String("/standin/"))) {
        const QJsonObject result = script(path.mid(9), QJsonDocument::fromJson(body).object());
        Answer reply;
        // The presence of an "error" field is what separates a 400 from a 200.
        reply.status = result.contains(QStringLiteral("error")) ? 400 : 200;
        reply.body = json(result);
        return reply;
    }
    // Held until the reply is complete. The handlers below, and newSecret(), idToken() and
    // bearer(), take no lock of their own and rely on this one.
    std::lock_guard lock(m_mutex);
    if (method == QLatin1String("GET") && path == QLatin1String("/o/oauth2/v2/auth"))
        return authorize(query);
    if (method == QLatin1String("POST") && path == QLatin1String("/token"))
        return token(parseForm(body), authorization);
    if (method == QLatin1String("GET") && path == QLatin1String("/v1/userinfo"))
        return userInfo(authorization);
    if (method == QLatin1String("GET") &&
        path == QLatin1String("/calendar/v3/users/me/calendarList"))
        return calendarList(query, authorization);
    static const QRegularExpression eventsPath(
        QStringLiteral("^/calendar/v3/calendars/([^/]+)/events$"));
    // Matched against the encoded path so that a slash within a calendar id stays in one segment:
    // "team%2Fa" is captured whole and then decoded to "team/a".
    const QRegularExpressionMatch events = eventsPath.match(url.path(QUrl::FullyEncoded));
    if (method == QLatin1String("GET") && events.hasMatch())
        return this->events(QUrl::fromPercentEncoding(events.captured(1).toUtf8()), query,
                            authorization);
    if (method == QLatin1String("POST") && path == QLatin1String("/revoke")) {
        QUrlQuery form = parseForm(body);
        // The token may come in the body or in the query string; the body is preferred.
        if (!form.hasQueryItem(QStringLiteral("token")))
            form = query;
        return revoke(form);
    }
    Answer missing;
    missing.status = 404;
    missing.body = apiError(404, "notFound", "Not Found");
    return missing;
}

GoogleStandIn::Answer GoogleStandIn::authorize(const QUrlQuery &query)
{
    // Recorded ahead of the checks, so a test can inspect a request that was refused.
    m_authorizations.append(query);
    Answer page;
    page.contentType = "text/html; charset=utf-8";
    // A wrong client or redirect address gets a page instead of a redirect, since nothing may be
    // sent to an address that has not been accepted.
    if (query.queryItemValue(QStringLiteral("client_id")) != m_clientId) {
        page.status = 401;
        page.body = errorPage(QStringLiteral("Erro 401: invalid_client"));
        return page;
    }
    // Compared as decoded text, here with the registered addresses and again in token(), so even a
    // different trailing slash counts as another address.
    const QString redirectText =
        query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    const QUrl redirect(redirectText, QUrl::StrictMode);
    // The port is not looked at, as a desktop application listens on whichever one it was given.
    const bool loopback =
        redirect.scheme() == QLatin1String("http") &&
        (redirect.host() == QLatin1String("127.0.0.1") || redirect.host() == QLatin1String("::1") ||
         redirect.host() == QLatin1String("localhost"));
    if (!redirect.isValid() ||
        !((m_desktopClient && loopback) || m_redirectUris.contains(redirectText))) {
        page.status = 400;
        page.body = errorPage(QStringLiteral("Erro 400: redirect_uri_mismatch"));
        return page;
    }
    QUrlQuery back;
    const QString state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    // The state goes back if it was sent, even when empty, and is left out otherwise.
    if (query.hasQueryItem(QStringLiteral("state")))
        back.addQueryItem(QStringLiteral("state"), state);
    // Keeps any query the redirect address already had and adds the fields after it. Each key and
    // value is encoded by hand because a bare "+" in a query is read as a space by form decoders:
    // it leaves here as %2B, and the slash in "4/0A" as %2F.
    auto redirectWith = [&](const QUrlQuery &fields) {
        QUrl target = redirect;
        QUrlQuery merged(target);
        for (const auto &[key, value] : fields.queryItems(QUrl::FullyDecoded))
            merged.addQueryItem(key, value);
        QString encoded;
        for (const auto &[key, value] : merged.queryItems(QUrl::FullyDecoded)) {
            if (!encoded.isEmpty())
                encoded += QLatin1Char('&');
            encoded += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                       QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        target.setQuery(encoded, QUrl::StrictMode);
        Answer moved;
        moved.status = 302;
        moved.contentType = "text/html; charset=utf-8";
        moved.location = target.toEncoded();
        return moved;
    };
    // From here on the redirect address is accepted, so errors travel back to the client with its
    // state.
    auto refuse = [&](const char *error) {
        QUrlQuery fields = back;
        fields.addQueryItem(QStringLiteral("error"), QString::fromLatin1(error));
        return redirectWith(fields);
    };
    if (query.queryItemValue(QStringLiteral("response_type")) != QLatin1String("code"))
        return refuse("unsupported_response_type");
    const QStringList scopes = query.queryItemValue(QStringLiteral("scope"), QUrl::FullyDecoded)
                                   .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (scopes.isEmpty())
        return refuse("invalid_scope");
    const QString challenge = query.queryItemValue(QStringLiteral("code_challenge"));
    const QString method = query.queryItemValue(QStringLiteral("code_challenge_method"));
    // A challenge without a method passes and is treated as "plain" further down.
    if (!challenge.isEmpty() && !method.isEmpty() && method != QLatin1String("S256") &&
        method != QLatin1String("plain"))
        return refuse("invalid_request");
    // The pointer goes into m_accounts and stays valid because the lock is held and no account is
    // added before the return.
    const Account *account = nullptr;
    for (const Account &candidate : m_accounts) {
        if (m_consentEmail.isEmpty() || candidate.email == m_consentEmail) {
            account = &candidate;
            break;
        }
    }
    // Checked before the consent setting: with no matching account even Deny shows this page and
    // not access_denied.
    if (!account) {
        page.status = 400;
        page.body = errorPage(QStringLiteral("Nenhuma conta Google neste navegador"));
        return page;
    }
    if (m_consent == Consent::Deny)
        return refuse("access_denied");
    // The sign-in still succeeds when the calendar is unticked. The client can learn of it from
    // the scope field of the redirect and of the token answer, and calendar requests then get a
    // 403.
    QStringList granted = scopes;
    if (m_consent == Consent::AllowWithoutCalendar)
        granted.removeIf(
            [](const QString &scope) { return scope.contains(QLatin1String("calendar")); });

    // Codes and tokens store this index, so entries of m_grants must not be removed or reordered.
    // A revoked grant keeps its place, and the account gets a new one.
    int grantIndex = -1;
    for (qsizetype i = 0; i < m_grants.size(); ++i) {
        if (m_grants[i].email == account->email && !m_grants[i].revoked)
            grantIndex = int(i);
    }
    if (grantIndex < 0) {
        m_grants.append({account->email, {}, false});
        grantIndex = int(m_grants.size() - 1);
    }
    // Scopes add up over several consents. After one for "openid" and another for the calendar, a
    // refresh gives both, while the token from the second code has just the scopes in code.scopes.
    for (const QString &scope : granted) {
        if (!m_grants[grantIndex].scopes.contains(scope))
            m_grants[grantIndex].scopes.append(scope);
    }
    Code code;
    code.grant = grantIndex;
    code.redirectUri = redirectText;
    code.challenge = challenge;
    code.challengeMethod = method.isEmpty() ? QStringLiteral("plain") : method;
    code.scopes = granted;
    // Decides whether the exchange of this code also yields a refresh token.
    code.offline = query.queryItemValue(QStringLiteral("access_type")) == QLatin1String("offline");
    code.issuedAt = nowMs();
    const QString value = newSecret("4/0Astandin");
    m_codes.insert(value, code);
    QUrlQuery fields = back;
    fields.addQueryItem(QStringLiteral("code"), value);
    fields.addQueryItem(QStringLiteral("scope"), granted.join(QLatin1Char(' ')));
    fields.addQueryItem(QStringLiteral("authuser"), QStringLiteral("0"));
    fields.addQueryItem(QStringLiteral("prompt"), QStringLiteral("consent"));
    return redirectWith(fields);
}

GoogleStandIn::Answer GoogleStandIn::token(const QUrlQuery &form, const QByteArray &authorization)
{
    Answer reply;
    auto fail = [&](int status, const char *error, const char *description) {
        reply.status = status;
        reply.body = oauthError(error, description);
        return reply;
    };
    const QString grantType = form.queryItemValue(QStringLiteral("grant_type"), QUrl::FullyDecoded);
    ++m_tokenRequests[grantType];
    QString clientId = form.queryItemValue(QStringLiteral("client_id"), QUrl::FullyDecoded);
    QString clientSecret = form.queryItemValue(QStringLiteral("client_secret"), QUrl::FullyDecoded);
    // A Basic header replaces the id and secret from the form. Both parts are percent-encoded, so
    // a colon inside the secret arrives as %3A and does not disturb the split; a missing part
    // becomes empty and fails the comparison below.
    if (authorization.startsWith("Basic ")) {
        const QList<QByteArray> pair = QByteArray::fromBase64(authorization.mid(6)).split(':');
        clientId = QUrl::fromPercentEncoding(pair.value(0));
        clientSecret = QUrl::fromPercentEncoding(pair.value(1));
    }
    if (clientId != m_clientId || clientSecret != m_clientSecret)
        return fail(401, "invalid_client", "Unauthorized");

    // Stores the new tokens and fills in the reply, then returns what was issued so that a code
    // can remember it. Refreshing ignores that list.
    auto issue = [&](int grant, const QStringList &scopes, bool withRefresh) {
        const QString access = newSecret("ya29.a0standin");
        // The widening to qint64 comes before the multiplication: in int, a lifetime above
        // 2,147,483 seconds would overflow once turned into milliseconds.
        m_accessTokens.insert(access,
                              {grant, scopes, nowMs() + qint64(m_accessLifetime) * 1000, false});
        QJsonObject body{{QStringLiteral("access_token"), access},
                         {QStringLiteral("expires_in"), m_accessLifetime},
                         {QStringLiteral("scope"), scopes.join(QLatin1Char(' '))},
                         {QStringLiteral("token_type"), QStringLiteral("Bearer")}};
        if (scopes.contains(QStringLiteral("openid"))) {
            for (const Account &account : std::as_const(m_accounts)) {
                if (account.email == m_grants[grant].email)
                    body.insert(QStringLiteral("id_token"), QString::fromLatin1(idToken(account)));
            }
        }
        QStringList issued{access};
        // A refresh brings no new refresh token, so the client has to keep the one from the first
        // exchange.
        if (withRefresh) {
            const QString refresh = newSecret("1//0gstandin");
            m_refreshTokens.insert(refresh, grant);
            body.insert(QStringLiteral("refresh_token"), refresh);
            issued.append(refresh);
        }
        reply.body = json(body);
        return issued;
    };

    if (grantType == QLatin1String("authorization_code")) {
        const QString value = form.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
        const auto found = m_codes.find(value);
        if (found == m_codes.end())
            return fail(400, "invalid_grant", "Malformed auth code.");
        Code &code = *found;
        // Tested before the age of the code, so a replay after the ten minutes still takes the
        // tokens back. The grant itself stays live.
        if (code.used) {
            // A code seen twice may have been stolen: what it gave is taken back.
            for (const QString &issued : std::as_const(code.issuedTokens)) {
                m_accessTokens.remove(issued);
                m_refreshTokens.remove(issued);
            }
            return fail(400, "invalid_grant", "Bad Request");
        }
        // The user may have withdrawn the grant between the consent and this exchange.
        if (nowMs() - code.issuedAt > kCodeLifetimeMs || m_grants[code.grant].revoked)
            return fail(400, "invalid_grant", "Bad Request");
        if (form.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded) !=
            code.redirectUri)
            return fail(400, "redirect_uri_mismatch", "Bad Request");
        // Ties the code to whoever started the sign-in. For S256 the hash of the verifier, in
        // unpadded base64url, must equal the challenge; for "plain" the verifier itself must. A
        // code requested without a challenge needs no verifier.
        if (!code.challenge.isEmpty()) {
            const QByteArray verifier =
                form.queryItemValue(QStringLiteral("code_verifier"), QUrl::FullyDecoded).toLatin1();
            if (verifier.isEmpty())
                return fail(400, "invalid_grant", "Missing code verifier.");
            const QString derived =
                code.challengeMethod == QLatin1String("S256")
                    ? QString::fromLatin1(
                          base64Url(QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)))
                    : QString::fromLatin1(verifier);
            if (derived != code.challenge)
                return fail(400, "invalid_grant", "Invalid code verifier.");
        }
        // Marked after all checks have passed, so a failed attempt, say with a wrong verifier,
        // leaves the code usable.
        code.used = true;
        code.issuedTokens = issue(code.grant, code.scopes, code.offline);
        return reply;
    }
    if (grantType == QLatin1String("refresh_token")) {
        const QString value =
            form.queryItemValue(QStringLiteral("refresh_token"), QUrl::FullyDecoded);
        // Refresh tokens have no expiry time; they last as long as their grant. The new access
        // token carries all scopes the grant has gathered.
        const auto found = m_refreshTokens.constFind(value);
        if (found == m_refreshTokens.cend() || m_grants[*found].revoked)
            return fail(400, "invalid_grant", "Token has been expired or revoked.");
        issue(*found, m_grants[*found].scopes, false);
        return reply;
    }
    return fail(400, "unsupported_grant_type", "Invalid grant_type: ");
}

const GoogleStandIn::AccessToken *GoogleStandIn::bearer(const QByteArray &authorization,
                                                        Answer *refusal) const
{
    // The 401 is written in advance, so a caller can return it at once on a null result. On
    // success the caller has to set its own status and body. The pointer leads into m_accessTokens
    // and is valid while the lock is held and the table unchanged.
    refusal->status = 401;
    refusal->body = apiError(401, "authError", "Invalid Credentials");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const auto found = m_accessTokens.constFind(QString::fromLatin1(authorization.mid(7)));
    // The expiry time itself is already too late: a token expiring at this very millisecond is
    // refused.
    if (found == m_accessTokens.cend() || found->expired || found->expiresAt <= nowMs() ||
        m_grants[found->grant].revoked)
        return nullptr;
    return &*found;
}

GoogleStandIn::Answer GoogleStandIn::userInfo(const QByteArray &authorization)
{
    Answer reply;
    const AccessToken *token = bearer(authorization, &reply);
    if (!token)
        return reply;
    // Either scope is enough. Without them the 401 left by bearer() stands and the body changes to
    // the OAuth error shape.
    if (!token->scopes.contains(QStringLiteral("openid")) &&
        !token->scopes.contains(QStringLiteral("email"))) {
        reply.body = oauthError("invalid_request", "Invalid Credentials");
        return reply;
    }
    for (const Account &account : std::as_const(m_accounts)) {
        if (account.email != m_grants[token->grant].email)
            continue;
        reply.status = 200;
        reply.body =
            json({{QStringLiteral("sub"), account.subject},
                  {QStringLiteral("name"), account.name},
                  {QStringLiteral("given_name"), account.name.section(QLatin1Char(' '), 0, 0)},
                  {QStringLiteral("picture"),
                   QStringLiteral("https://lh3.googleusercontent.com/a/standin")},
                  {QStringLiteral("email"), account.email},
                  {QStringLiteral("email_verified"), account.emailVerified}});
        return reply;
    }
    // Reached when no account has the grant's e-mail; the reply is still the 401 from bearer().
    return reply;
}

GoogleStandIn::Answer GoogleStandIn::calendarList(const QUrlQuery &query,
                                                  const QByteArray &authorization)
{
    ++m_calendarListRequests;
    Answer reply;
    const AccessToken *token = bearer(authorization, &reply);
    if (!token)
        return reply;
    if (!token->scopes.contains(kCalendarReadScope) && !token->scopes.contains(kCalendarScope)) {
        reply.status = 403;
        reply.body = apiError(403, "insufficientPermissions",
                              "Request had insufficient authentication scopes.");
        return reply;
    }
    const QList<Calendar> calendars = m_calendars.value(m_grants[token->grant].email);
    // A missing, zero or negative maxResults becomes 0 and then the default of 100; 1000 is cut to
    // 250.
    const int size = std::clamp(query.queryItemValue(QStringLiteral("maxResults")).toInt(), 0, 250);
    const int pageSize = size > 0 ? size : 100;
    const int offset = offsetOf(query.queryItemValue(QStringLiteral("pageToken")), "calendars");
    if (offset < 0) {
        reply.status = 400;
        reply.body = apiError(400, "invalid", "Invalid page token value.");
        return reply;
    }
    QJsonArray items;
    // An offset past the end is no error and gives an empty page.
    for (qsizetype i = offset; i < calendars.size() && i < offset + pageSize; ++i) {
        const Calendar &calendar = calendars.at(i);
        QJsonObject item{{QStringLiteral("kind"), QStringLiteral("calendar#calendarListEntry")},
                         {QStringLiteral("etag"), QStringLiteral("\"standin\"")},
                         {QStringLiteral("id"), calendar.id},
                         {QStringLiteral("summary"), calendar.summary},
                         {QStringLiteral("timeZone"), calendar.timeZone},
                         {QStringLiteral("backgroundColor"), calendar.color},
                         {QStringLiteral("foregroundColor"), QStringLiteral("#000000")},
                         {QStringLiteral("accessRole"), QStringLiteral("owner")},
                         {QStringLiteral("selected"), true}};
        if (!calendar.description.isEmpty())
            item.insert(QStringLiteral("description"), calendar.description);
        if (calendar.primary)
            item.insert(QStringLiteral("primary"), true);
        items.append(item);
    }
    QJsonObject body{{QStringLiteral("kind"), QStringLiteral("calendar#calendarList")},
                     {QStringLiteral("etag"), QStringLiteral("\"standin\"")},
                     {QStringLiteral("items"), items}};
    // With 5 calendars and maxResults=2 the pages start at 0, 2 and 4. The last gets no token,
    // because 4 + 2 is not below 5, and that tells the client to stop.
    if (offset + pageSize < calendars.size())
        body.insert(QStringLiteral("nextPageToken"), pageToken("calendars", offset + pageSize));
    reply.status = 200;
    reply.body = json(body);
    return reply;
}

GoogleStandIn::Answer GoogleStandIn::events(const QString &calendarId, const QUrlQuery &query,
                                            const QByteArray &authorization)
{
    ++m_eventsRequests;
    m_eventsQueries.append(query);
    Answer reply;
    const AccessToken *token = bearer(authorization, &reply);
    if (!token)
        return reply;
    if (!token->scopes.contains(kCalendarReadScope) && !token->scopes.contains(kCalendarScope)) {
        reply.status = 403;
        reply.body = apiError(403, "insufficientPermissions",
                              "Request had insufficient authentication scopes.");
        return reply;
    }
    const QString email = m_grants[token->grant].email;
    // The alias stands for the calendar whose id is the e-mail, the one addAccount() made.
    const QString id = calendarId == QLatin1String("primary") ? email : calendarId;
    const QList<Calendar> calendars = m_calendars.value(email);
    const auto calendar = std::find_if(calendars.cbegin(), calendars.cend(),
                                       [&](const Calendar &entry) { return entry.id == id; });
    if (calendar == calendars.cend()) {
        reply.status = 404;
        reply.body = apiError(404, "notFound", "Not Found");
        return reply;
    }
    auto badRequest = [&](const char *message) {
        reply.status = 400;
        reply.body = apiError(400, "badRequest", message);
        return reply;
    };
    // An empty optional means the bound was not sent and that side is open. A bound that was sent
    // but cannot be read is a 400 instead of being ignored.
    std::optional<QDateTime> timeMin;
    std::optional<QDateTime> timeMax;
    if (query.hasQueryItem(QStringLiteral("timeMin"))) {
        timeMin = rfc3339(query.queryItemValue(QStringLiteral("timeMin"), QUrl::FullyDecoded));
        if (!timeMin)
            return badRequest("Bad Request");
    }
    if (query.hasQueryItem(QStringLiteral("timeMax"))) {
        timeMax = rfc3339(query.queryItemValue(QStringLiteral("timeMax"), QUrl::FullyDecoded));
        if (!timeMax)
            return badRequest("Bad Request");
    }
    // Equal bounds are refused as well, since the end is exclusive.
    if (timeMin && timeMax && *timeMin >= *timeMax) {
        reply.status = 400;
        reply.body = apiError(400, "timeRangeEmpty", "The specified time range is empty.");
        return reply;
    }
    const bool single =
        query.queryItemValue(QStringLiteral("singleEvents")) == QLatin1String("true");
    const QString orderBy = query.queryItemValue(QStringLiteral("orderBy"));
    // Ordering by start time needs the repeats spelled out one by one, as Google's API also
    // demands.
    if (orderBy == QLatin1String("startTime") && !single)
        return badRequest("The requested ordering is not available for the particular query.");
    const bool showDeleted =
        query.queryItemValue(QStringLiteral("showDeleted")) == QLatin1String("true");
    const int asked = query.queryItemValue(QStringLiteral("maxResults")).toInt();
    // 250 by default, 2500 at most, and then the test's own cap. A client asking for 1000 with
    // setEventsPageSize(2) gets two at a time and has to follow the page tokens.
    int pageSize = asked > 0 ? std::min(asked, 2500) : 250;
    if (m_eventsPageSize > 0)
        pageSize = std::min(pageSize, m_eventsPageSize);
    const int offset = offsetOf(query.queryItemValue(QStringLiteral("pageToken")), "events");
    if (offset < 0)
        return badRequest("Invalid page token value.");

    // Days begin at midnight in the calendar's own zone, so the same all-day event can fall inside
    // or outside a range depending on that zone.
    const QTimeZone zone(calendar->timeZone.toLatin1());
    struct Occurrence
    {
        qint64 start;
        QJsonObject item;
    };
    QList<Occurrence> found;
    // Both ends are exclusive: an event from 10:00 to 11:00 is left out when timeMin is 11:00, and
    // also when timeMax is 10:00.
    auto overlaps = [&](const QDateTime &start, const QDateTime &end) {
        return (!timeMin || end > *timeMin) && (!timeMax || start < *timeMax);
    };
    for (const Event &event : m_events.value(email).value(id)) {
        if (event.cancelled && !showDeleted)
            continue;
        const bool allDay = event.startDay.isValid();
        // Repeating takes both a count above 1 and a positive interval. A count of 5 with
        // everyDays at 0 is a single event.
        const int occurrences = event.count > 1 && event.everyDays > 0 ? event.count : 1;
        // Days are added in the calendar's zone, not as 24-hour steps, so a 09:00 event stays at
        // 09:00 when daylight saving time starts or ends between two occurrences.
        auto startOf = [&](int k) {
            return allDay ? QDateTime(event.startDay.addDays(qint64(k) * event.everyDays),
                                      QTime(0, 0), zone)
                          : event.start.toTimeZone(zone).addDays(qint64(k) * event.everyDays);
        };
        auto endOf = [&](int k) {
            return allDay ? QDateTime(event.endDay.addDays(qint64(k) * event.everyDays),
                                      QTime(0, 0), zone)
                          : event.end.toTimeZone(zone).addDays(qint64(k) * event.everyDays);
        };
        // Builds the item of occurrence k, counted from 0. The end date of an all-day event is
        // exclusive, so one that lasts just the 1st ends on the 2nd.
        auto itemFor = [&](const QString &itemId, int k) {
            QJsonObject item{
                {QStringLiteral("kind"), QStringLiteral("calendar#event")},
                {QStringLiteral("etag"), QStringLiteral("\"standin\"")},
                {QStringLiteral("id"), itemId},
                {QStringLiteral("status"),
                 event.cancelled ? QStringLiteral("cancelled") : QStringLiteral("confirmed")},
                {QStringLiteral("htmlLink"),
                 QStringLiteral("https://www.google.com/calendar/event?eid=") + itemId},
                {QStringLiteral("summary"), event.summary},
                {QStringLiteral("start"),
                 timeJson(startOf(k),
                          allDay ? event.startDay.addDays(qint64(k) * event.everyDays) : QDate(),
                          zone)},
                {QStringLiteral("end"),
                 timeJson(endOf(k),
                          allDay ? event.endDay.addDays(qint64(k) * event.everyDays) : QDate(),
                          zone)},
                {QStringLiteral("iCalUID"), event.id + QStringLiteral("@google.com")},
                {QStringLiteral("eventType"), QStringLiteral("default")}};
            // An event without a title has no summary field at all, which a client must cope with.
            if (event.summary.isEmpty())
                item.remove(QStringLiteral("summary"));
            return item;
        };
        if (occurrences == 1) {
            if (overlaps(startOf(0), endOf(0)))
                found.append({startOf(0).toMSecsSinceEpoch(), itemFor(event.id, 0)});
            continue;
        }
        // Without singleEvents the series is one item dated at its first occurrence, even if only
        // a later one falls in the range. Every 7 days, 4 times, is written as INTERVAL=7 and
        // COUNT=4.
        if (!single) {
            bool any = false;
            for (int k = 0; k < occurrences && !any; ++k)
                any = overlaps(startOf(k), endOf(k));
            if (!any)
                continue;
            QJsonObject master = itemFor(event.id, 0);
            master.insert(QStringLiteral("recurrence"),
                          QJsonArray{QStringLiteral("RRULE:FREQ=DAILY;INTERVAL=%1;COUNT=%2")
                                         .arg(event.everyDays)
                                         .arg(occurrences)});
            found.append({startOf(0).toMSecsSinceEpoch(), master});
            continue;
        }
        for (int k = 0; k < occurrences; ++k) {
            if (!overlaps(startOf(k), endOf(k)))
                continue;
            // The start makes each occurrence's id unique and the same on every request. Timed
            // ones use UTC: 09:00 at offset -03:00 ends in "T120000Z". All-day ones have the date
            // alone.
            const QString suffix =
                allDay ? startOf(k).date().toString(QStringLiteral("yyyyMMdd"))
                       : startOf(k).toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
            QJsonObject instance = itemFor(event.id + QLatin1Char('_') + suffix, k);
            instance.insert(QStringLiteral("recurringEventId"), event.id);
            // No occurrence can be moved here, so the original start equals the actual one.
            instance.insert(QStringLiteral("originalStartTime"),
                            timeJson(startOf(k), allDay ? startOf(k).date() : QDate(), zone));
            found.append({startOf(k).toMSecsSinceEpoch(), instance});
        }
    }
    // The sort is stable so that events with equal starts keep the order they were added in. The
    // list is rebuilt for each page, and a changing order would repeat or skip items between
    // pages.
    if (orderBy == QLatin1String("startTime"))
        std::stable_sort(found.begin(), found.end(), [](const Occurrence &a, const Occurrence &b) {
            return a.start < b.start;
        });
    QJsonArray items;
    for (qsizetype i = offset; i < found.size() && i < offset + pageSize; ++i)
        items.append(found.at(i).item);
    QJsonObject body{
        {QStringLiteral("kind"), QStringLiteral("calendar#events")},
        {QStringLiteral("etag"), QStringLiteral("\"standin\"")},
        {QStringLiteral("summary"), calendar->summary},
        {QStringLiteral("updated"), QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
        {QStringLiteral("timeZone"), calendar->timeZone},
        {QStringLiteral("accessRole"), QStringLiteral("owner")},
        {QStringLiteral("defaultReminders"), QJsonArray()},
        {QStringLiteral("items"), items}};
    if (offset + pageSize < found.size())
        body.insert(QStringLiteral("nextPageToken"), pageToken("events", offset + pageSize));
    reply.status = 200;
    reply.body = json(body);
    return reply;
}

GoogleStandIn::Answer GoogleStandIn::revoke(const QUrlQuery &form)
{
    Answer reply;
    const QString value = form.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    int grant = -1;
    // Either kind of token will do. An access token that has expired still leads to its grant.
    if (const auto refresh = m_refreshTokens.constFind(value); refresh != m_refreshTokens.cend())
        grant = *refresh;
    else if (const auto access = m_accessTokens.constFind(value); access != m_accessTokens.cend())
        grant = access->grant;
    // Revoking the same grant again is a 400, so the counter below rises once per grant.
    if (grant < 0 || m_grants[grant].revoked) {
        reply.status = 400;
        reply.body = oauthError("invalid_token", "Token expired or revoked");
        return reply;
    }
    // Revoking one token ends the whole grant.
    m_grants[grant].revoked = true;
    ++m_revocations;
    reply.body = "{}";
    return reply;
}

QJsonObject GoogleStandIn::script(const QString &command, const QJsonObject &arguments)
{
    // A missing key reads as an empty string, and the number and flag fields below fall back to 0
    // or false unless a default is given.
    auto text = [&](const char *key) { return arguments.value(QLatin1String(key)).toString(); };
    if (command == QLatin1String("accounts")) {
        addAccount({text("subject"), text("email"), text("name"),
                    arguments.value(QStringLiteral("emailVerified")).toBool(true)});
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("calendars")) {
        Calendar calendar;
        calendar.id = text("id");
        calendar.summary = text("summary");
        calendar.description = text("description");
        calendar.primary = arguments.value(QStringLiteral("primary")).toBool();
        // An omitted zone keeps the default of Calendar; an empty one would leave events() without
        // a valid zone.
        if (!text("timeZone").isEmpty())
            calendar.timeZone = text("timeZone");
        addCalendar(text("account"), calendar);
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("events")) {
        Event event;
        event.id = text("id");
        event.summary = text("summary");
        event.start = QDateTime::fromString(text("start"), Qt::ISODateWithMs);
        event.end = QDateTime::fromString(text("end"), Qt::ISODateWithMs);
        event.startDay = QDate::fromString(text("date"), Qt::ISODate);
        event.endDay = QDate::fromString(text("endDate"), Qt::ISODate);
        event.everyDays = arguments.value(QStringLiteral("everyDays")).toInt();
        event.count = arguments.value(QStringLiteral("count")).toInt();
        event.cancelled = arguments.value(QStringLiteral("cancelled")).toBool();
        // A date makes the event all-day and takes precedence over start and end, which are then
        // not needed.
        if (!event.startDay.isValid() && (!event.start.isValid() || !event.end.isValid()))
            return {
                {QStringLiteral("error"), QStringLiteral("start and end, or date and endDate")}};
        // The end day is exclusive, so one day later means an event of a single day.
        if (event.startDay.isValid() && !event.endDay.isValid())
            event.endDay = event.startDay.addDays(1);
        // Without a calendar id the event goes to the account's main calendar, whose id is the
        // e-mail.
        QString calendarId = text("calendarId");
        if (calendarId.isEmpty())
            calendarId = text("account");
        return {{QStringLiteral("id"), addEvent(text("account"), calendarId, event)}};
    }
    if (command == QLatin1String("consent")) {
        const QString mode = text("mode");
        // Any other mode, including a missing one, allows everything.
        setConsent(mode == QLatin1String("deny")                   ? Consent::Deny
                   : mode == QLatin1String("allowWithoutCalendar") ? Consent::AllowWithoutCalendar
                                                                   : Consent::Allow,
                   text("account"));
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("expire-access-tokens")) {
        expireAccessTokens();
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("revoke-grants")) {
        revokeGrants(text("account"));
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("fault")) {
        static const QHash<QString, Endpoint> endpoints{
            {QStringLiteral("authorization"), Endpoint::Authorization},
            {QStringLiteral("token"), Endpoint::Token},
            {QStringLiteral("userinfo"), Endpoint::UserInfo},
            {QStringLiteral("calendarList"), Endpoint::CalendarList},
            {QStringLiteral("events"), Endpoint::Events},
            {QStringLiteral("revocation"), Endpoint::Revocation}};
        if (!endpoints.contains(text("endpoint")))
            return {{QStringLiteral("error"), QStringLiteral("unknown endpoint")}};
        Fault fault;
        fault.status = arguments.value(QStringLiteral("status")).toInt();
        fault.garbage = arguments.value(QStringLiteral("garbage")).toBool();
        fault.delayMs = arguments.value(QStringLiteral("delayMs")).toInt();
        fault.drop = arguments.value(QStringLiteral("drop")).toBool();
        // Without a count the fault lasts until clear-faults.
        fault.times = arguments.value(QStringLiteral("times")).toInt(-1);
        setFault(endpoints.value(text("endpoint")), fault);
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("clear-faults")) {
        clearFaults();
        return {{QStringLiteral("ok"), true}};
    }
    if (command == QLatin1String("stats")) {
        // Each getter locks for itself, so with requests under way the numbers may come from
        // slightly different moments.
        return {
            {QStringLiteral("codeExchanges"), tokenRequests(QStringLiteral("authorization_code"))},
            {QStringLiteral("refreshes"), tokenRequests(QStringLiteral("refresh_token"))},
            {QStringLiteral("calendarListRequests"), calendarListRequests()},
            {QStringLiteral("eventsRequests"), eventsRequests()},
            {QStringLiteral("revocations"), revocations()}};
    }
    return {{QStringLiteral("error"), QStringLiteral("unknown command")}};
}

QByteArray ConsentBrowser::Visit::header(const QByteArray &name) const
{
    // Header names ignore case in HTTP, so "location" is found as "Location". The first match
    // wins, and a missing header gives an empty value.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QString ConsentBrowser::Visit::heading() const
{
    static const QRegularExpression h1(QStringLiteral("<h1>(.*?)</h1>"));
    // Takes the first h1 as it stands in the page, so escaped characters stay escaped.
    const QRegularExpressionMatch match = h1.match(QString::fromUtf8(body));
    return match.hasMatch() ? match.captured(1) : QString();
}

void ConsentBrowser::trust(const QList<QSslCertificate> &certificates)
{
    m_trusted = certificates;
}

ConsentBrowser::Visit ConsentBrowser::step(const QUrl &url)
{
    QNetworkRequest request(url);
    if (!m_trusted.isEmpty()) {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        // Added to the system's authorities instead of replacing them, so that the test
        // certificate is accepted along with the usual ones.
        tls.addCaCertificates(m_trusted);
        request.setSslConfiguration(tls);
    }
    // Qt would follow redirects by itself; they are returned here so that open() can record every
    // address on the way.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Accept", "text/html");
    QNetworkReply *reply = m_network.get(request);
    // Waits in a nested event loop, during which the calling thread keeps handling other events,
    // such as an application's own callback listener. A reply that is already finished would not
    // signal again, hence the test before exec().
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    Visit visit;
    // Becomes 0 when no HTTP response came, for instance after a dropped connection.
    visit.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    visit.url = url;
    visit.body = reply->readAll();
    visit.headers = reply->rawHeaderPairs();
    visit.addresses = {url};
    reply->deleteLater();
    return visit;
}

ConsentBrowser::Visit ConsentBrowser::open(const QUrl &url, int maxRedirects)
{
    QList<QUrl> addresses;
    QUrl next = url;
    // With maxRedirects at 2 up to three addresses are fetched. When the limit is reached the
    // redirect itself is returned, so 0 shows the first answer with its Location unfollowed.
    for (int hop = 0;; ++hop) {
        Visit visit = step(next);
        addresses.append(next);
        const QByteArray location = visit.header("Location");
        // A failed request has status 0 and also ends the walk here.
        if (visit.status < 300 || visit.status >= 400 || location.isEmpty() ||
            hop >= maxRedirects) {
            visit.addresses = addresses;
            return visit;
        }
        // Location may be relative, so it is resolved against the address just visited.
        next = next.resolved(QUrl::fromEncoded(location));
    }
}

} // namespace orvalo::testing
