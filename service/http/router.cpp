#include "service/http/router.h"

#include "service/wire/domainerror.h"
#include "service/wire/logging.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QUrl>

namespace orvalo::service {

QJsonObject Request::object() const
{
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw DomainError::invalid(QStringLiteral("O corpo da requisição não é um JSON válido."));
    if (!document.isObject())
        throw DomainError::invalid(
            QStringLiteral("O corpo da requisição deve ser um objeto JSON."));
    return document.object();
}

int Request::queryNumber(const QString &key, int fallback, int minimum, int maximum) const
{
    if (!query.hasQueryItem(key))
        return fallback;
    bool ok = false;
    const int value = query.queryItemValue(key).toInt(&ok);
    if (!ok || value < minimum || value > maximum)
        throw DomainError::invalid(
            QStringList{QStringLiteral("%1 deve ser um número inteiro entre %2 e %3")
                            .arg(key)
                            .arg(minimum)
                            .arg(maximum)});
    return value;
}

bool Request::queryFlag(const QString &key) const
{
    const QString value = query.queryItemValue(key);
    if (value.isEmpty() || value == QLatin1String("false"))
        return false;
    if (value == QLatin1String("true"))
        return true;
    throw DomainError::invalid(QStringList{QStringLiteral("%1 deve ser true ou false").arg(key)});
}

Response Response::json(const QJsonValue &value, int status)
{
    Response response;
    response.status = status;
    response.body = value.isArray()
                        ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                        : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    return response;
}

Response Response::raw(QByteArray json, int status)
{
    Response response;
    response.status = status;
    response.body = std::move(json);
    return response;
}

Response Response::noContent()
{
    Response response;
    response.status = 204;
    return response;
}

static QString reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return QStringLiteral("Bad Request");
    case 401:
        return QStringLiteral("Unauthorized");
    case 403:
        return QStringLiteral("Forbidden");
    case 404:
        return QStringLiteral("Not Found");
    case 405:
        return QStringLiteral("Method Not Allowed");
    case 409:
        return QStringLiteral("Conflict");
    case 413:
        return QStringLiteral("Payload Too Large");
    case 415:
        return QStringLiteral("Unsupported Media Type");
    case 422:
        return QStringLiteral("Unprocessable Entity");
    case 429:
        return QStringLiteral("Too Many Requests");
    case 502:
        return QStringLiteral("Bad Gateway");
    case 503:
        return QStringLiteral("Service Unavailable");
    default:
        return QStringLiteral("Internal Server Error");
    }
}

static int statusOf(DomainError::Kind kind)
{
    switch (kind) {
    case DomainError::Kind::Invalid:
        return 400;
    case DomainError::Kind::Unauthenticated:
        return 401;
    case DomainError::Kind::NotFound:
        return 404;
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

Response Response::error(int status, const QJsonValue &message, const QString &code)
{
    QJsonObject body{{QStringLiteral("statusCode"), status},
                     {QStringLiteral("message"), message},
                     {QStringLiteral("error"), reasonPhrase(status)}};
    if (!code.isEmpty())
        body.insert(QStringLiteral("code"), code);
    return json(body, status);
}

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
    default:
        return "UNKNOWN";
    }
}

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
    for (const QString &segment : route.segments) {
        if (!segment.startsWith(QLatin1Char('{')))
            ++route.literalCount;
    }
    m_routes.append(std::move(route));
}

bool Router::matches(const Route &route, const QStringList &segments, QStringList *params)
{
    if (route.segments.size() != segments.size())
        return false;
    QStringList values;
    for (qsizetype i = 0; i < segments.size(); ++i) {
        const QString &expected = route.segments.at(i);
        if (expected.startsWith(QLatin1Char('{'))) {
            const QString value = QUrl::fromPercentEncoding(segments.at(i).toUtf8());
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
        if (route.method != request.method) {
            if (!allowed.contains(methodName(route.method)))
                allowed.append(methodName(route.method));
            continue;
        }
        if (!best || route.literalCount > best->literalCount) {
            best = &route;
            bestParams = params;
        }
    }
    if (!best) {
        if (!allowed.isEmpty()) {
            Response response =
                Response::error(405, QStringLiteral("Método não permitido para este endereço."));
            response.headers.append(qMakePair(QByteArray("Allow"), allowed.join(", ")));
            return response;
        }
        return Response::error(404, QStringLiteral("Endereço não encontrado."));
    }
    request.params = bestParams;
    try {
        if (best->access == Access::Authenticated)
            request.userId = m_authenticator(request.bearerToken);
        return best->handler(request);
    } catch (const DomainError &error) {
        const int status = statusOf(error.kind());
        Response response = Response::error(status, error.message(), error.code());
        if (status == 401)
            response.headers.append(
                qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
        return response;
    } catch (const std::exception &error) {
        qCCritical(lcService) << "Unhandled failure on" << methodName(request.method).constData()
                              << request.path << error.what();
        return Response::error(500, QStringLiteral("Erro interno do servidor."));
    } catch (...) {
        qCCritical(lcService) << "Unhandled failure on" << methodName(request.method).constData()
                              << request.path;
        return Response::error(500, QStringLiteral("Erro interno do servidor."));
    }
}

} // namespace orvalo::service
