/*
 * Runs an HTTP server on loopback that records requests and replies from routes the test has
 * written. A test scripts answers with on(), points its client at baseUrl() and then reads
 * received(). Requests and routes pile up until clear() drops both. Answers leave through the Qt
 * event loop, so the test must keep that loop running while it waits.
 */
#pragma once

#include <QHash>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QTimer>
#include <QUrlQuery>
#include <functional>
#include <memory>

// A planning service on loopback whose every answer the test scripts: each
// request goes to the first handler registered for its method and path (the
// path without its query). Unscripted requests get 404.
class FakeService
{
public:
    struct Received
    {
        QByteArray method;
        QString path;
        QUrlQuery query;
        QByteArray body;
        QHash<QByteArray, QByteArray> headers;

        QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    };

    struct Answer
    {
        int status = 200;
        QByteArray body;
        int delayMs = 0; // answer later; -1: never answer
    };

    using Handler = std::function<Answer(const Received &)>;

    FakeService()
    {
        // No route is registered with QHttpServer itself, so requests land here and m_routes alone
        // decides the answer.
        m_server.setMissingHandler(
            [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                Received received{methodName(request.method()),
                                  request.url().path(QUrl::FullyEncoded),
                                  QUrlQuery(request.url()),
                                  request.body(),
                                  {}};
                // Lower-cased names let a test look up "content-type" however the client spelled
                // it; of a repeated header the last value stays.
                for (const auto &[key, value] : request.headers())
                    received.headers.insert(key.toLower(), value);
                // Recorded before matching, so a request that ends in the 404 still counts.
                m_received.append(received);
                Answer answer{404, "{\"message\":\"not scripted\"}"};
                for (const auto &route : m_routes) {
                    if (route.method == received.method && route.path == received.path) {
                        answer = route.handler(received);
                        break;
                    }
                }
                reply(std::move(responder), answer);
            });
        // Port 0 lets the system pick a free one, which baseUrl() then reports.
        m_port = m_server.listen(QHostAddress::LocalHost, 0);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    void on(const QByteArray &method, const QString &path, Handler handler)
    {
        // Prepended and searched from the front, so the newest script wins: a 200 followed by a
        // 409 for the same method and path answers 409.
        m_routes.prepend({method, path, std::move(handler)});
    }
    void on(const QByteArray &method, const QString &path, int status, QByteArray body)
    {
        on(method, path, [status, body](const Received &) { return Answer{status, body}; });
    }

    const QList<Received> &received() const { return m_received; }
    QList<Received> received(const QString &path) const
    {
        QList<Received> matching;
        for (const Received &r : m_received)
            if (r.path == path)
                matching.append(r);
        return matching;
    }
    void clear()
    {
        m_received.clear();
        m_routes.clear();
    }

private:
    struct Route
    {
        QByteArray method;
        QString path;
        Handler handler;
    };

    static QByteArray methodName(QHttpServerRequest::Method method)
    {
        switch (method) {
        case QHttpServerRequest::Method::Get:
            return "GET";
        case QHttpServerRequest::Method::Post:
            return "POST";
        case QHttpServerRequest::Method::Put:
            return "PUT";
        case QHttpServerRequest::Method::Patch:
            return "PATCH";
        case QHttpServerRequest::Method::Delete:
            return "DELETE";
        default:
            return "OTHER";
        }
    }

    static void reply(QHttpServerResponder &&responder, const Answer &answer)
    {
        auto write = [](QHttpServerResponder &r, const Answer &a) {
            r.write(a.body, "application/json", QHttpServerResponder::StatusCode(a.status));
        };
        if (answer.delayMs == 0) {
            write(responder, answer);
            return;
        }
        // The handler returns before the answer is due, so the responder moves into shared
        // ownership that the timer's callback keeps alive.
        auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
        if (answer.delayMs > 0)
            QTimer::singleShot(answer.delayMs, [held, answer, write] { write(*held, answer); });
        else
            s_neverAnswered.append(held);
    }

    // Static, so held requests stay open even after their service object is gone.
    inline static QList<std::shared_ptr<QHttpServerResponder>> s_neverAnswered;
    QHttpServer m_server;
    quint16 m_port = 0;
    QList<Route> m_routes;
    QList<Received> m_received;
};
