#pragma once

#include "service/http/requestparser.h"
#include "service/http/router.h"

#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QTimer>
#include <memory>

class QSocketNotifier;

namespace orvalo::service {

class RequestSink;

// The HTTP/1.1 side of the service, on one thread of its own: it accepts
// connections, reads requests strictly (RequestParser), hands complete ones to
// the workers and writes their answers back. No request runs here, so a slow
// one never holds up the reading and writing of everyone else's.
class HttpServer : public QObject
{
public:
    struct Limits
    {
        RequestParser::Limits parser;
        // From a connection's first byte (or its opening) to the end of a head.
        int headTimeoutMs = 10000;
        // The longest pause inside a body, and in writing an answer to a client
        // that does not read it.
        int bodyIdleTimeoutMs = 10000;
        // How long a connection may wait for its next request.
        int keepAliveTimeoutMs = 60000;
        // After a refusal, how long the rest of what the client sends is read
        // and dropped so that it gets the answer before the connection closes.
        int lingerMs = 2000;
        int maxConnectionsPerAddress = 128;
        // File handles kept free of connections, for backends and logs.
        int fileHandleMargin = 32;
        // Handles the database may still open beyond what is open when listening.
        int reservedFileHandles = 0;
        // Load balancers whose X-Forwarded-For names the real client.
        QList<QHostAddress> trustedProxies;
    };

    HttpServer(const Limits &limits, RequestSink &sink, QObject *parent = nullptr);
    ~HttpServer() override;

    void setTls(const QSslCertificate &certificate, const QSslKey &key);
    // Binds and listens; the port chosen (0 on failure).
    quint16 listen(const QHostAddress &host, quint16 port, QString *error);
    // Stops accepting and closes every connection.
    void close();

    int connectionCount() const { return int(m_connections.size()); }
    int connectionCapacity() const { return m_maxConnections; }
    // The open file handles of this process.
    static int openFileHandles();

private:
    struct Connection;
    struct Gate;

    void acceptPending();
    void pauseAccepting();
    void resumeAccepting();
    bool evictIdleConnection();
    void open(int fd, const QHostAddress &peer);
    void onReadable(Connection *connection);
    void process(Connection *connection);
    void dispatch(Connection *connection, WireRequest wire);
    void finish(quint64 id, const Response &response);
    void write(Connection *connection, const Response &response);
    void refuse(Connection *connection, int status, const QString &message);
    void onWritten(Connection *connection);
    void onTimeout(Connection *connection);
    void linger(Connection *connection);
    void drop(Connection *connection);
    QHostAddress clientAddress(const Connection *connection, const WireRequest &wire) const;
    QByteArray dateHeader();

    Limits m_limits;
    RequestSink &m_sink;
    // Made only when TLS is asked for: a certificate object, even an empty
    // one, loads and starts the TLS library, which a plain server (the one
    // embedded in the app) never needs.
    struct Tls
    {
        QSslCertificate certificate;
        QSslKey key;
    };
    std::unique_ptr<Tls> m_tls;
    int m_listenFd = -1;
    QSocketNotifier *m_acceptNotifier = nullptr;
    QTimer m_acceptRetry;
    bool m_accepting = false;
    int m_maxConnections = 0;
    quint64 m_nextId = 1;
    QHash<quint64, Connection *> m_connections;
    QList<Connection *> m_dropped;
    QHash<QString, int> m_perAddress;
    std::shared_ptr<Gate> m_gate;
    qint64 m_dateSecond = -1;
    QByteArray m_date;
};

} // namespace orvalo::service
