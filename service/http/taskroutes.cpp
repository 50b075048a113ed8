/*
 * Maps the task paths onto the planning functions. Two local helpers build the handlers that
 * differ by a single flag: one answers lists through the shared RecordCache, the other creates
 * tasks with or without schedules. Changes and deletions call planning directly, after the body,
 * if there is one, has been read and checked.
 */
#include "service/http/routes.h"
#include "service/planning/tasks.h"
#include "service/storage/recordcache.h"
#include "service/wire/formats.h"
#include "service/wire/planningrecords.h"

namespace orvalo::service {

void registerTaskRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    RecordCache &records = context.records;
    // The whole list, or the tasks not completed, kept written out while unchanged.
    auto list = [&db, &records](bool pendingOnly, const QString &userId) {
        // The slot must match the pendingOnly passed to listTasks below; otherwise the full list
        // could be stored and served as the pending one, or the reverse.
        const auto answer =
            pendingOnly ? RecordCache::Answer::PendingTasks : RecordCache::Answer::Tasks;
        return Response::raw(records.answer(db, userId, answer, [&] {
            return wire::toJsonText(*planning::listTasks(db, userId, pendingOnly));
        }));
    };
    // The helper is captured by copy, since the local variable is gone once registration returns;
    // the copy still refers to the same database and cache.
    router.add(Method::Get, QStringLiteral("/tasks"),
               [list](Request &request) { return list(false, request.userId); });
    // Without pendingOnly the flag reads as false, so the answer is the same as for /tasks.
    router.add(Method::Get, QStringLiteral("/tasks/schedules"), [list](Request &request) {
        return list(request.queryFlag(QStringLiteral("pendingOnly")), request.userId);
    });
    router.add(Method::Get, QStringLiteral("/tasks/groups"), [&db](Request &request) {
        return Response::json(wire::toJson(planning::listGroups(db, request.userId)));
    });
    auto create = [&db](bool withSchedules) {
        // Runs once per route at registration and returns the real handler. The flag is captured
        // by value because the parameter is gone by the time a request arrives.
        return [&db, withSchedules](Request &request) {
            const auto tasks =
                readBody(request, planning::readNewTasks, request.zone, withSchedules);
            return Response::raw(wire::toJsonText(planning::createTasks(db, request.userId, tasks)),
                                 201);
        };
    };
    router.add(Method::Post, QStringLiteral("/tasks"), create(false));
    router.add(Method::Post, QStringLiteral("/tasks/with-schedules"), create(true));
    router.add(Method::Put, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        const auto input = readBody(request, planning::readTask, false);
        const QString id = request.params.at(0).toLower();
        return Response::raw(wire::toJsonText(planning::updateTask(db, request.userId, id, input)));
    });
    router.add(Method::Patch, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        // Reads with a different reader than PUT but saves through updateTask too; the answer is
        // the shorter form made by statusChangeJson.
        const auto input = readBody(request, planning::readTaskStatus);
        const QString id = request.params.at(0).toLower();
        return Response::json(
            wire::statusChangeJson(planning::updateTask(db, request.userId, id, input)));
    });
    router.add(Method::Delete, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        planning::deleteTask(db, request.userId, request.params.at(0).toLower());
        return Response::noContent();
    });
    router.add(Method::Post, QStringLiteral("/tasks/batch/update"), [&db](Request &request) {
        const auto updates = readBody(request, planning::readTaskUpdates);
        return Response::raw(wire::toJsonText(planning::updateTasks(db, request.userId, updates)));
    });
    router.add(Method::Post, QStringLiteral("/tasks/batch/delete"), [&db](Request &request) {
        // A bad body throws while the arguments are evaluated, before anything is deleted.
        planning::deleteTasks(db, request.userId, readBody(request, planning::readBatchIds));
        return Response::noContent();
    });
}

} // namespace orvalo::service
