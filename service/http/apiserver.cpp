/*
 * Converts each framework request into a Request, lets the router answer it and writes the
 * Response back to the socket. respond() holds the size check and the translation of headers,
 * while handleRequest() adds the common headers, the timings and a log line. An oversized body is
 * answered before the router sees it. Everything happens synchronously on the calling thread,
 * which the processor time measurement relies on.
 */
#include "service/http/apiserver.h"

#include "service/wire/formats.h"
#include "service/wire/logging.h"

#include <QElapsedTimer>
#include <QHttpServerResponder>
#include <ctime>

namespace orvalo::service {

ApiServer::ApiServer(Router &router, qint64 maxBodyBytes, QObject *parent)
    : QAbstractHttpServer(parent), m_router(router), m_maxBodyBytes(maxBodyBytes)
{}

// Counts only the time the calling thread has spent on the processor, so it is useful only as a
// difference between two calls on the same thread.
static qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Header names are compared without regard to case, and the first match wins. A missing header
// gives an empty array, the same as an empty one.
static QByteArray header(const QHttpServerRequest &request, const QByteArray &name)
{
    for (const auto &[key, value] : request.headers()) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

Response ApiServer::respond(const QHttpServerRequest &request)
{
    const QByteArray declaredLength = header(request, "Content-Length");
    const qint64 maxBodyBytes = m_router.bodyLimit(request.url().path(), m_maxBodyBytes);
    // The declared length is checked along with the bytes received. A missing or unreadable
    // Content-Length parses as 0 and leaves the decision to the real size.
    if (request.body().size() > maxBodyBytes || declaredLength.toLongLong() > maxBodyBytes) {
        return Response::error(413, QStringLiteral("O corpo da requisição é grande demais."));
    }
    Request call;
    call.method = request.method();
    // Stays percent-encoded, so that a %2F inside a segment is not mistaken for a path separator.
    call.path = request.url().path(QUrl::FullyEncoded);
    call.query = request.query();
    call.body = request.body();
    call.peer = request.remoteAddress();
    call.contentType = header(request, "Content-Type");
    call.zone = wire::zoneFromHeader(header(request, "X-Timezone"));
    const QByteArray authorization = header(request, "Authorization").trimmed();
    // "Bearer " takes 7 characters, so anything longer has a token after it. Other schemes leave
    // bearerToken unset and are not refused here.
    if (authorization.size() > 7 &&
        authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        call.bearerToken = authorization.mid(7).trimmed();
    return m_router.dispatch(call);
}

bool ApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    const qint64 cpuStart = threadCpuNs();
    const Response response = respond(request);
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    if (!response.body.isEmpty())
        responder.writeHeader("Content-Type", "application/json; charset=utf-8");
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    // Lets load tests tell the service's own time from the client's and the network's;
    // the processor time stays meaningful on a busy machine.
    responder.writeHeader(
        "Server-Timing",
        "app;dur=" + QByteArray::number(timer.nsecsElapsed() / 1e6, 'f', 2) +
            ", cpu;dur=" + QByteArray::number((threadCpuNs() - cpuStart) / 1e6, 'f', 2));
    for (const auto &[key, value] : response.headers)
        responder.writeHeader(key, value);
    responder.writeBody(response.body);
    // Path and status only: bodies and headers may carry passwords and tokens.
    qCDebug(lcService).noquote() << methodName(request.method()) << request.url().path()
                                 << response.status << timer.elapsed() << "ms";
    return true;
}

// handleRequest() returns true for every request, so the framework has nothing left to hand over
// to this required override.
void ApiServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

} // namespace orvalo::service
