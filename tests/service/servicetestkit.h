#pragma once

#include "service/embeddedservice.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

namespace orvalo::service::testing {

struct Reply
{
    int status = 0;
    QByteArray raw;
    QJsonValue json;
    QList<QPair<QByteArray, QByteArray>> headers;

    QJsonObject object() const { return json.toObject(); }
    QJsonArray array() const { return json.toArray(); }
    QByteArray header(const QByteArray &name) const;
    // The first text of `message`, whether it came as a text or as a list.
    QString message() const;
};

// A plain HTTP client for a service at any address.
class Client
{
public:
    void setBaseUrl(const QUrl &url) { m_baseUrl = url; }
    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {});
    Reply callRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                  const QString &token = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // Starts a request without waiting for it.
    QNetworkReply *send(const QByteArray &method, const QString &path, const QJsonValue &body,
                        const QString &token);
    static Reply read(QNetworkReply *reply);

private:
    QNetworkRequest request(const QString &path, const QString &token,
                            const QList<QPair<QByteArray, QByteArray>> &headers) const;

    QUrl m_baseUrl;
    QNetworkAccessManager m_network;
};

// A client on a bare socket, for what QNetworkAccessManager never sends: faulty
// framing, a chosen source address on loopback (127.0.0.2 and so on), several
// requests on one connection.
class RawClient
{
public:
    explicit RawClient(const QUrl &base, const QHostAddress &from = {});
    bool isConnected() const;
    void send(const QByteArray &bytes);
    // One whole answer (head and Content-Length body); status 0 when none came
    // before the connection closed or `timeoutMs` passed.
    Reply readReply(int timeoutMs = 10000);
    // True once the service has closed the connection, waiting up to `timeoutMs`.
    bool waitForClose(int timeoutMs = 10000);
    QTcpSocket &socket() { return m_socket; }

    // A request in the usual form: Host, Content-Length, JSON.
    static QByteArray request(const QByteArray &method, const QString &path,
                              const QJsonValue &body = {}, const QString &token = {},
                              const QByteArray &extraHeaders = {});

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
};

// One request from the source address `from`, on a connection of its own.
Reply callFrom(const QUrl &base, const QHostAddress &from, const QByteArray &method,
               const QString &path, const QJsonValue &body = {}, const QString &token = {});

struct Session
{
    QString userId;
    QString accessToken;
    QString refreshToken;
};

// The real service on a fresh database: a temporary SQLite file, or the
// PostgreSQL server named by ORVALO_TEST_DATABASE_URL (emptied first).
class TestService
{
public:
    TestService();
    // Another instance over the database of `databaseUrl`, as it is.
    explicit TestService(const QString &databaseUrl);
    ~TestService();

    bool start(ServiceOptions options = {});
    void stop();
    QUrl baseUrl() const { return m_service.baseUrl(); }
    QString databaseUrl() const { return m_databaseUrl; }
    static bool usesPostgres();
    // A database URL for a fresh, empty database under `dir` (or the emptied PostgreSQL one).
    static QString freshDatabaseUrl(const QTemporaryDir &dir);

    Reply call(const QByteArray &method, const QString &path, const QJsonValue &body = {},
               const QString &token = {}, const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return m_client.call(method, path, body, token, headers);
    }
    Reply callRaw(const QByteArray &method, const QString &path, const QByteArray &body,
                  const QString &token = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {})
    {
        return m_client.callRaw(method, path, body, token, headers);
    }
    Client &client() { return m_client; }

    // Registers (unless the e-mail exists) and signs in.
    Session signUp(const QString &email, const QString &password = QStringLiteral("secret123"),
                   const QString &name = QStringLiteral("Tester"));

private:
    QTemporaryDir m_dir;
    QString m_databaseUrl;
    EmbeddedService m_service;
    Client m_client;
};

Session signUp(Client &client, const QString &email,
               const QString &password = QStringLiteral("secret123"),
               const QString &name = QStringLiteral("Tester"));

} // namespace orvalo::service::testing
