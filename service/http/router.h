#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QTimeZone>
#include <QUrlQuery>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace orvalo::service {

enum class Method { Get, Post, Put, Patch, Delete, Head, Options };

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
    // The server's number for the connection it came on (0: none), so that writes
    // from connections that keep writing can be awaited and share one commit.
    quint64 connection = 0;
    // Turns true once the client has gone away (or the server stops) before its
    // answer: work done for it later can stop. Never null on a served request.
    std::shared_ptr<const std::atomic<bool>> abandoned;

    // The body as a JSON object; an empty body reads as an empty object.
    QJsonObject object() const;
    // The query item `key` as a whole number, `fallback` when absent; 400 outside the range.
    int queryNumber(const QString &key, int fallback, int minimum, int maximum) const;
    // The query item `key` as "true" or "false"; absent or empty is false.
    bool queryFlag(const QString &key) const;
};

class DeferredResponse;

struct Response
{
    int status = 200;
    QByteArray body;
    // Empty: JSON.
    QByteArray contentType;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Set when the answer comes later (see DeferredResponse); the rest is unused then.
    std::shared_ptr<DeferredResponse> deferred;

    static Response json(const QJsonValue &value, int status = 200);
    // Already serialised JSON text.
    static Response raw(QByteArray json, int status = 200);
    static Response noContent();
    // A page for a browser (the end of a sign-in in the system browser).
    static Response html(QByteArray page, int status = 200);
    static Response error(int status, const QJsonValue &message, const QString &code = {});
    static Response later(std::shared_ptr<DeferredResponse> deferred);
};

// An answer finished later, from any thread: a route that waits for a backend
// returns Response::later() at once and so holds no worker while it waits.
class DeferredResponse
{
public:
    // Builds the answer with `make`, mapping what it throws as the router does.
    void finish(const std::function<Response()> &make);
    // Where the answer goes once finished; set once, by whoever runs the route.
    void deliverTo(std::function<void(Response)> sink);

private:
    std::mutex m_mutex;
    std::optional<Response> m_response;
    std::function<void(Response)> m_sink;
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
    // Routes that spend much processor time on purpose (password hashing), so that
    // the server can keep them from crowding out everything else.
    void setHeavy(Method method, const QString &path) { m_heavy.insert(heavyKey(method, path)); }
    bool isHeavy(Method method, const QString &path) const
    {
        return !m_heavy.isEmpty() && m_heavy.contains(heavyKey(method, path));
    }
    void setAuthenticator(Authenticator authenticator)
    {
        m_authenticator = std::move(authenticator);
    }

    // Never throws: every failure becomes an error response.
    Response dispatch(Request &request) const;
    // Runs `make` and maps what it throws to an error response; `what` names the
    // request in the log.
    static Response guarded(const QString &what, const std::function<Response()> &make);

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
    static QString heavyKey(Method method, const QString &path)
    {
        return QString::number(int(method)) + QLatin1Char(' ') + path;
    }
    QSet<QString> m_heavy;
};

QByteArray methodName(Method method);
// The method of a request line; nothing for one we do not serve.
std::optional<Method> methodFromName(QByteArrayView name);
// The text after the status code in a status line.
QByteArray reasonPhrase(int status);

} // namespace orvalo::service
