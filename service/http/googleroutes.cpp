/*
 * Offers Google sign-in, account linking and calendar reading over HTTP. Registration picks one of
 * two sets of handlers for the same paths: the real ones when the context has a Google object, or
 * fixed answers when it has none. Handlers that may wait on Google create a DeferredResponse, pass
 * a callback built by answerWith() to the consent or calendar object, and return at once with
 * Response::later(). The others answer directly from the database.
 */
#include "service/google/google.h"
#include "service/google/wording.h"
#include "service/http/routes.h"
#include "service/wire/formats.h"
#include "service/wire/googlerecords.h"
#include "service/wire/htmlpage.h"

#include <QJsonArray>
#include <QJsonObject>

namespace orvalo::service {

using Access = Router::Access;
using google::Outcome;
using google::Reply;

namespace {

// `done` of a rule that answers later, as `deferred`'s answer made by `toResponse`.
template <typename T, typename ToResponse>
google::Done<T> answerWith(const std::shared_ptr<DeferredResponse> &deferred, ToResponse toResponse)
{
    // The callback shares ownership of the deferred response, which therefore lives on after the
    // handler has returned. take() is called inside the function given to finish(), so that
    // whatever it throws arrives there and not in the code that ran the callback. That function
    // refers to the local outcome, so finish() must run it before returning.
    return [deferred, toResponse](Outcome<T> outcome) {
        deferred->finish([&] { return toResponse(outcome.take()); });
    };
}

Response page(const wire::OutcomePage &outcome)
{
    // A browser reads this answer, so a failed flow is still a full page, sent with status 400
    // instead of 200.
    Response response = Response::html(wire::outcomePageHtml(outcome), outcome.success ? 200 : 400);
    response.headers += wire::outcomePageHeaders();
    return response;
}

std::optional<QString> queryText(const Request &request, const char *key)
{
    const QString name = QString::fromLatin1(key);
    // Keeps a missing parameter apart from an empty one: "?startDate=" gives an empty string, no
    // startDate gives nothing.
    if (!request.query.hasQueryItem(name))
        return std::nullopt;
    // Full decoding turns "%3A" into ":". A literal "+" stays a plus, as QUrlQuery does not read
    // it as a space.
    return request.query.queryItemValue(name, QUrl::FullyDecoded);
}

// Without an OAuth client nothing can be linked: every call says so plainly, and the
// calls that only read answer that nothing is linked.
void registerWithoutGoogle(Router &router)
{
    // The return type has to be written out: a lambda that does nothing but throw would otherwise
    // be deduced to return void.
    const auto unavailable = [](Request &) -> Response {
        throw google::error(Reply::NotConfigured);
    };
    router.add(Method::Post, QStringLiteral("/user/auth/google/init"), unavailable, Access::Public);
    // A poll gets the same reply as a sign-in that has not finished, whatever state it names.
    router.add(
        Method::Get, QStringLiteral("/user/auth/google/poll/{state}"),
        [](Request &) -> Response { throw google::error(Reply::SignInNotFinished); },
        Access::Public);
    router.add(
        Method::Get, QStringLiteral("/google/callback"),
        [](Request &) { return page(google::failurePage(google::Failure::NotConfigured)); },
        Access::Public);
    router.add(Method::Get, QStringLiteral("/schedules/google/status"),
               [](Request &) { return Response::json(wire::toJson(wire::LinkStatus{})); });
    router.add(Method::Get, QStringLiteral("/schedules/google/connect"), unavailable);
    router.add(Method::Get, QStringLiteral("/schedules/google"), [](Request &request) {
        // Called for its checks alone, the result being dropped: dates it refuses are refused here
        // too, and others get an empty list. No event is looked up, so 0 stands in for the current
        // time.
        google::readRange(queryText(request, "startDate"), queryText(request, "endDate"),
                          request.zone, 0);
        return Response::json(QJsonArray());
    });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars"),
               [](Request &) { return Response::json(QJsonArray()); });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars/selected"),
               [](Request &) { return Response::json(QJsonArray()); });
    router.add(Method::Put, QStringLiteral("/schedules/google/calendars"),
               [](Request &) -> Response { throw google::error(Reply::NotConnected); });
    // With nothing linked there is nothing to undo, so disconnecting succeeds.
    router.add(Method::Delete, QStringLiteral("/schedules/google/disconnect"),
               [](Request &) { return Response::noContent(); });
}

} // namespace

void registerGoogleRoutes(Router &router, ServiceContext &context)
{
    // Decided once, at registration. The return below keeps the second set of handlers from being
    // added on top of the first.
    if (!context.google) {
        registerWithoutGoogle(router);
        return;
    }
    Database &db = context.db;
    // The handlers hold references into the Google object, which must therefore outlive the
    // router's use of them.
    google::Consent &consent = context.google->consent();
    google::CalendarLink &calendar = context.google->calendar();

    router.add(
        Method::Post, QStringLiteral("/user/auth/google/init"),
        [&db, &consent](Request &) {
            // Answered directly, unlike startLink() below, which reports through a callback.
            return Response::json(wire::toJson(consent.startSignIn(db)));
        },
        Access::Public);
    // Public because the caller has no session yet: the state in the path is what names the
    // sign-in, and no user id is used.
    router.add(
        Method::Get, QStringLiteral("/user/auth/google/poll/{state}"),
        [&db, &consent](Request &request) {
            auto answer = std::make_shared<DeferredResponse>();
            consent.poll(db, request.params.at(0),
                         answerWith<wire::SignedIn>(answer, [](const wire::SignedIn &session) {
                             return Response::json(wire::toJson(session));
                         }));
            return Response::later(answer);
        },
        Access::Public);
    // Where the browser comes back from Google, for both flows.
    router.add(
        Method::Get, QStringLiteral("/google/callback"),
        [&consent](Request &request) {
            auto answer = std::make_shared<DeferredResponse>();
            // page() serves as the converter itself: the outcome, good or bad, arrives as an
            // OutcomePage and sets the status.
            consent.finishInBrowser(request.query, answerWith<wire::OutcomePage>(answer, page));
            return Response::later(answer);
        },
        Access::Public);

    router.add(Method::Get, QStringLiteral("/schedules/google/status"),
               [&db, &calendar](Request &request) {
                   return Response::json(wire::toJson(calendar.status(db, request.userId)));
               });
    router.add(
        Method::Get, QStringLiteral("/schedules/google/connect"), [&consent](Request &request) {
            auto answer = std::make_shared<DeferredResponse>();
            consent.startLink(request.userId, answerWith<wire::ConsentStart>(
                                                  answer, [](const wire::ConsentStart &start) {
                                                      return Response::json(wire::toJson(start));
                                                  }));
            return Response::later(answer);
        });
    router.add(
        Method::Get, QStringLiteral("/schedules/google"), [&db, &calendar](Request &request) {
            // Read before the deferred response exists, so a bad range is thrown straight from the
            // handler.
            const google::EventRange range =
                google::readRange(queryText(request, "startDate"), queryText(request, "endDate"),
                                  request.zone, wire::nowMs());
            auto answer = std::make_shared<DeferredResponse>();
            // Two ways to answer: events() may return the bytes at once, and then the deferred
            // response is dropped; or it returns nothing, and the callback delivers them later.
            // Both send the bytes through Response::raw(), without another conversion to JSON.
            if (auto kept = calendar.events(db, request.userId, range, request.zone,
                                            answerWith<QByteArray>(answer, [](QByteArray events) {
                                                return Response::raw(std::move(events));
                                            })))
                return Response::raw(std::move(*kept));
            return Response::later(answer);
        });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars"),
               [&db, &calendar](Request &request) {
                   auto answer = std::make_shared<DeferredResponse>();
                   calendar.calendars(db, request.userId,
                                      answerWith<QList<wire::CalendarEntry>>(
                                          answer, [](const QList<wire::CalendarEntry> &calendars) {
                                              return Response::json(wire::toJson(calendars));
                                          }));
                   return Response::later(answer);
               });
    router.add(Method::Get, QStringLiteral("/schedules/google/calendars/selected"),
               [&db, &calendar](Request &request) {
                   return Response::json(wire::toJson(calendar.selected(db, request.userId)));
               });
    router.add(Method::Put, QStringLiteral("/schedules/google/calendars"),
               [&db, &calendar](Request &request) {
                   const QStringList ids = readBody(request, google::readCalendarSelection);
                   // The answer lists what select() returned, not the ids that were sent, so the
                   // app should take its selection from there.
                   const QStringList chosen = calendar.select(db, request.userId, ids);
                   return Response::json(
                       QJsonObject{{QStringLiteral("calendarIds"), wire::toJson(chosen)}});
               });
    router.add(Method::Delete, QStringLiteral("/schedules/google/disconnect"),
               [&db, &calendar](Request &request) {
                   auto answer = std::make_shared<DeferredResponse>();
                   // The bool itself is ignored; an outcome that take() accepts gives an empty
                   // answer.
                   calendar.disconnect(db, request.userId, answerWith<bool>(answer, [](bool) {
                                           return Response::noContent();
                                       }));
                   return Response::later(answer);
               });
}

} // namespace orvalo::service
