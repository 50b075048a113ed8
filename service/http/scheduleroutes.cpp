/*
 * Maps the schedule paths onto the planning functions: listing, single changes, batches and
 * planning a day. Listing goes through the shared RecordCache, while the other routes call
 * planning directly with the Database. Bodies that create, change or plan schedules are read with
 * request.zone. Each body is read in full before its planning call, so a rejected one changes
 * nothing.
 */
#include "service/http/routes.h"
#include "service/planning/planday.h"
#include "service/planning/schedules.h"
#include "service/storage/recordcache.h"
#include "service/wire/planningrecords.h"

namespace orvalo::service {

void registerScheduleRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    // A reference to the cache shared by the workers, so the handler stores no copy of its own;
    // the cache must outlive the router.
    RecordCache &records = context.records;
    // Kept written out while the user's records are unchanged.
    router.add(Method::Get, QStringLiteral("/schedules"), [&db, &records](Request &request) {
        // The inner function builds the JSON text from the database. It captures the request by
        // reference, so it may run only while this handler is still running.
        return Response::raw(
            records.answer(db, request.userId, RecordCache::Answer::Schedules, [&] {
                return wire::toJsonText(*planning::listSchedules(db, request.userId));
            }));
    });
    router.add(Method::Post, QStringLiteral("/schedules"), [&db](Request &request) {
        const auto input = readBody(request, planning::readNewSchedule, request.zone);
        return Response::raw(wire::toJsonText(planning::createSchedule(db, request.userId, input)),
                             201);
    });
    router.add(Method::Put, QStringLiteral("/schedules/{id}"), [&db](Request &request) {
        const auto input = readBody(request, planning::readScheduleChange, request.zone);
        // Lower-cased first, so an id matches however the client wrote its letters.
        const QString id = request.params.at(0).toLower();
        return Response::raw(
            wire::toJsonText(planning::updateSchedule(db, request.userId, id, input)));
    });
    router.add(Method::Delete, QStringLiteral("/schedules/{id}"), [&db](Request &request) {
        planning::deleteSchedule(db, request.userId, request.params.at(0).toLower());
        return Response::noContent();
    });
    router.add(Method::Post, QStringLiteral("/schedules/agents/invoke"), [&db](Request &request) {
        // The zone is needed twice: here to read the body, and again by planDay for the planning
        // itself.
        const auto plan = readBody(request, planning::readPlanDay, request.zone);
        return Response::raw(
            wire::toJsonText(planning::planDay(db, request.userId, plan, request.zone)), 201);
    });
    router.add(Method::Post, QStringLiteral("/schedules/batch"), [&db](Request &request) {
        const auto inputs = readBody(request, planning::readNewSchedules, request.zone);
        return Response::raw(
            wire::toJsonText(planning::createSchedules(db, request.userId, inputs)), 201);
    });
    router.add(Method::Post, QStringLiteral("/schedules/batch/update"), [&db](Request &request) {
        const auto updates = readBody(request, planning::readScheduleUpdates, request.zone);
        return Response::raw(
            wire::toJsonText(planning::updateSchedules(db, request.userId, updates)));
    });
    router.add(Method::Post, QStringLiteral("/schedules/batch/delete"), [&db](Request &request) {
        // The ids are read while the arguments are evaluated, so a bad body throws before
        // deleteSchedules is entered.
        planning::deleteSchedules(db, request.userId, readBody(request, planning::readBatchIds));
        return Response::noContent();
    });
}

} // namespace orvalo::service
