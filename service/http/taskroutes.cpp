/*
 * Binds the task endpoints to the planning functions. Reads of tasks go through the shared record
 * cache, while writes turn the body into checked input first and then work on the database for
 * request.userId. Two pairs of routes share code: both lists call listTasks, and both creating
 * routes come from one handler factory.
 */
#include "service/http/routes.h"
#include "service/planning/tasks.h"

namespace orvalo::service {

void registerTaskRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    RecordCache &records = context.records;
    router.add(Method::Get, QStringLiteral("/tasks"), [&db, &records](Request &request) {
        return Response::raw(planning::listTasks(db, records, request.userId, false));
    });
    router.add(Method::Get, QStringLiteral("/tasks/schedules"), [&db, &records](Request &request) {
        // Without the query item, or with an empty one, this is false and the route makes the same
        // call as GET /tasks; "?pendingOnly=true" makes it true.
        const bool pendingOnly = request.queryFlag(QStringLiteral("pendingOnly"));
        return Response::raw(planning::listTasks(db, records, request.userId, pendingOnly));
    });
    router.add(Method::Get, QStringLiteral("/tasks/groups"), [&db](Request &request) {
        return Response::json(planning::listGroups(db, request.userId));
    });
    // Builds the handler for both creating routes. The flag is copied into the inner lambda
    // because the parameter is gone once the factory returns, whereas the database is captured by
    // reference.
    auto create = [&db](bool withSchedules) {
        return [&db, withSchedules](Request &request) {
            const auto tasks =
                readBody(request, planning::readNewTasks, request.zone, withSchedules);
            return Response::raw(planning::createTasks(db, request.userId, tasks), 201);
        };
    };
    router.add(Method::Post, QStringLiteral("/tasks"), create(false));
    router.add(Method::Post, QStringLiteral("/tasks/with-schedules"), create(true));
    router.add(Method::Put, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        const auto input = readBody(request, planning::readTask, false);
        const QString id = request.params.at(0).toLower();
        return Response::raw(planning::updateTask(db, request.userId, id, input));
    });
    router.add(Method::Patch, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        const auto input = readBody(request, planning::readTaskStatus);
        const QString id = request.params.at(0).toLower();
        // This result is a JSON value, not serialised text like that of the PUT route, hence
        // json() instead of raw().
        return Response::json(planning::setTaskStatus(db, request.userId, id, input));
    });
    router.add(Method::Delete, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        planning::deleteTask(db, request.userId, request.params.at(0).toLower());
        return Response::noContent();
    });
    router.add(Method::Post, QStringLiteral("/tasks/batch/update"), [&db](Request &request) {
        const auto updates = readBody(request, planning::readTaskUpdates);
        return Response::raw(planning::updateTasks(db, request.userId, updates));
    });
    router.add(Method::Post, QStringLiteral("/tasks/batch/delete"), [&db](Request &request) {
        // The ids are read and checked before deleteTasks starts, so a bad body deletes nothing.
        planning::deleteTasks(db, request.userId, readBody(request, planning::readBatchIds));
        return Response::noContent();
    });
}

} // namespace orvalo::service
