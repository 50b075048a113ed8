/*
 * Accepts TCP or TLS connections, reads HTTP requests from them and writes back the answers that
 * workers produce. Each connection is a small state machine: socket signals and one timer drive it
 * through its phases, and its parser decides when a request is complete. A complete request goes
 * to the sink with only the connection's id, and the answer comes back through the gate and the
 * event loop, to be matched by that id. All connection state belongs to the server's thread; the
 * gate and the abandoned flag are what other threads touch. Every connection ends in drop(), which
 * also lets accepting start again.
 */
#include "service/http/httpserver.h"

#include "service/http/workerpool.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"
#include "service/wire/wording.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QSslSocket>
#include <QTcpSocket>
#include <QUrlQuery>
#include <arpa/inet.h>
#include <cerrno>
#include <mutex>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace orvalo::service {

// Lets answers coming from worker threads find the server, or find it gone.
struct HttpServer::Gate
{
    // Held while an answer is posted and while the server is cleared, so the server cannot go away
    // between the check and the post.
    std::mutex mutex;
    HttpServer *server = nullptr;
};

// All state of one client. It is owned by m_connections until drop() moves it to m_dropped, where
// it is deleted a little later; the socket is a child of the server and is deleted separately.
struct HttpServer::Connection
{
    Connection(const RequestParser::Limits &limits, RequestParser::BodyLimit bodyLimit)
        : parser(limits, std::move(bodyLimit))
    {}

    // The usual round is Waiting, Reading, Working, Writing and back to Waiting. A request that
    // arrives whole skips Reading, and an answer that closes the connection leads to Lingering.
    enum class Phase {
        Waiting,   // for the first byte of a request
        Reading,   // a request's head or body
        Working,   // a worker has the request
        Writing,   // the answer is going out
        Lingering, // after a refusal: dropping input until the client closes
    };

    // Taken from a counter and not reused, so an answer for a connection that is gone cannot reach
    // a later one.
    quint64 id = 0;
    QTcpSocket *socket = nullptr;
    // The same object as socket when TLS is on, otherwise null; it gives access to the encrypted
    // side.
    QSslSocket *tls = nullptr;
    QHostAddress peer;
    QString addressKey;
    // Whether this connection was added to m_perAddress, and so must be taken off again in drop().
    // Trusted proxies are not counted.
    bool counted = false;
    RequestParser parser;
    // Bytes handed to the parser. Anything still here after an answer is treated as the start of
    // the next request.
    QByteArray input;
    Phase phase = Phase::Waiting;
    // True until the first request is dispatched. Until then the head timer started in open()
    // keeps running, so sending a first byte does not buy a new connection more time.
    bool fresh = true;
    bool closeAfterWrite = false;
    bool headOnly = false;
    bool http10 = false;
    QTimer timer;
    // When the connection last became idle, in milliseconds; evictIdleConnection() drops the
    // smallest first.
    qint64 waitingSince = 0;
    // For the request log line.
    QByteArray method;
    QByteArray path;
    QElapsedTimer started;
    // Of the request a worker has: set when the connection goes before its answer.
    std::shared_ptr<std::atomic<bool>> abandoned;
};

namespace {

const QString kTimedOut = wire::text(wire::Reply::RequestTimedOut);

qint64 nowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// A dual-stack socket reports IPv4 clients as v4-mapped IPv6 addresses. Turning them back into
// plain IPv4 lets them match the configured proxies and share one per-address count.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}

} // namespace

// Counts the entries of this process's descriptor directory. Sockets and pipes show up there as
// links without a real target, which QDir lists only with the System filter. If the directory
// cannot be read the count is 0, not -1.
int HttpServer::openFileHandles()
{
    // One entry is the listing's own handle.
    return std::max(0, int(QDir(QStringLiteral("/proc/self/fd"))
                               .entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)
                               .size()) -
                           1);
}

HttpServer::HttpServer(const Limits &limits, RequestSink &sink, QObject *parent)
    : QObject(parent), m_limits(limits), m_sink(sink), m_gate(std::make_shared<Gate>())
{
    m_gate->server = this;
    m_acceptRetry.setSingleShot(true);
    connect(&m_acceptRetry, &QTimer::timeout, this, &HttpServer::resumeAccepting);
}

// The gate is cleared first: taking the lock waits out a worker that is just posting an answer,
// and later ones find null. close() then moves the open connections to m_dropped, which is emptied
// here because the queued cleanup no longer runs once the object is gone.
HttpServer::~HttpServer()
{
    {
        std::lock_guard lock(m_gate->mutex);
        m_gate->server = nullptr;
    }
    close();
    qDeleteAll(m_dropped);
}

// A null certificate turns TLS off. The choice is read in open(), so it applies to connections
// accepted afterwards and leaves existing ones as they are.
void HttpServer::setTls(const QSslCertificate &certificate, const QSslKey &key)
{
    if (certificate.isNull())
        m_tls.reset();
    else
        m_tls.reset(new Tls{certificate, key});
}

quint16 HttpServer::listen(const QHostAddress &host, quint16 port, QString *error)
{
    // Builds the message before closing the descriptor, since close() may overwrite errno.
    // Resetting m_listenFd to -1 keeps close() from closing the same number a second time.
    auto failed = [&](const QString &what) -> quint16 {
        if (error)
            *error = what + QStringLiteral(": ") + QString::fromLocal8Bit(strerror(errno));
        if (m_listenFd >= 0)
            ::close(m_listenFd);
        m_listenFd = -1;
        return 0;
    };
    // Any means both families: one IPv6 socket with IPV6_V6ONLY off takes IPv4 clients too. A
    // specific address gets a socket of its own family.
    const bool anyAddress = host == QHostAddress::Any;
    const bool v6 = anyAddress || host.protocol() == QAbstractSocket::IPv6Protocol;
    m_listenFd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0)
        return failed(QStringLiteral("cannot create a socket"));
    const int yes = 1;
    const int no = 0;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_storage address = {};
    socklen_t length = 0;
    if (v6) {
        if (anyAddress)
            ::setsockopt(m_listenFd, IPPROTO_IPV6, IPV6_V6ONLY, &no, sizeof no);
        auto *in6 = reinterpret_cast<sockaddr_in6 *>(&address);
        in6->sin6_family = AF_INET6;
        in6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes =
            anyAddress ? QHostAddress(QHostAddress::AnyIPv6).toIPv6Address() : host.toIPv6Address();
        memcpy(&in6->sin6_addr, &bytes, sizeof bytes);
        length = sizeof(sockaddr_in6);
    } else {
        auto *in4 = reinterpret_cast<sockaddr_in *>(&address);
        in4->sin_family = AF_INET;
        in4->sin_port = htons(port);
        in4->sin_addr.s_addr = htonl(host.toIPv4Address());
        length = sizeof(sockaddr_in);
    }
    if (::bind(m_listenFd, reinterpret_cast<sockaddr *>(&address), length) != 0)
        return failed(QStringLiteral("cannot bind"));
    if (::listen(m_listenFd, SOMAXCONN) != 0)
        return failed(QStringLiteral("cannot listen"));
    // getsockname() reads the buffer size from length and overwrites it. The call is needed
    // because with port 0 the kernel picks the port.
    length = sizeof address;
    if (::getsockname(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        return failed(QStringLiteral("cannot read the bound address"));
    const quint16 bound = ntohs(v6 ? reinterpret_cast<sockaddr_in6 *>(&address)->sin6_port
                                   : reinterpret_cast<sockaddr_in *>(&address)->sin_port);

    // Connections may use what is left of the open-file limit after what is open now
    // (database files, sockets to the database), what the database may still open,
    // and a margin for what opens later.
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // An unlimited setting is counted as 1048576 handles, so that the subtraction below works on
    // an ordinary number.
    const qint64 soft = limit.rlim_cur == RLIM_INFINITY ? qint64(1) << 20 : qint64(limit.rlim_cur);
    const int held = openFileHandles();
    // With a limit of 1024, 60 files open, 200 reserved and a margin of 32, room is 732
    // connections. With a limit of 256 it is -36, and the message asks for 256 + 36 + 16 = 308,
    // which leaves room for 16.
    const qint64 room = soft - held - m_limits.reservedFileHandles - m_limits.fileHandleMargin;
    if (room < 1)
        qCCritical(lcService).noquote()
            << QStringLiteral("the open-file limit of %1 is too low to serve anyone: the service "
                              "holds %2 files and keeps %3 for its database and %4 in reserve; "
                              "raise it to at least %5 (ulimit -n, or LimitNOFILE= in systemd)")
                   .arg(soft)
                   .arg(held)
                   .arg(m_limits.reservedFileHandles)
                   .arg(m_limits.fileHandleMargin)
                   .arg(soft - room + 16);
    // At least 1 even when room is negative, so the service still answers one client at a time
    // after logging the problem.
    m_maxConnections = int(std::clamp<qint64>(room, 1, 1 << 20));

    m_acceptNotifier = new QSocketNotifier(m_listenFd, QSocketNotifier::Read, this);
    connect(m_acceptNotifier, &QSocketNotifier::activated, this, &HttpServer::acceptPending);
    m_accepting = true;
    return bound;
}

// Can be called more than once: each handle is reset after it is released. The notifier goes
// before the descriptor it watches is closed.
void HttpServer::close()
{
    m_acceptRetry.stop();
    delete m_acceptNotifier;
    m_acceptNotifier = nullptr;
    if (m_listenFd >= 0)
        ::close(m_listenFd);
    m_listenFd = -1;
    m_accepting = false;
    // A copy of the values, because drop() removes entries from m_connections during the loop.
    const QList<Connection *> open = m_connections.values();
    for (Connection *connection : open)
        drop(connection);
}

// Disabling the notifier stops the wake-ups that waiting clients would otherwise cause without
// pause. The listening socket stays open, so they queue in the kernel until drop() or the retry
// timer resumes accepting.
void HttpServer::pauseAccepting()
{
    if (m_acceptNotifier)
        m_acceptNotifier->setEnabled(false);
    m_accepting = false;
}

// Does nothing when already accepting or when not listening, so drop() can call it every time,
// even from inside acceptPending() or close().
void HttpServer::resumeAccepting()
{
    if (m_accepting || !m_acceptNotifier)
        return;
    m_accepting = true;
    m_acceptNotifier->setEnabled(true);
}

// At capacity, a connection that waits for a request makes room for one that
// may bring a request now: idle connections cannot shut everyone else out.
bool HttpServer::evictIdleConnection()
{
    Connection *oldest = nullptr;
    for (Connection *connection : std::as_const(m_connections)) {
        // Phase alone is not enough: a connection may still be Waiting while the parser or the
        // input buffer holds the first bytes of a request.
        if (connection->phase == Connection::Phase::Waiting && connection->input.isEmpty() &&
            connection->parser.state() == RequestParser::State::Idle &&
            (!oldest || connection->waitingSince < oldest->waitingSince))
            oldest = connection;
    }
    if (!oldest)
        return false;
    drop(oldest);
    return true;
}

// Takes clients until the kernel has no more, since one activation may stand for several. At the
// limit, each further client costs one idle connection.
void HttpServer::acceptPending()
{
    while (m_listenFd >= 0) {
        if (m_connections.size() >= m_maxConnections && !evictIdleConnection()) {
            // Every handle is busy with a request: the next clients wait in the
            // kernel's queue until one is done, rather than being taken and dropped.
            pauseAccepting();
            return;
        }
        sockaddr_storage address = {};
        socklen_t length = sizeof address;
        const int fd = ::accept4(m_listenFd, reinterpret_cast<sockaddr *>(&address), &length,
                                 SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An interrupted call or a client that gave up while queued says nothing about the
            // next one, so the loop goes on. The normal end of the loop is EAGAIN, which falls
            // through to the return below.
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // Out of handles for another reason than connections: look again later
                // instead of being woken for the same waiting client over and over.
                qCWarning(lcService) << "cannot accept a connection:" << strerror(errno);
                pauseAccepting();
                m_acceptRetry.start(250);
            }
            return;
        }
        open(fd, plainAddress(QHostAddress(reinterpret_cast<sockaddr *>(&address))));
    }
}

// Owns fd until setSocketDescriptor() succeeds; every earlier exit has to close it. From then on
// the socket closes it.
void HttpServer::open(int fd, const QHostAddress &peer)
{
    const QString key = peer.toString();
    const bool proxy = m_limits.trustedProxies.contains(peer);
    // With a limit of 128, the 129th simultaneous connection from one address is turned away.
    // Proxies are exempt because many clients share their address.
    if (!proxy && m_perAddress.value(key) >= m_limits.maxConnectionsPerAddress) {
        // The refusal is one non-blocking send of a ready-made answer, without creating a
        // connection for it. Under TLS the client could not read plain text before the handshake,
        // so the descriptor is just closed.
        if (!m_tls) {
            static const QByteArray body =
                Response::error(429, wire::text(wire::Reply::TooManyConnections)).body;
            static const QByteArray busy =
                "HTTP/1.1 429 Too Many Requests\r\nContent-Type: application/json; "
                "charset=utf-8\r\nContent-Length: " +
                QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
            [[maybe_unused]] const auto sent =
                ::send(fd, busy.constData(), busy.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        }
        ::close(fd);
        return;
    }

    // The parser asks this callback for the body limit by method and path. The query is cut off
    // here as in dispatch(), so both give the sink the same path.
    auto *connection =
        new Connection(m_limits.parser, [this](const QByteArray &method, const QByteArray &target) {
            const qsizetype query = target.indexOf('?');
            const auto known = methodFromName(method);
            return m_sink.bodyLimit(known.value_or(Method::Get),
                                    QString::fromLatin1(query < 0 ? target : target.left(query)));
        });
    connection->id = m_nextId++;
    if (m_tls) {
        connection->tls = new QSslSocket(this);
        connection->socket = connection->tls;
    } else {
        connection->socket = new QTcpSocket(this);
    }
    QTcpSocket *socket = connection->socket;
    if (!socket->setSocketDescriptor(fd)) {
        ::close(fd);
        delete socket;
        delete connection;
        return;
    }
    connection->peer = peer;
    connection->addressKey = key;
    connection->counted = !proxy;
    if (connection->counted)
        ++m_perAddress[key];
    connection->waitingSince = nowMs();
    // Answers go out whole and at once; Nagle would hold their tails back.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    // Past this much unread input the socket stops reading: a client that sends
    // while its request is being handled is slowed by TCP, not buffered without end.
    socket->setReadBufferSize(256 * 1024);
    // The handlers capture the raw connection pointer. They are connected with the server as
    // receiver so that drop() can cut them all with disconnect(this) before the connection is
    // deleted.
    connect(socket, &QIODevice::readyRead, this, [this, connection] { onReadable(connection); });
    connect(socket, &QIODevice::bytesWritten, this, [this, connection] { onWritten(connection); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, connection] { drop(connection); });
    connect(socket, &QAbstractSocket::errorOccurred, this,
            [this, connection] { drop(connection); });
    connection->timer.setSingleShot(true);
    connect(&connection->timer, &QTimer::timeout, this,
            [this, connection] { onTimeout(connection); });
    // Runs from the opening, so a client that connects and sends nothing, or stalls in the TLS
    // handshake, is dropped as well.
    connection->timer.start(m_limits.headTimeoutMs);
    m_connections.insert(connection->id, connection);
    if (connection->tls) {
        QSslSocket *tls = connection->tls;
        // For TLS, bytesWritten covers the plain data only. onWritten() needs to hear of the
        // encrypted bytes too, as it waits for both buffers to empty.
        connect(tls, &QSslSocket::encryptedBytesWritten, this,
                [this, connection] { onWritten(connection); });
        connect(tls, &QSslSocket::sslErrors, this, [this, connection] { drop(connection); });
        tls->setLocalCertificate(m_tls->certificate);
        tls->setPrivateKey(m_tls->key);
        tls->setPeerVerifyMode(QSslSocket::VerifyNone);
        tls->startServerEncryption();
    }
}

void HttpServer::onReadable(Connection *connection)
{
    switch (connection->phase) {
    case Connection::Phase::Lingering:
        connection->socket->readAll();
        return;
    case Connection::Phase::Working:
    // The bytes stay in the socket's buffer, up to its read limit. No new readyRead announces them
    // later, so onWritten() fetches them itself.
    case Connection::Phase::Writing:
        // Read after the answer: one request at a time per connection.
        return;
    case Connection::Phase::Waiting:
    case Connection::Phase::Reading:
        connection->input += connection->socket->readAll();
        process(connection);
        return;
    }
}

// Called whenever input may have grown, from onReadable() and from onWritten(). One call handles
// at most one request: dispatching leaves the phase at Working, and what follows waits for the
// answer.
void HttpServer::process(Connection *connection)
{
    switch (connection->parser.feed(connection->input)) {
    case RequestParser::State::Idle:
        return;
    case RequestParser::State::Head:
        if (connection->phase == Connection::Phase::Waiting) {
            connection->phase = Connection::Phase::Reading;
            // A new connection's clock runs from its opening.
            if (!connection->fresh)
                connection->timer.start(m_limits.headTimeoutMs);
        }
        return;
    case RequestParser::State::Body:
        connection->phase = Connection::Phase::Reading;
        // Restarted with each piece that arrives, so it limits the pause between pieces, not the
        // time for the whole body.
        connection->timer.start(m_limits.bodyIdleTimeoutMs);
        if (connection->parser.awaitsContinue()) {
            connection->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
            connection->parser.continueSent();
        }
        return;
    case RequestParser::State::Complete:
        dispatch(connection, connection->parser.take());
        return;
    case RequestParser::State::Failed:
        refuse(connection, connection->parser.errorStatus(), connection->parser.errorMessage());
        return;
    }
}

// Header entries count only when the direct peer is a trusted proxy. With trusted proxies P1 and
// P2, peer P2 and the header "X, C, P1", the walk from the right skips P1 and returns C; X is not
// looked at. A missing header, an entry that is no address or a list of proxies only gives the
// peer itself.
QHostAddress HttpServer::clientAddress(const Connection *connection, const WireRequest &wire) const
{
    if (!m_limits.trustedProxies.contains(connection->peer))
        return connection->peer;
    // The nearest address that is not one of our own proxies; what lies further
    // left was written by the client and proves nothing.
    const QList<QByteArray> hops = wire.header("x-forwarded-for").split(',');
    for (qsizetype i = hops.size() - 1; i >= 0; --i) {
        QHostAddress hop;
        if (!hop.setAddress(QString::fromLatin1(hops.at(i).trimmed())))
            break;
        hop = plainAddress(hop);
        if (!m_limits.trustedProxies.contains(hop))
            return hop;
    }
    return connection->peer;
}

// Stops the timer, so the time a worker takes does not count against the client. The flags set
// here describe this request and are read when its answer is written.
void HttpServer::dispatch(Connection *connection, WireRequest wire)
{
    connection->phase = Connection::Phase::Working;
    connection->timer.stop();
    connection->fresh = false;
    connection->closeAfterWrite = !wire.keepAlive;
    connection->http10 = wire.minorVersion == 0;
    connection->headOnly = wire.method == "HEAD";
    connection->started.start();

    Request request;
    request.method = methodFromName(wire.method).value_or(Method::Get);
    const qsizetype query = wire.target.indexOf('?');
    const QByteArray path = query < 0 ? wire.target : wire.target.left(query);
    request.path = QString::fromLatin1(path);
    if (query >= 0)
        request.query = QUrlQuery(QString::fromUtf8(wire.target.mid(query + 1)));
    request.peer = clientAddress(connection, wire);
    request.contentType = wire.header("content-type");
    request.zone = wire::zoneFromHeader(wire.header("x-timezone"));
    const QByteArray authorization = wire.header("authorization").trimmed();
    // The scheme may be in any case. "bearer abc" has 10 characters: the first 7 match and "abc"
    // is the token.
    if (authorization.size() > 7 &&
        authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        request.bearerToken = authorization.mid(7).trimmed();
    request.body = std::move(wire.body);
    request.connection = connection->id;
    // A new flag for each request, shared with the worker, so it stays valid after the connection
    // is deleted.
    connection->abandoned = std::make_shared<std::atomic<bool>>(false);
    request.abandoned = connection->abandoned;
    connection->method = wire.method;
    connection->path = path;

    const quint64 id = connection->id;
    // The callback may run on a worker thread, so it touches nothing but the gate and posts the
    // rest to the server's thread. It carries the id and not the pointer, because the connection
    // may be gone by then.
    m_sink.submit(std::move(request), [gate = m_gate, id](Response response) {
        std::lock_guard lock(gate->mutex);
        if (!gate->server)
            return;
        QMetaObject::invokeMethod(
            gate->server,
            [server = gate->server, id, response = std::move(response)] {
                server->finish(id, response);
            },
            Qt::QueuedConnection);
    });
}

void HttpServer::finish(quint64 id, const Response &response)
{
    // Null when the client left in the meantime; the answer is then discarded.
    Connection *connection = m_connections.value(id);
    if (!connection || connection->phase != Connection::Phase::Working)
        return;
    // Method, path and status only: bodies and headers may carry passwords and tokens.
    qCDebug(lcService).noquote() << connection->method << connection->path << response.status
                                 << connection->started.elapsed() << "ms";
    // The request is done, so a later drop() must not mark it as abandoned.
    connection->abandoned.reset();
    write(connection, response);
}

// Formats the date at most once a second and returns the kept text for the other answers in that
// second.
QByteArray HttpServer::dateHeader()
{
    const qint64 now = nowMs();
    if (now / 1000 != m_dateSecond) {
        m_dateSecond = now / 1000;
        m_date = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC)
                     .toString(QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"))
                     .toLatin1();
    }
    return m_date;
}

// Sends an answer and moves to Writing. The phase must be set before anything is sent, because
// onWritten() ignores calls in any other phase.
void HttpServer::write(Connection *connection, const Response &response)
{
    QByteArray head;
    head.reserve(320);
    head += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
            reasonPhrase(response.status) + "\r\n";
    if (!response.body.isEmpty())
        head +=
            "Content-Type: " +
            (response.contentType.isEmpty() ? QByteArrayLiteral("application/json; charset=utf-8")
                                            : response.contentType) +
            "\r\n";
    // HTTP forbids Content-Length on a 204. For HEAD the length is that of the full body, although
    // the body itself is left out below.
    if (response.status != 204)
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\nDate: " + dateHeader() + "\r\n";
    for (const auto &[name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // HTTP/1.1 connections stay open by default, so only closing has to be announced. An HTTP/1.0
    // client assumes the opposite and must be told when the connection is kept.
    if (connection->closeAfterWrite)
        head += "Connection: close\r\n";
    else if (connection->http10)
        head += "Connection: keep-alive\r\n";
    head += "\r\n";
    connection->phase = Connection::Phase::Writing;
    connection->timer.start(m_limits.bodyIdleTimeoutMs);
    const QByteArray body = connection->headOnly ? QByteArray() : response.body;
    qsizetype sent = 0;
    // The direct route is barred for TLS, where the data must be encrypted first, and while the
    // socket still holds unsent bytes such as a 100 Continue, which the answer would overtake.
    if (!connection->tls && connection->socket->bytesToWrite() == 0) {
        // Straight into the kernel in one call: a long list is not copied into the
        // socket's own buffer first. What the kernel does not take now goes there.
        iovec parts[2] = {{head.data(), size_t(head.size())},
                          {const_cast<char *>(body.constData()), size_t(body.size())}};
        msghdr message = {};
        message.msg_iov = parts;
        message.msg_iovlen = body.isEmpty() ? 1 : 2;
        const ssize_t written = ::sendmsg(int(connection->socket->socketDescriptor()), &message,
                                          MSG_NOSIGNAL | MSG_DONTWAIT);
        // An error counts as nothing sent: the whole answer then goes through the socket, which
        // deals with the error in its own way.
        sent = written > 0 ? written : 0;
    }
    // With a head of 200 bytes and a body of 1000, 150 bytes sent leave 50 of the head and the
    // whole body; 700 sent leave the body from byte 500.
    if (sent < head.size()) {
        connection->socket->write(head.mid(sent));
        connection->socket->write(body);
    } else if (sent < head.size() + body.size()) {
        connection->socket->write(body.mid(sent - head.size()));
    } else {
        // The socket's buffer was not used, so no bytesWritten signal will come; the next step is
        // called directly.
        onWritten(connection);
    }
}

// After a failed request there is no telling where the next one starts, so the input is discarded
// and the connection closes. headOnly may still be set from an earlier HEAD on this connection and
// would suppress the message.
void HttpServer::refuse(Connection *connection, int status, const QString &message)
{
    qCDebug(lcService) << "refused a request with" << status;
    connection->input.clear();
    connection->closeAfterWrite = true;
    connection->headOnly = false;
    write(connection, Response::error(status, message));
}

void HttpServer::onWritten(Connection *connection)
{
    if (connection->phase != Connection::Phase::Writing)
        return;
    QTcpSocket *socket = connection->socket;
    // Some of the answer is still on its way. Every bit of progress restarts the timer, so a slow
    // reader is kept and one that stops reading is dropped.
    if (socket->bytesToWrite() > 0 ||
        (connection->tls && connection->tls->encryptedBytesToWrite() > 0)) {
        connection->timer.start(m_limits.bodyIdleTimeoutMs);
        return;
    }
    if (connection->closeAfterWrite) {
        linger(connection);
        return;
    }
    connection->phase = Connection::Phase::Waiting;
    connection->waitingSince = nowMs();
    connection->timer.start(m_limits.keepAliveTimeoutMs);
    // The next request may be here already.
    if (socket->bytesAvailable() > 0)
        connection->input += socket->readAll();
    // Without this, a request that came in together with the previous one would lie here until the
    // client sent more.
    if (!connection->input.isEmpty())
        process(connection);
}

// Used after every answer that closes the connection. The client's own close leads to drop()
// through the disconnected signal; if it does not come, the timer does the same after lingerMs.
void HttpServer::linger(Connection *connection)
{
    connection->phase = Connection::Phase::Lingering;
    connection->timer.start(m_limits.lingerMs);
    if (connection->tls) {
        connection->tls->disconnectFromHost();
        return;
    }
    // Closing at once with unread input would reset the connection and could
    // destroy the answer before the client reads it: close our side, drain theirs.
    ::shutdown(int(connection->socket->socketDescriptor()), SHUT_WR);
    connection->socket->readAll();
}

// Only a half-read request gets a 408. An idle, writing or lingering connection is dropped without
// a word; in Working the timer is stopped.
void HttpServer::onTimeout(Connection *connection)
{
    if (connection->phase == Connection::Phase::Reading)
        refuse(connection, 408, kTimedOut);
    else
        drop(connection);
}

void HttpServer::drop(Connection *connection)
{
    // Several signals can report the same end. Only the first call finds the id, so the count is
    // lowered and the connection queued for deletion just once.
    if (!m_connections.remove(connection->id))
        return;
    // Tells the worker that nobody waits for the answer any more.
    if (connection->abandoned)
        connection->abandoned->store(true);
    if (connection->counted) {
        // Erased at zero, so the table holds only addresses with open connections and does not
        // grow with every client ever seen.
        auto count = m_perAddress.find(connection->addressKey);
        if (count != m_perAddress.end() && --*count <= 0)
            m_perAddress.erase(count);
    }
    connection->timer.stop();
    connection->timer.disconnect(this);
    // Must come before abort(), which would otherwise signal the disconnect back into this class.
    connection->socket->disconnect(this);
    connection->socket->abort();
    connection->socket->deleteLater();
    // Freed once the signal that brought us here has returned.
    if (m_dropped.isEmpty()) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                qDeleteAll(m_dropped);
                m_dropped.clear();
            },
            Qt::QueuedConnection);
    }
    // The first connection in an empty list posts the cleanup; others dropped before it runs are
    // deleted along with it.
    m_dropped.append(connection);
    resumeAccepting();
}

} // namespace orvalo::service
