/*
 * Maps the HTTP paths for routines and group-to-routine mappings onto the planning functions. No
 * route here asks for public access, so they take the default, Authenticated, and pass
 * request.userId on as the owner to work for. Where a body is read, readBody finishes before the
 * planning call starts, so a rejected body changes nothing.
 */
#include "service/http/routes.h"
#include "service/planning/routines.h"
#include "service/wire/planningrecords.h"

namespace orvalo::service {

void registerRoutineRoutes(Router &router, ServiceContext &context)
{
    // The handlers run after this function has returned. Capturing db by reference still works
    // then, because it refers to the Database itself, which must outlive the router.
    Database &db = context.db;
    router.add(Method::Get, QStringLiteral("/user/routines"), [&db](Request &request) {
        return Response::json(wire::toJson(planning::listRoutines(db, request.userId)));
    });
    router.add(Method::Post, QStringLiteral("/user/routines"), [&db](Request &request) {
        // Creation and change share one reader; only this flag tells them apart, true here and
        // false for PATCH.
        const auto input = readBody(request, planning::readRoutine, true);
        return Response::json(wire::toJson(planning::createRoutine(db, request.userId, input)),
                              201);
    });
    router.add(Method::Patch, QStringLiteral("/user/routines/{id}"), [&db](Request &request) {
        const auto input = readBody(request, planning::readRoutine, false);
        // Lower-cased first, so A1B2 and a1b2 name the same routine.
        const QString id = request.params.at(0).toLower();
        return Response::json(wire::toJson(planning::updateRoutine(db, request.userId, id, input)));
    });
    router.add(Method::Delete, QStringLiteral("/user/routines/{id}"), [&db](Request &request) {
        planning::deleteRoutine(db, request.userId, request.params.at(0).toLower());
        return Response::noContent();
    });

    router.add(Method::Get, QStringLiteral("/user/group-routine-mappings"),
               [&db](Request &request) {
                   return Response::json(wire::toJson(planning::listMappings(db, request.userId)));
               });
    router.add(Method::Post, QStringLiteral("/user/group-routine-mappings"),
               [&db](Request &request) {
                   const auto mapping = readBody(request, planning::readMapping);
                   return Response::json(
                       wire::toJson(planning::setMapping(db, request.userId, mapping)), 201);
               });
    router.add(Method::Delete, QStringLiteral("/user/group-routine-mappings/{groupName}"),
               [&db](Request &request) {
                   // The group name keeps the case it was sent in, unlike a routine id.
                   planning::deleteMapping(db, request.userId, request.params.at(0));
                   return Response::noContent();
               });
}

} // namespace orvalo::service
