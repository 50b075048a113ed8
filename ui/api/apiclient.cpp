/*
 * Sends the window's requests to the service and returns the parsed JSON or throws. The verb
 * methods fill an ApiRequest; request() picks the bearer token, send() decides what to do with a
 * failure, and attempt() carries out one HTTP exchange. When a token has expired, renewAndReplay()
 * renews it once for all requests waiting at that moment and sends each of them again. m_token,
 * m_renewing and the signal renewalReleased tie these calls together, so the order in which they
 * change matters.
 */
#include "apiclient.h"

#include "apierror.h"
#include "platform/config.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"

#include <QHttpMultiPart>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimeZone>
#include <QTimer>
#include <qcoronetworkreply.h>
#include <qcorosignal.h>

Q_LOGGING_CATEGORY(lcApi, "orvalo.api")

namespace orvalo::ui {
namespace {

// Cuts off the query, so that text in a parameter cannot make a path look like one of the
// token-free ones.
QString pathOnly(const QString &path)
{
    const qsizetype question = path.indexOf(u'?');
    return question < 0 ? path : path.left(question);
}

// A 401 from these paths goes straight to the caller. A refresh request sent through this client
// would otherwise wait on its own 401 for a release that comes only after it has ended.
bool isRenewalExempt(const QString &path)
{
    return path.contains(QStringLiteral("/user/login")) ||
           path.contains(QStringLiteral("/user/auth/")) ||
           path.contains(QStringLiteral("/user/refresh"));
}

// While the Google sign-in is being polled, a 404 is left out of the log. It is still thrown, so
// the caller has to handle it.
bool isSilent404(const ApiError &error, const QString &path)
{
    return error.status() == 404 && path.contains(QStringLiteral("/user/auth/google/poll/"));
}

QString describe(const ApiError &error)
{
    QString text = error.message();
    if (error.status())
        text += QStringLiteral(" (status %1)").arg(*error.status());
    return text;
}

QJsonValue parseBody(const QByteArray &bytes)
{
    // An empty answer, such as that of a 204, becomes null. Text that is not JSON is kept as a
    // string below, so an error page in plain text still reaches the ApiError.
    if (bytes.trimmed().isEmpty())
        return QJsonValue::Null;
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QString::fromUtf8(bytes);
    if (doc.isArray())
        return doc.array();
    if (doc.isObject())
        return doc.object();
    // A bare JSON value: QJsonDocument only takes it wrapped.
    return QJsonDocument::fromJson("[" + bytes + "]").array().at(0);
}

QByteArray serializeBody(const QJsonValue &body)
{
    if (body.isObject())
        return QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    if (body.isArray())
        return QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument writes only arrays and objects, so a bare value is wrapped and the brackets
    // are cut off again: true becomes [true] and then true. Compact output has no line break at
    // the end, which the fixed cut relies on.
    const QByteArray wrapped = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

} // namespace

ApiClient::ApiClient(QString baseUrl, Window window, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_window(std::move(window)),
      m_network(new QNetworkAccessManager(this))
{
    while (m_baseUrl.endsWith(u'/'))
        m_baseUrl.chop(1);
}

void ApiClient::setAccessToken(std::optional<QString> token)
{
    m_token = std::move(token);
}

bool ApiClient::sendsWithoutToken(const QByteArray &method, const QString &path)
{
    const QString bare = pathOnly(path);
    // Creating a user happens before there is a token: POST /user matches, while GET /user and
    // POST /user/routines do not.
    if (method.toLower() == "post" && bare.endsWith(QStringLiteral("/user")))
        return true;
    return bare.contains(QStringLiteral("/user/login")) ||
           bare.contains(QStringLiteral("/user/refresh")) ||
           bare.contains(QStringLiteral("/user/auth/google"));
}

// The verb methods take their arguments by value because the coroutine may outlive the caller's
// variables. This one leaves the method at ApiRequest's default.
QCoro::Task<QJsonValue> ApiClient::get(QString path, QUrlQuery query)
{
    ApiRequest r;
    r.path = std::move(path);
    r.query = std::move(query);
    co_return co_await request(std::move(r));
}

QCoro::Task<QJsonValue> ApiClient::post(QString path, std::optional<QJsonValue> body)
{
    ApiRequest r;
    r.method = "POST";
    r.path = std::move(path);
    r.body = std::move(body);
    co_return co_await request(std::move(r));
}

QCoro::Task<QJsonValue> ApiClient::put(QString path, QJsonValue body)
{
    ApiRequest r;
    r.method = "PUT";
    r.path = std::move(path);
    r.body = std::move(body);
    co_return co_await request(std::move(r));
}

QCoro::Task<QJsonValue> ApiClient::patch(QString path, QJsonValue body)
{
    ApiRequest r;
    r.method = "PATCH";
    r.path = std::move(path);
    r.body = std::move(body);
    co_return co_await request(std::move(r));
}

QCoro::Task<QJsonValue> ApiClient::del(QString path)
{
    ApiRequest r;
    r.method = "DELETE";
    r.path = std::move(path);
    co_return co_await request(std::move(r));
}

QCoro::Task<QJsonValue> ApiClient::request(ApiRequest request)
{
    // The token is copied when the call starts, so a later setAccessToken() does not affect a
    // request already under way.
    std::optional<QString> bearer;
    if (!sendsWithoutToken(request.method, request.path))
        bearer = m_token;
    co_return co_await send(std::move(request), std::move(bearer), false);
}

QCoro::Task<QJsonValue> ApiClient::send(ApiRequest request, std::optional<QString> bearer,
                                        bool retried)
{
    // The error is carried out of the handler because co_await is not allowed inside a catch
    // block. Exceptions other than ApiError pass through unhandled.
    std::optional<ApiError> failure;
    try {
        co_return co_await attempt(request, bearer);
    } catch (const ApiError &error) {
        failure = error;
    }
    // retried limits a request to one replay: a second 401, with the new token, is thrown instead
    // of starting another renewal.
    if (failure->status() == 401 && !retried && !isRenewalExempt(request.path))
        co_return co_await renewAndReplay(std::move(request), *failure);
    if (!isSilent404(*failure, request.path))
        qCWarning(lcApi).noquote() << "Response error:" << describe(*failure);
    throw *failure;
}

QCoro::Task<QJsonValue> ApiClient::renewAndReplay(ApiRequest request, ApiError firstFailure)
{
    // Another request is already renewing, so this one waits for its result. An empty token means
    // that the renewal gave none, and the caller then gets its own 401.
    if (m_renewing) {
        const QString token = co_await qCoro(this, &ApiClient::renewalReleased);
        if (token.isEmpty()) {
            qCWarning(lcApi).noquote() << "Response error:" << describe(firstFailure);
            throw firstFailure;
        }
        co_return co_await send(std::move(request), token, true);
    }

    // Nothing is awaited between the check above and this line, so two requests on the same thread
    // cannot both start a renewal.
    m_renewing = true;
    qCInfo(lcApi) << "🔄 Access token expired, refreshing...";
    QString token;
    std::exception_ptr renewalFailure;
    try {
        token = co_await m_window.authStorage->refreshAccessToken();
    } catch (...) {
        renewalFailure = std::current_exception();
    }

    if (renewalFailure) {
        qCWarning(lcApi).noquote()
            << "❌ Failed to refresh token:" << failureMessage(renewalFailure);
        // The token and the flag are cleared before the signal, because waiting calls may continue
        // from it and send new requests. Releasing them before clearAuthData() also keeps them
        // from hanging if that call fails.
        m_token.reset();
        m_renewing = false;
        emit renewalReleased(QString());
        // Clearing the session may itself fail; the caller then gets that
        // failure and the window stays where it is.
        co_await m_window.authStorage->clearAuthData();
        // The task window is never sent to the sign-in page. The timer holds its own copy of
        // loadRoute, since this client may be gone when it fires.
        if (m_window.currentRoute && m_window.currentRoute() != u"/task-window" &&
            m_window.loadRoute) {
            // Loading the route tears this client down: leave the call first.
            QTimer::singleShot(0, m_window.authStorage,
                               [load = m_window.loadRoute] { load(QStringLiteral("/auth")); });
        }
        std::rethrow_exception(renewalFailure);
    }

    // The renewal ended without an error but gave no token. The session is kept and the window
    // stays where it is; the callers just get their 401.
    if (token.isEmpty()) {
        m_renewing = false;
        emit renewalReleased(QString());
        qCWarning(lcApi).noquote() << "Response error:" << describe(firstFailure);
        throw firstFailure;
    }

    qCInfo(lcApi) << "✅ Access token refreshed successfully";
    // Stored before listeners and waiting calls hear of it, so requests they start in response
    // already carry the new token.
    m_token = token;
    if (m_window.events)
        m_window.events->emitAuthTokenChanged();
    m_renewing = false;
    emit renewalReleased(token);
    co_return co_await send(std::move(request), token, true);
}

QCoro::Task<QJsonValue> ApiClient::attempt(const ApiRequest &request,
                                           const std::optional<QString> &bearer)
{
    QUrl url(m_baseUrl + request.path);
    if (!request.query.isEmpty()) {
        // Starts from the query already in the path and adds to it: "/a?x=1" with y=2 becomes
        // "/a?x=1&y=2".
        QUrlQuery merged(url);
        for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded))
            merged.addQueryItem(key, value);
        url.setQuery(merged);
    }
    // Refused before the token is put on a request. The error has no status, so send() does not
    // take it for an expired token.
    if (m_baseUrl.isEmpty() || !url.isValid() || !config::isAllowedServiceUrl(url)) {
        const ApiError error(std::nullopt, QJsonValue::Undefined,
                             QStringLiteral("Refusing to send a request to %1").arg(m_baseUrl));
        qCWarning(lcApi).noquote() << "Request error:" << error.message();
        throw error;
    }

    QNetworkRequest networkRequest(url);
    networkRequest.setRawHeader("X-Timezone", QTimeZone::systemTimeZoneId());
    if (bearer)
        networkRequest.setRawHeader("Authorization", "Bearer " + bearer->toUtf8());

    QNetworkReply *reply = nullptr;
    // Multipart fields take precedence; a body set as well is ignored. Qt writes the content type
    // with its boundary itself, which is why it is set only in the other branch.
    if (!request.multipart.empty()) {
        auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const MultipartField &field : request.multipart) {
            QHttpPart part;
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(field.name);
            if (!field.fileName.isEmpty())
                disposition += QStringLiteral("; filename=\"%1\"").arg(field.fileName);
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            if (!field.contentType.isEmpty())
                part.setHeader(QNetworkRequest::ContentTypeHeader, field.contentType);
            part.setBody(field.data);
            multipart->append(part);
        }
        reply = m_network->sendCustomRequest(networkRequest, request.method, multipart);
        // The parts must live until the upload has finished. As the reply's child, they are freed
        // together with it.
        multipart->setParent(reply);
    } else {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QStringLiteral("application/json"));
        QByteArray data;
        if (request.body)
            data = serializeBody(*request.body);
        reply = m_network->sendCustomRequest(networkRequest, request.method, data);
    }

    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    // Aborting finishes the reply, which resumes the wait below. The flag tells this case from a
    // lost connection. The limit covers the whole exchange and not just a pause in it.
    connect(&limit, &QTimer::timeout, reply, [&timedOut, reply] {
        timedOut = true;
        reply->abort();
    });
    limit.start(m_timeoutMs);
    co_await reply;
    limit.stop();
    // Deletion waits for the event loop, so the reply can still be read below as long as nothing
    // is awaited in between.
    reply->deleteLater();

    if (timedOut)
        throw ApiError::timeout(m_timeoutMs);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer arrived. With one, the code and body decide, even if Qt
    // reports an error for the reply.
    if (!status.isValid())
        throw ApiError::networkError();
    const QJsonValue body = parseBody(reply->readAll());
    const int code = status.toInt();
    if (code < 200 || code > 299)
        throw ApiError::forStatus(code, body);
    co_return body;
}

} // namespace orvalo::ui
