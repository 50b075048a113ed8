#include "service/auth/accounts.h"
#include "service/auth/passwords.h"
#include "service/auth/ratelimiter.h"
#include "service/auth/tokens.h"
#include "service/http/routes.h"
#include "service/planning/routines.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"
#include "service/wire/logging.h"

namespace orvalo::service {

using Access = Router::Access;

static Response signUp(ServiceContext &context, Request &request)
{
    Fields fields(request.object());
    const auto name = fields.text(QStringLiteral("name"), Fields::Required | Fields::NotBlank, 100);
    const auto email = fields.text(QStringLiteral("email"), Fields::Required, 254);
    if (email.value && !wire::isEmail(email.value->trimmed()))
        fields.fail(QStringLiteral("email deve ser um endereço de e-mail válido"));
    const auto password = fields.text(QStringLiteral("password"), Fields::Required, 1024);
    if (password.value && password.value->size() < 6)
        fields.fail(QStringLiteral("password deve ter ao menos 6 caracteres"));
    const auto bio = fields.text(QStringLiteral("bio"), Fields::Nullable, 2000);
    const auto preferences = fields.text(QStringLiteral("timePreferences"), Fields::Nullable, 2000);
    fields.check();
    accounts::Registration registration{*name.value, *email.value, *password.value, bio.value,
                                        preferences.value};
    const QJsonObject user = accounts::registerUser(context.db, registration);
    qCInfo(lcAuth) << "registered user" << user.value(QStringLiteral("id")).toString();
    return Response::json(user, 201);
}

static Response signIn(ServiceContext &context, Request &request)
{
    Fields fields(request.object());
    const auto email = fields.text(QStringLiteral("email"), Fields::Required, 254);
    const auto password = fields.text(QStringLiteral("password"), Fields::Required, 1024);
    fields.check();
    const qint64 now = wire::nowMs();
    const QString emailKey = accounts::emailKey(*email.value);
    const QString address = request.peer.toString();
    if (context.loginByEmail.isBlocked(emailKey, now) ||
        context.loginByAddress.isBlocked(address, now)) {
        throw DomainError(DomainError::Kind::TooManyAttempts,
                          QStringLiteral("Muitas tentativas de login. Aguarde alguns minutos e "
                                         "tente novamente."));
    }
    const auto credentials = accounts::credentialsFor(context.db, *email.value);
    bool valid = false;
    if (credentials)
        valid = passwords::verify(credentials->passwordHash, *password.value);
    else
        passwords::verifyAgainstDummy(*password.value);
    if (!valid) {
        context.loginByEmail.recordFailure(emailKey, now);
        context.loginByAddress.recordFailure(address, now);
        qCInfo(lcAuth) << "failed sign-in from" << address;
        throw DomainError::unauthenticated(QStringLiteral("E-mail ou senha incorretos."));
    }
    context.loginByEmail.reset(emailKey);
    const TokenService::Pair pair = context.tokens.issuePair(credentials->id);
    return Response::json(QJsonObject{
        {QStringLiteral("access_token"), pair.accessToken},
        {QStringLiteral("refresh_token"), pair.refreshToken},
        {QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), credentials->id},
                                             {QStringLiteral("name"), credentials->name},
                                             {QStringLiteral("email"), credentials->email}}}});
}

static QString refreshTokenOf(Request &request)
{
    Fields fields(request.object());
    const auto token = fields.text(QStringLiteral("refresh_token"), Fields::Required, 256);
    fields.check();
    return *token.value;
}

static Response completeOnboarding(ServiceContext &context, Request &request)
{
    Fields fields(request.object());
    const auto dayStart = fields.timeOfDay(QStringLiteral("dayStartTime"), Fields::Nullable);
    const auto dayEnd = fields.timeOfDay(QStringLiteral("dayEndTime"), Fields::Nullable);
    const auto list = fields.objectList(QStringLiteral("routines"), Fields::Optional, 50);
    fields.boolean(QStringLiteral("skipped"), Fields::Optional);
    const auto markComplete = fields.boolean(QStringLiteral("markComplete"), Fields::Optional);
    QList<planning::RoutineInput> routines;
    if (list.value) {
        for (qsizetype i = 0; i < list.value->size(); ++i) {
            Fields item =
                fields.nested(list.value->at(i).toObject(), QStringLiteral("routines[%1]").arg(i));
            planning::RoutineInput routine = planning::readRoutine(item, false);
            if (!routine.name.value)
                item.fail(QStringLiteral("routines[%1].name é obrigatório").arg(i));
            if (!routine.startTime.value || !routine.endTime.value)
                item.fail(QStringLiteral("routines[%1] precisa de startTime e endTime").arg(i));
            if (routine.kind.value && *routine.kind.value != QLatin1String("blocked"))
                item.fail(QStringLiteral("routines[%1].kind deve ser blocked").arg(i));
            routine.kind.value = QStringLiteral("blocked");
            fields.merge(item);
            routines.append(routine);
        }
    }
    fields.check();
    const qint64 now = wire::nowMs();
    Transaction transaction(context.db);
    accounts::checkDayWindow(context.db, request.userId, dayStart, dayEnd);
    accounts::setDayWindow(context.db, request.userId, dayStart, dayEnd, now);
    if (list.present) {
        context.db.exec(
            QStringLiteral("DELETE FROM routines WHERE user_id = ? AND kind = 'blocked'"),
            {request.userId});
        for (const planning::RoutineInput &routine : routines)
            planning::insertRoutine(context.db, request.userId, routine);
    }
    if (markComplete.valueOr(false))
        accounts::markOnboardingComplete(context.db, request.userId, now);
    transaction.commit();
    return Response::json(accounts::profile(context.db, request.userId));
}

void registerUserRoutes(Router &router, ServiceContext &context)
{
    router.add(
        Method::Post, QStringLiteral("/user"),
        [&context](Request &request) { return signUp(context, request); }, Access::Public);
    router.add(
        Method::Post, QStringLiteral("/user/login"),
        [&context](Request &request) { return signIn(context, request); }, Access::Public);
    router.add(
        Method::Post, QStringLiteral("/user/refresh"),
        [&context](Request &request) {
            const QString accessToken = context.tokens.renew(refreshTokenOf(request));
            return Response::json(QJsonObject{{QStringLiteral("access_token"), accessToken}});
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
    router.add(Method::Get, QStringLiteral("/user/{id}"), [&context](Request &request) {
        // Someone else's profile is answered exactly like a missing one.
        if (request.params.at(0).toLower() != request.userId)
            throw DomainError::notFound(QStringLiteral("Usuário não encontrado."));
        return Response::json(accounts::profile(context.db, request.userId));
    });
    router.add(Method::Patch, QStringLiteral("/user"), [&context](Request &request) {
        Fields fields(request.object());
        const accounts::ProfileChange change = accounts::readProfileChange(fields);
        fields.check();
        return Response::json(accounts::updateProfile(context.db, request.userId, change));
    });
    router.add(Method::Post, QStringLiteral("/user/onboarding/complete"),
               [&context](Request &request) { return completeOnboarding(context, request); });
}

} // namespace orvalo::service
