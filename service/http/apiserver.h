#pragma once

#include "service/http/router.h"

#include <QAbstractHttpServer>

namespace orvalo::service {

// Hands every request to one Router, so that 404, 405, 401 and 413 are decided
// by our rules rather than by the framework's route matching.
class ApiServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    ApiServer(Router &router, qint64 maxBodyBytes, QObject *parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    Response respond(const QHttpServerRequest &request);

    Router &m_router;
    qint64 m_maxBodyBytes;
};

} // namespace orvalo::service
