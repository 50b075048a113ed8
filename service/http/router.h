#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTimeZone>
#include <QUrlQuery>
#include <functional>

namespace orvalo::service {

using Method = QHttpServerRequest::Method;

struct Request
{
    Method method = Method::Get;
    QString path;
    // Percent-decoded values of the pattern's {placeholders}, in order.
    QStringList params;
    QUrlQuery query;
    QByteArray body;
    QHostAddress peer;
    // Whose data the request may touch; empty on public routes.
    QString userId;
    // The caller's zone (X-Timezone), for any local time it sends or asks about.
    QTimeZone zone;
    QByteArray bearerToken;
    QByteArray contentType;

    // The body as a JSON object; an empty body reads as an empty object.
    QJsonObject object() const;
    // The query item `key` as a whole number, `fallback` when absent; 400 outside the range.
    int queryNumber(const QString &key, int fallback, int minimum, int maximum) const;
    // The query item `key` as "true" or "false"; absent or empty is false.
    bool queryFlag(const QString &key) const;
};

struct Response
{
    int status = 200;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static Response json(const QJsonValue &value, int status = 200);
    // Already serialised JSON text.
    static Response raw(QByteArray json, int status = 200);
    static Response noContent();
    static Response error(int status, const QJsonValue &message, const QString &code = {});
};

using Handler = std::function<Response(Request &)>;
// Turns a bearer token into the user it belongs to, or throws 401.
using Authenticator = std::function<QString(const QByteArray &token)>;

class Router
{
public:
    enum class Access { Public, Authenticated };

    void add(Method method, const QString &pattern, Handler handler,
             Access access = Access::Authenticated);
    // A larger (or smaller) body cap than the server's for one exact path.
    void setBodyLimit(const QString &path, qint64 bytes) { m_bodyLimits.insert(path, bytes); }
    qint64 bodyLimit(const QString &path, qint64 fallback) const
    {
        return m_bodyLimits.value(path, fallback);
    }
    void setAuthenticator(Authenticator authenticator)
    {
        m_authenticator = std::move(authenticator);
    }

    // Never throws: every failure becomes an error response.
    Response dispatch(Request &request) const;

private:
    struct Route
    {
        Method method;
        QStringList segments;
        int literalCount = 0;
        Handler handler;
        Access access;
    };
    static bool matches(const Route &route, const QStringList &segments, QStringList *params);

    QList<Route> m_routes;
    Authenticator m_authenticator;
    QHash<QString, qint64> m_bodyLimits;
};

QByteArray methodName(Method method);

} // namespace orvalo::service
