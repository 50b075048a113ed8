#include "service/http/routes.h"
#include "service/planning/routines.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"

namespace orvalo::service {

void registerRoutineRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    router.add(Method::Get, QStringLiteral("/user/routines"), [&db](Request &request) {
        return Response::json(planning::listRoutines(db, request.userId));
    });
    router.add(Method::Post, QStringLiteral("/user/routines"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::RoutineInput input = planning::readRoutine(fields, true);
        fields.check();
        const QString id = planning::insertRoutine(db, request.userId, input);
        return Response::json(planning::getRoutine(db, request.userId, id), 201);
    });
    router.add(Method::Patch, QStringLiteral("/user/routines/{id}"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::RoutineInput input = planning::readRoutine(fields, false);
        fields.check();
        const QString id = request.params.at(0).toLower();
        Transaction transaction(db);
        planning::applyRoutineUpdate(db, request.userId, id, input);
        transaction.commit();
        return Response::json(planning::getRoutine(db, request.userId, id));
    });
    router.add(Method::Delete, QStringLiteral("/user/routines/{id}"), [&db](Request &request) {
        if (!planning::removeRoutine(db, request.userId, request.params.at(0).toLower()))
            throw DomainError::notFound(QStringLiteral("Rotina não encontrada."));
        return Response::noContent();
    });

    router.add(Method::Get, QStringLiteral("/user/group-routine-mappings"),
               [&db](Request &request) {
                   return Response::json(planning::listMappings(db, request.userId));
               });
    router.add(
        Method::Post, QStringLiteral("/user/group-routine-mappings"), [&db](Request &request) {
            Fields fields(request.object());
            const auto group =
                fields.text(QStringLiteral("groupName"), Fields::Required | Fields::NotBlank, 100);
            const auto routineId = fields.uuid(QStringLiteral("routineId"), Fields::Required);
            fields.check();
            return Response::json(
                planning::setMapping(db, request.userId, *group.value, *routineId.value), 201);
        });
    router.add(Method::Delete, QStringLiteral("/user/group-routine-mappings/{groupName}"),
               [&db](Request &request) {
                   if (!planning::removeMapping(db, request.userId, request.params.at(0)))
                       throw DomainError::notFound(QStringLiteral("Associação não encontrada."));
                   return Response::noContent();
               });
}

} // namespace orvalo::service
