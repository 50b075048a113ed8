/*
 * Fits a list of tasks into the free time of a user's calendar. The request becomes ids, a flag
 * and an optional start; the planner is then told the day window, the blocked windows and the busy
 * slots before it is asked to place anything. Tasks are placed in request order, and the resulting
 * slots go through insertSchedule, so its rules hold here too. Reads and writes share one
 * transaction, and an error leaves it before the commit.
 */
#include "service/planning/planday.h"

#include "service/auth/accounts.h"
#include "service/planning/batch.h"
#include "service/planning/dayplanner.h"
#include "service/planning/routines.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/storage/planningstore.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

PlanDayRequest readPlanDay(Fields &fields, const QTimeZone &zone)
{
    const auto taskIds =
        fields.uuidList(QStringLiteral("taskIds"), Fields::Required | Fields::NonEmpty, kMaxBatch);
    fields.text(QStringLiteral("userPreferences"), Fields::Nullable, 5000);
    const auto cancelOverdue =
        fields.boolean(QStringLiteral("cancelOverdueSchedules"), Fields::Nullable);
    const auto startingDate =
        fields.timestamp(QStringLiteral("startingDate"), Fields::Nullable, zone);
    PlanDayRequest request{taskIds.valueOr({}), cancelOverdue.valueOr(false), startingDate.value};
    // A repeated id would be placed twice, and the second insertSchedule would then throw because
    // the task already has a slot. The first occurrence stays, so the order is kept.
    request.taskIds.removeDuplicates();
    return request;
}

namespace {

struct Candidate
{
    QString id;
    planningstore::TaskToPlan task;
};

// The tasks to place; a slot they already have is a conflict, unless it is overdue
// and the caller gives it up.
QList<Candidate> candidates(Database &db, const QString &userId, const PlanDayRequest &request,
                            qint64 now)
{
    QList<Candidate> list;
    for (const QString &id : request.taskIds) {
        const auto task = planningstore::taskToPlan(db, userId, id);
        if (!task)
            throw wire::error(wire::Reply::TaskNotFoundById, id);
        if (task->scheduleId) {
            // A slot that ends exactly now counts as overdue. One that ends a minute from now is
            // still a conflict, even with cancelOverdue set.
            const bool overdue = task->scheduleEnd <= now;
            if (!(overdue && request.cancelOverdue))
                throw wire::error(wire::Reply::TaskAlreadyScheduledById, id);
            // Must happen before planDay reads the busy slots and inserts new ones: otherwise the
            // old slot would still count as the task's own and insertSchedule would refuse the new
            // one.
            planningstore::deleteSchedule(db, userId, *task->scheduleId);
        }
        list.append({id, *task});
    }
    return list;
}

} // namespace

QList<wire::Schedule> planDay(Database &db, const QString &userId, const PlanDayRequest &request,
                              const QTimeZone &zone)
{
    const qint64 now = wire::nowMs();
    const qint64 notBefore = request.startingDate.value_or(now);
    Transaction transaction(db);
    // Runs inside the transaction because it can delete overdue slots, which must not be lost when
    // a later task turns out not to fit.
    const QList<Candidate> tasks = candidates(db, userId, request, now);

    const auto [dayStart, dayEnd] = accounts::dayWindow(db, userId);
    DayPlanner planner(zone, dayStart, dayEnd);
    for (const RoutineWindow &window : blockedWindows(db, userId))
        planner.addBlocked(window);
    for (const planningstore::Busy &busy : planningstore::busyAfter(db, userId, notBefore))
        planner.addBusy({busy.start, busy.end});
    const auto preferred = preferredWindows(db, userId);

    QStringList created;
    QStringList unplaced;
    for (const Candidate &candidate : tasks) {
        PlannedTask task{candidate.id,
                         effectiveMinutes(candidate.task.type, candidate.task.estimate),
                         std::nullopt};
        if (preferred.contains(candidate.task.groupKey))
            task.preferred = preferred.value(candidate.task.groupKey);
        const auto slot = planner.place(task, notBefore);
        if (!slot) {
            // Goes on instead of throwing, so that the error can name all the tasks without a slot
            // and not just the first.
            unplaced << candidate.id;
            continue;
        }
        created << insertSchedule(db, userId, taskSlot(candidate.id, slot->start, slot->end));
    }
    if (!unplaced.isEmpty()) {
        // Nothing is half-planned: the caller learns which tasks did not fit.
        throw wire::error(wire::Reply::NoFreeSlotFor, unplaced.join(QStringLiteral(", ")));
    }
    transaction.commit();
    return planningstore::schedulesById(db, userId, created);
}

} // namespace orvalo::service::planning
