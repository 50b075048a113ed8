/*
 * Maps the account paths onto sign-in, tokens, profiles and onboarding. Sign-up, login, refresh
 * and logout are public, because the caller proves who it is with the body or has no account yet;
 * the remaining routes need a bearer token and work for request.userId. Sign-up and login are also
 * marked heavy, which makes the worker pool run them on separate threads.
 */
#include "service/auth/accounts.h"
#include "service/auth/signin.h"
#include "service/auth/tokens.h"
#include "service/http/routes.h"
#include "service/planning/onboarding.h"
#include "service/wire/accountrecords.h"

namespace orvalo::service {

using Access = Router::Access;

// Shared by refresh and logout. A missing token becomes an empty string only so that the reader
// can return; readBody then runs fields.check(), which raises the 400 before the empty value is
// used.
static QString refreshTokenOf(const Request &request)
{
    return readBody(request, [](Fields &fields) {
        return fields.text(QStringLiteral("refresh_token"), Fields::Required, 256)
            .valueOr(QString());
    });
}

void registerUserRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    router.add(
        Method::Post, QStringLiteral("/user"),
        [&context](Request &request) {
            const auto registration = readBody(request, accounts::readRegistration);
            return Response::json(
                wire::toJson(context.signIn.signUp(registration, request.peer.toString())), 201);
        },
        Access::Public);
    // Both hash a password on purpose slowly: they run apart from everything else.
    router.setHeavy(Method::Post, QStringLiteral("/user"));
    // The mark is looked up by method number and exact path, here "1 /user/login", so it must be
    // changed together with the route's path.
    router.setHeavy(Method::Post, QStringLiteral("/user/login"));
    router.add(
        Method::Post, QStringLiteral("/user/login"),
        [&context](Request &request) {
            // Both fields are read before either is checked, so one 400 can report a missing email
            // and a missing password together.
            const auto [email, password] = readBody(request, [](Fields &fields) {
                const auto email = fields.text(QStringLiteral("email"), Fields::Required, 254);
                const auto password =
                    fields.text(QStringLiteral("password"), Fields::Required, 1024);
                return std::pair(email.valueOr(QString()), password.valueOr(QString()));
            });
            return Response::json(
                wire::toJson(context.signIn.attempt(email, password, request.peer.toString())));
        },
        Access::Public);
    router.add(
        Method::Post, QStringLiteral("/user/refresh"),
        [&context](Request &request) {
            // The token is renewed first, and the result is wrapped in Renewed to select the
            // toJson meant for a renewal.
            const wire::Renewed renewed{context.tokens.renew(refreshTokenOf(request))};
            return Response::json(wire::toJson(renewed));
        },
        Access::Public);
    // Ends a session for good: its refresh token stops working at once.
    router.add(
        Method::Post, QStringLiteral("/user/logout"),
        [&context](Request &request) {
            context.tokens.revoke(refreshTokenOf(request));
            return Response::noContent();
        },
        Access::Public);
    router.add(Method::Get, QStringLiteral("/user/{id}"), [&db](Request &request) {
        // Passes both the caller and the id asked for, so profileFor can compare them; the id
        // keeps the case it was sent in.
        return Response::json(
            wire::toJson(accounts::profileFor(db, request.userId, request.params.at(0))));
    });
    router.add(Method::Patch, QStringLiteral("/user"), [&db](Request &request) {
        // The path has no id: the profile changed is the caller's own.
        const auto change = readBody(request, accounts::readProfileChange);
        return Response::json(wire::toJson(accounts::updateProfile(db, request.userId, change)));
    });
    router.add(Method::Post, QStringLiteral("/user/onboarding/complete"), [&db](Request &request) {
        const auto onboarding = readBody(request, planning::readOnboarding);
        return Response::json(
            wire::toJson(planning::completeOnboarding(db, request.userId, onboarding)));
    });
}

} // namespace orvalo::service
