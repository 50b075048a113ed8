#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QUrlQuery>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <vector>

class QNetworkAccessManager;

namespace orvalo::ui {

class ApiError;
class AuthStorage;
class EventService;

struct MultipartField
{
    QString name;
    QString fileName;
    QString contentType;
    QByteArray data;
};

struct ApiRequest
{
    QByteArray method = "GET";
    QString path;
    QUrlQuery query;
    std::optional<QJsonValue> body;
    std::vector<MultipartField> multipart; // non-empty: sent as multipart form data
};

// The window's one client of the planning service. It attaches the access
// token, and hides an expired token from its callers: on a 401 it has the
// shell renew the token once, holds back every request that fails
// meanwhile, and sends them all again with the new token.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 30000;

    struct Window
    {
        AuthStorage *authStorage = nullptr;
        EventService *events = nullptr;
        // The window's current route, and how to load a route afresh.
        std::function<QString()> currentRoute;
        std::function<void(const QString &route)> loadRoute;
    };

    ApiClient(QString baseUrl, Window window, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }
    std::optional<QString> accessToken() const { return m_token; }
    void setAccessToken(std::optional<QString> token);
    // Tests shorten the limit; the product uses kTimeoutMs.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // The parsed answer; throws ApiError (or the renewal's failure).
    QCoro::Task<QJsonValue> request(ApiRequest request);
    QCoro::Task<QJsonValue> get(QString path, QUrlQuery query = {});
    QCoro::Task<QJsonValue> post(QString path, std::optional<QJsonValue> body = std::nullopt);
    QCoro::Task<QJsonValue> put(QString path, QJsonValue body);
    QCoro::Task<QJsonValue> patch(QString path, QJsonValue body);
    QCoro::Task<QJsonValue> del(QString path);

    // Whether a request to `path` with `method` goes out without a token.
    static bool sendsWithoutToken(const QByteArray &method, const QString &path);

signals:
    // End of a renewal: the new token, or empty when the waiting requests
    // must fail.
    void renewalReleased(const QString &token);

private:
    QCoro::Task<QJsonValue> send(ApiRequest request, std::optional<QString> bearer, bool retried);
    QCoro::Task<QJsonValue> attempt(const ApiRequest &request,
                                    const std::optional<QString> &bearer);
    QCoro::Task<QJsonValue> renewAndReplay(ApiRequest request, ApiError firstFailure);

    QString m_baseUrl;
    Window m_window;
    QNetworkAccessManager *m_network;
    std::optional<QString> m_token;
    bool m_renewing = false;
    int m_timeoutMs = kTimeoutMs;
};

} // namespace orvalo::ui
