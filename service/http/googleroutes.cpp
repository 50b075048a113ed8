#include "../planning/wire.h"
#include "httperror.h"
#include "routes.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvalo::service {

using Access = Router::Access;

// This server holds no Google credentials, so no account can be linked: it says
// so plainly instead of pretending a flow started.
static HttpError googleUnavailable()
{
    return HttpError(503,
                     QStringLiteral("A integração com o Google não está disponível neste "
                                    "servidor."),
                     QStringLiteral("GOOGLE_NOT_CONFIGURED"));
}

void registerGoogleRoutes(Router &router, ServiceContext &)
{
    router.add(
        Method::Post, QStringLiteral("/user/auth/google/init"),
        [](Request &) -> Response { throw googleUnavailable(); }, Access::Public);
    router.add(
        Method::Get, QStringLiteral("/user/auth/google/poll/{state}"),
        [](Request &) -> Response {
            throw HttpError::notFound(QStringLiteral("Login com Google não concluído."));
        },
        Access::Public);

    router.add(Method::Get, QStringLiteral("/schedules/google/status"), [](Request &) {
        return Response::json(QJsonObject{{QStringLiteral("isConnected"), false}});
    });
    router.add(Method::Get, QStringLiteral("/schedules/google/connect"),
               [](Request &) -> Response { throw googleUnavailable(); });
    router.add(Method::Get, QStringLiteral("/schedules/google"), [](Request &request) {
        for (const char *key : {"startDate", "endDate"}) {
            const QString name = QString::fromLatin1(key);
            if (request.query.hasQueryItem(name) &&
                !wire::parseTimestamp(request.query.queryItemValue(name, QUrl::FullyDecoded),
                                      request.zone)) {
                throw HttpError(400,
                                QStringList{name + QStringLiteral(" deve ser uma data ISO 8601")});
            }
        }
        return Response::json(QJsonArray());
    });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars"),
               [](Request &) { return Response::json(QJsonArray()); });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars/selected"),
               [](Request &) { return Response::json(QJsonArray()); });
    router.add(Method::Put, QStringLiteral("/schedules/google/calendars"),
               [](Request &) -> Response {
                   throw HttpError(409, QStringLiteral("Nenhuma conta do Google está conectada."),
                                   QStringLiteral("GOOGLE_NOT_CONNECTED"));
               });
    router.add(Method::Delete, QStringLiteral("/schedules/google/disconnect"),
               [](Request &) { return Response::noContent(); });
}

} // namespace orvalo::service
