#pragma once

#include <QByteArray>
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

    // The body as a JSON object; an empty body reads as an empty object.
    QJsonObject object() const;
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
};

QByteArray methodName(Method method);

} // namespace orvalo::service
