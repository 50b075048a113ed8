/*
 * Serves a user's categories over HTTP: each handler reads the request, calls the planning
 * function with the request's user id and turns the result into JSON or an empty answer.
 */
#include "service/http/routes.h"
#include "service/planning/categories.h"
#include "service/wire/planningrecords.h"

namespace orvalo::service {

void registerCategoryRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    router.add(Method::Get, QStringLiteral("/categories"), [&db](Request &request) {
        return Response::json(wire::toJson(planning::listCategories(db, request.userId)));
    });
    router.add(Method::Post, QStringLiteral("/categories"), [&db](Request &request) {
        // Create and update share one reader; the flag tells it which of the two it reads for,
        // true here and false for PATCH.
        const auto change = readBody(request, planning::readCategory, true);
        return Response::json(wire::toJson(planning::createCategory(db, request.userId, change)),
                              201);
    });
    router.add(Method::Patch, QStringLiteral("/categories/{id}"), [&db](Request &request) {
        const auto change = readBody(request, planning::readCategory, false);
        // Lowercased as in DELETE, so both accept an id written in capitals.
        const QString id = request.params.at(0).toLower();
        return Response::json(
            wire::toJson(planning::updateCategory(db, request.userId, id, change)));
    });
    router.add(Method::Delete, QStringLiteral("/categories/{id}"), [&db](Request &request) {
        planning::deleteCategory(db, request.userId, request.params.at(0).toLower());
        return Response::noContent();
    });
}

} // namespace orvalo::service
