/*
 * Finds the handler for a request, runs it, and turns what it returns or throws into a Response.
 * Routes are registered with add(); dispatch() picks the matching one with the most literal
 * segments, authenticates if the route asks for it, and calls the handler inside guarded(). The
 * Request readers report bad input by throwing, which relies on guarded() to become a JSON error
 * with the right status. An answer that is not ready yet travels as a DeferredResponse, where
 * finish() and deliverTo() may come in either order and meet under one mutex.
 */
#include "service/http/router.h"

#include "service/wire/domainerror.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QUrl>

namespace orvalo::service {

// Gives -1 when fewer than four bytes are left or they do not convert. That value lies outside
// both surrogate ranges, so a broken first escape passes isSoundText() and is left to the JSON
// reader.
static int hex4(const QByteArray &text, qsizetype at)
{
    if (at + 4 > text.size())
        return -1;
    bool ok = false;
    const int value = text.mid(at, 4).toInt(&ok, 16);
    return ok ? value : -1;
}

// Qt's reader turns a lone surrogate escape into another character and drops the
// one after it, and replaces bytes that are no UTF-8: such text is refused rather
// than stored changed.
static bool isSoundText(const QByteArray &json)
{
    if (!QUtf8StringView(json).isValidUtf8())
        return false;
    // Only enough of JSON is followed to know when the scan is inside a string; whether the rest
    // is valid is left to QJsonDocument.
    bool inString = false;
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        if (c == '"') {
            inString = !inString;
            continue;
        }
        if (!inString || c != '\\')
            continue;
        // Stepping over the escaped character keeps an escaped quote from ending the string, and
        // keeps the second of two backslashes from opening an escape of its own.
        if (++i >= json.size())
            return false;
        if (json.at(i) != 'u')
            continue;
        const int unit = hex4(json, i + 1);
        // Moves from the u to the last hex digit; the loop then steps past it.
        i += 4;
        // A low surrogate is only valid right after a high one, and those pairs are consumed whole
        // below, so one met here stands alone.
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (i + 6 >= json.size() || json.at(i + 1) != '\\' || json.at(i + 2) != 'u')
                return false;
            const int low = hex4(json, i + 3);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
            i += 6;
        }
    }
    return true;
}

// A body that is empty or only white space counts as an empty object, so handlers see missing
// fields and not a parse error. Everything else must be sound text, valid JSON and an object at
// the top level, checked in that order; each failure throws its own reply.
QJsonObject Request::object() const
{
    if (body.trimmed().isEmpty())
        return {};
    if (!isSoundText(body))
        throw wire::error(wire::Reply::BodyTextUnsound);
    // Qt's reader also drops a U+FEFF that opens a text as if it were a byte order
    // mark; written as an escape it is kept. A quote before one ends a text only in
    // bodies that are no JSON anyway.
    static constexpr char kOpenedByMark[] = "\"\xEF\xBB\xBF";
    // Works on a copy and only when the sequence occurs, so body itself stays as received.
    const QByteArray text =
        body.contains(kOpenedByMark) ? QByteArray(body).replace(kOpenedByMark, "\"\\ufeff") : body;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw wire::error(wire::Reply::BodyNotJson);
    if (!document.isObject())
        throw wire::error(wire::Reply::BodyNotObject);
    return document.object();
}

// The fallback is returned as it is, without a range check. A key that is present but empty does
// not convert and is refused; both bounds are allowed values.
int Request::queryNumber(const QString &key, int fallback, int minimum, int maximum) const
{
    if (!query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = query.queryItemValue(key).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw DomainError::invalid(QStringList{
            wire::text(wire::Reply::FieldNotWholeNumber).arg(key).arg(minimum).arg(maximum)});
    return value;
}

// A missing key and an empty value both mean false. Only the exact lower-case words are accepted,
// so "True" or "1" throws.
bool Request::queryFlag(const QString &key) const
{
    const QString value = query.queryItemValue(key);
    if (value.isEmpty() || value == QLatin1String("false"))
        return false;
    if (value == QLatin1String("true"))
        return true;
    throw DomainError::invalid(QStringList{wire::text(wire::Reply::QueryNotBoolean).arg(key)});
}

// Callers pass an array or an object: toObject() turns any other value into an empty object, which
// would be sent as {}.
Response Response::json(const QJsonValue &value, int status)
{
    Response response;
    response.status = status;
    response.body = value.isArray()
                        ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                        : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return response;
}

// The bytes are sent as given, without a check that they are JSON. The content type stays at the
// default of Response, as it does for json().
Response Response::raw(QByteArray json, int status)
{
    Response response;
    response.status = status;
    response.body = std::move(json);
    return response;
}

Response Response::html(QByteArray page, int status)
{
    Response response;
    response.status = status;
    response.body = std::move(page);
    response.contentType = QByteArrayLiteral("text/html; charset=utf-8");
    return response;
}

Response Response::noContent()
{
    Response response;
    response.status = 204;
    return response;
}

// A status without a case gets the text of 500, so a new status needs its line here.
// Response::error() also puts this text into the body it builds.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 409:
        return "Conflict";
    case 410:
        return "Gone";
    case 413:
        return "Payload Too Large";
    case 414:
        return "URI Too Long";
    case 415:
        return "Unsupported Media Type";
    case 417:
        return "Expectation Failed";
    case 422:
        return "Unprocessable Entity";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        return "Internal Server Error";
    }
}

// There is no default case, so a compiler can warn when a new kind is not mapped. Internal leaves
// the switch and shares the 500 below with values outside the enum.
static int statusOf(DomainError::Kind kind)
{
    switch (kind) {
    case DomainError::Kind::Invalid:
        return 400;
    case DomainError::Kind::Unauthenticated:
        return 401;
    case DomainError::Kind::Forbidden:
        return 403;
    case DomainError::Kind::NotFound:
        return 404;
    case DomainError::Kind::Gone:
        return 410;
    case DomainError::Kind::Conflict:
        return 409;
    case DomainError::Kind::UnsupportedMedia:
        return 415;
    case DomainError::Kind::Unprocessable:
        return 422;
    case DomainError::Kind::TooManyAttempts:
        return 429;
    case DomainError::Kind::Internal:
        break;
    case DomainError::Kind::UpstreamFailed:
        return 502;
    case DomainError::Kind::Unavailable:
        return 503;
    }
    return 500;
}

// The message is a JSON value, so it can be a single text or a list of them. The code key is left
// out when there is no code, not sent empty.
Response Response::error(int status, const QJsonValue &message, const QString &code)
{
    QJsonObject body{{QStringLiteral("statusCode"), status},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("error"), QString::fromLatin1(reasonPhrase(status))}};
    if (!code.isEmpty())
        body.insert(QStringLiteral("code"), code);
    return json(body, status);
}

// Only the handle is filled in; the real status and body come from the Response that finish()
// makes.
Response Response::later(std::shared_ptr<DeferredResponse> deferred)
{
    Response response;
    response.deferred = std::move(deferred);
    return response;
}

void DeferredResponse::finish(const std::function<Response()> &make)
{
    // Runs before the lock is taken, so slow work does not hold up deliverTo(), and through
    // guarded(), so an exception still produces an answer and the receiver is not left waiting.
    Response response = Router::guarded(QStringLiteral("a deferred answer"), make);
    std::function<void(Response)> sink;
    {
        std::lock_guard lock(m_mutex);
        // Nobody is listening yet: the answer is parked for deliverTo(). Call finish() once per
        // object, as a second call would replace the parked answer or send another one.
        if (!m_sink) {
            m_response = std::move(response);
            return;
        }
        // Copied under the lock and called after it is released, so a sink that calls back into
        // this object does not wait for a lock its own thread holds.
        sink = m_sink;
    }
    sink(std::move(response));
}

void DeferredResponse::deliverTo(std::function<void(Response)> sink)
{
    std::optional<Response> ready;
    {
        std::lock_guard lock(m_mutex);
        // Setting the sink and collecting a parked answer happen under one lock. Either finish()
        // came first and its answer is taken here, or it comes later and finds the sink, so an
        // answer is neither lost nor sent twice.
        m_sink = sink;
        ready.swap(m_response);
    }
    if (ready)
        sink(std::move(*ready));
}

// Exact and case-sensitive, with the same seven names as isKnownMethod() in the request parser; a
// method added to one list has to be added to the other.
std::optional<Method> methodFromName(QByteArrayView name)
{
    static const std::pair<QByteArrayView, Method> names[] = {
        {"GET", Method::Get},        {"POST", Method::Post},     {"PUT", Method::Put},
        {"PATCH", Method::Patch},    {"DELETE", Method::Delete}, {"HEAD", Method::Head},
        {"OPTIONS", Method::Options}};
    for (const auto &[text, method] : names) {
        if (name == text)
            return method;
    }
    return std::nullopt;
}

// The text after the switch is reached only by a value that is none of the enumerators.
QByteArray methodName(Method method)
{
    switch (method) {
    case Method::Get:
        return "GET";
    case Method::Put:
        return "PUT";
    case Method::Delete:
        return "DELETE";
    case Method::Post:
        return "POST";
    case Method::Head:
        return "HEAD";
    case Method::Options:
        return "OPTIONS";
    case Method::Patch:
        return "PATCH";
    }
    return "UNKNOWN";
}

// "/a/b/" and "/a/b" both give a and b, and "/" gives an empty list. Only one slash is dropped at
// each end, so a doubled slash inside leaves an empty segment.
static QStringList splitPath(const QString &path)
{
    QStringList segments = path.split(QLatin1Char('/'));
    // Leading slash, and a tolerated trailing one.
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    if (!segments.isEmpty() && segments.last().isEmpty())
        segments.removeLast();
    return segments;
}

void Router::add(Method method, const QString &pattern, Handler handler, Access access)
{
    Route route{method, splitPath(pattern), 0, std::move(handler), access};
    // Counts the fixed segments for the choice in dispatch(): "/notes/{id}/tags" has 2. Only the
    // opening brace marks a placeholder; its name is not used, as values are passed on by
    // position.
    for (const QString &segment : route.segments) {
        if (!segment.startsWith(QLatin1Char('{')))
            ++route.literalCount;
    }
    m_routes.append(std::move(route));
}

// A different number of segments never matches. params is written only on success, so a failed try
// leaves the caller's list alone.
bool Router::matches(const Route &route, const QStringList &segments, QStringList *params)
{
    if (route.segments.size() != segments.size())
        return false;
    QStringList values;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &expected = route.segments.at(i);
        if (expected.startsWith(QLatin1Char('{'))) {
            // Decoded after the path was split, so "a%2Fb" arrives as the single value "a/b".
            // Literal segments are compared undecoded.
            const QString value = QUrl::fromPercentEncoding(segments.at(i).toUtf8());
            // A doubled slash cannot stand in for a value: a handler never gets an empty
            // parameter.
            if (value.isEmpty())
                return false;
            values.append(value);
        } else if (expected != segments.at(i)) {
            return false;
        }
    }
    *params = values;
    return true;
}

Response Router::dispatch(Request &request) const
{
    // Raw (still encoded) segments, so that an encoded slash stays inside its segment.
    const QStringList segments = splitPath(request.path);
    const Route *best = nullptr;
    QStringList bestParams;
    QList<QByteArray> allowed;
    for (const Route &route : m_routes) {
        QStringList params;
        if (!matches(route, segments, &params))
            continue;
        // The path fits but not the method: remembered, once per method, in case a 405 has to say
        // what is allowed.
        if (route.method != request.method) {
            if (!allowed.contains(methodName(route.method)))
                allowed.append(methodName(route.method));
            continue;
        }
        // "/notes/recent" with 2 literals beats "/notes/{id}" with 1, whichever was added first.
        // At equal counts the earlier route stays, because the comparison is strict.
        if (!best || route.literalCount > best->literalCount) {
            best = &route;
            bestParams = params;
        }
    }
    if (!best) {
        // 405 means that the path exists under other methods; 404 that no route fits it at all.
        if (!allowed.isEmpty()) {
            Response response = Response::error(405, wire::text(wire::Reply::MethodNotAllowed));
            response.headers.append(qMakePair(QByteArray("Allow"), allowed.join(", ")));
            return response;
        }
        return Response::error(404, wire::text(wire::Reply::AddressNotFound));
    }
    request.params = bestParams;
    return guarded(QString::fromLatin1(methodName(request.method)) + QLatin1Char(' ') +
                       request.path,
                   [&]() -> Response {
                       // Done inside guarded(), so a refusal thrown by the authenticator becomes a
                       // response too. The handler runs only after it returned, and by then userId
                       // is set. The captures are by reference, which holds because guarded()
                       // calls this before it returns.
                       if (best->access == Access::Authenticated)
                           request.userId = m_authenticator(request.bearerToken);
                       return best->handler(request);
                   });
}

// Runs make at once and turns whatever it throws into a response, so no exception leaves make
// unanswered. The text in what goes to the log alone.
Response Router::guarded(const QString &what, const std::function<Response()> &make)
{
    try {
        return make();
    } catch (const DomainError &error) {
        const int status = statusOf(error.kind());
        Response response = Response::error(status, error.message(), error.code());
        // A 401 has to name the scheme the client should use, which HTTP asks for in this header.
        if (status == 401)
            response.headers.append(
                qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
        return response;
    } catch (const std::exception &error) {
        // The details go to the log and the client gets only a general text, since what() may
        // speak of internals.
        qCCritical(lcService) << "Unhandled failure on" << what << error.what();
        return Response::error(500, wire::text(wire::Reply::InternalError));
    } catch (...) {
        // Catches thrown values that are no std::exception, which have no text to log.
        qCCritical(lcService) << "Unhandled failure on" << what;
        return Response::error(500, wire::text(wire::Reply::InternalError));
    }
}

} // namespace orvalo::service
