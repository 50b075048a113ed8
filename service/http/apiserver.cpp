#include "apiserver.h"

#include "../logging.h"
#include "../planning/wire.h"

#include <QElapsedTimer>
#include <QHttpServerResponder>

namespace orvalo::service {

ApiServer::ApiServer(Router &router, qint64 maxBodyBytes, QObject *parent)
    : QAbstractHttpServer(parent), m_router(router), m_maxBodyBytes(maxBodyBytes)
{}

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
    if (request.body().size() > m_maxBodyBytes || declaredLength.toLongLong() > m_maxBodyBytes) {
        return Response::error(413, QStringLiteral("O corpo da requisição é grande demais."));
    }
    Request call;
    call.method = request.method();
    call.path = request.url().path(QUrl::FullyEncoded);
    call.query = request.query();
    call.body = request.body();
    call.peer = request.remoteAddress();
    call.zone = wire::zoneFromHeader(header(request, "X-Timezone"));
    const QByteArray authorization = header(request, "Authorization").trimmed();
    if (authorization.size() > 7 &&
        authorization.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        call.bearerToken = authorization.mid(7).trimmed();
    return m_router.dispatch(call);
}

bool ApiServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    const Response response = respond(request);
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.writeStatusLine(QHttpServerResponder::StatusCode(response.status));
    if (!response.body.isEmpty())
        responder.writeHeader("Content-Type", "application/json; charset=utf-8");
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeHeader("Cache-Control", "no-store");
    for (const auto &[key, value] : response.headers)
        responder.writeHeader(key, value);
    responder.writeBody(response.body);
    // Path and status only: bodies and headers may carry passwords and tokens.
    qCDebug(lcService).noquote() << methodName(request.method()) << request.url().path()
                                 << response.status << timer.elapsed() << "ms";
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest &, QTcpSocket *) {}

} // namespace orvalo::service
