/*
 * Answers the Google login and calendar endpoints for a server without a Google link. Reads report
 * "not connected" or an empty list, disconnecting succeeds because nothing is linked, and steps
 * that need a link throw a DomainError. No handler reads the service context or changes state, so
 * the endpoints may be called in any order.
 */
#include "service/http/routes.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvalo::service {

using Access = Router::Access;

// This server holds no Google credentials, so no account can be linked: it says
// so plainly instead of pretending a flow started.
static DomainError googleUnavailable()
{
    // Shared by init and connect, so both fail with the same text and code.
    return DomainError::unavailable(
        QStringLiteral("A integração com o Google não está disponível neste "
                       "servidor."),
        QStringLiteral("GOOGLE_NOT_CONFIGURED"));
}

void registerGoogleRoutes(Router &router, ServiceContext &)
{
    // The return type is spelled out because a lambda that only throws would otherwise be deduced
    // as void.
    router.add(
        Method::Post, QStringLiteral("/user/auth/google/init"),
        [](Request &) -> Response { throw googleUnavailable(); }, Access::Public);
    router.add(
        Method::Get, QStringLiteral("/user/auth/google/poll/{state}"),
        [](Request &) -> Response {
            // No flow is ever started, so this is the answer whatever {state} holds.
            throw DomainError::notFound(QStringLiteral("Login com Google não concluído."));
        },
        Access::Public);

    router.add(Method::Get, QStringLiteral("/schedules/google/status"), [](Request &) {
        return Response::json(QJsonObject{{QStringLiteral("isConnected"), false}});
    });
    router.add(Method::Get, QStringLiteral("/schedules/google/connect"),
               [](Request &) -> Response { throw googleUnavailable(); });
    router.add(Method::Get, QStringLiteral("/schedules/google"), [](Request &request) {
        // The dates are checked although the list is empty anyway, so a malformed one still fails.
        // A missing one passes, and the first bad one ends the loop: with both wrong, only
        // startDate is named.
        for (const char *key : {"startDate", "endDate"}) {
            const QString name = QString::fromLatin1(key);
            // Fully decoded, so that "10%3A00" is parsed as "10:00".
            if (request.query.hasQueryItem(name) &&
                !wire::parseTimestamp(request.query.queryItemValue(name, QUrl::FullyDecoded),
                                      request.zone)) {
                throw DomainError::invalid(
                    QStringList{name + QStringLiteral(" deve ser uma data ISO 8601")});
            }
        }
        return Response::json(QJsonArray());
    });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars"),
               [](Request &) { return Response::json(QJsonArray()); });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars/selected"),
               [](Request &) { return Response::json(QJsonArray()); });
    router.add(
        Method::Put, QStringLiteral("/schedules/google/calendars"), [](Request &) -> Response {
            throw DomainError::conflict(QStringLiteral("Nenhuma conta do Google está conectada."),
                                        QStringLiteral("GOOGLE_NOT_CONNECTED"));
        });
    router.add(Method::Delete, QStringLiteral("/schedules/google/disconnect"),
               [](Request &) { return Response::noContent(); });
}

} // namespace orvalo::service
