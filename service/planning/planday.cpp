#include "service/planning/planday.h"

#include "service/auth/accounts.h"
#include "service/planning/batch.h"
#include "service/planning/dayplanner.h"
#include "service/planning/routines.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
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
    request.taskIds.removeDuplicates();
    return request;
}

namespace {

struct Candidate
{
    QString id;
    QString groupKey;
    QString type;
    QVariant estimate;
};

// The tasks to place; a slot they already have is a conflict, unless it is overdue
// and the caller gives it up.
QList<Candidate> candidates(Database &db, const QString &userId, const PlanDayRequest &request,
                            qint64 now)
{
    QList<Candidate> list;
    for (const QString &id : request.taskIds) {
        QSqlQuery row = db.exec(QStringLiteral("SELECT t.group_key, t.type, t.estimate, s.id, "
                                               "s.end_date FROM tasks t LEFT JOIN schedules s ON "
                                               "s.task_id = t.id WHERE t.id = ? AND t.user_id = ?"),
                                {id, userId});
        if (!row.next())
            throw wire::error(wire::Reply::TaskNotFoundById, id);
        if (!row.value(3).isNull()) {
            const bool overdue = row.value(4).toLongLong() <= now;
            if (!(overdue && request.cancelOverdue)) {
                throw wire::error(wire::Reply::TaskAlreadyScheduledById, id);
            }
            db.exec(QStringLiteral("DELETE FROM schedules WHERE id = ? AND user_id = ?"),
                    {row.value(3), userId});
        }
        list.append({id, row.value(0).toString(), row.value(1).toString(), row.value(2)});
    }
    return list;
}

} // namespace

QByteArray planDay(Database &db, const QString &userId, const PlanDayRequest &request,
                   const QTimeZone &zone)
{
    const qint64 now = wire::nowMs();
    const qint64 notBefore = request.startingDate.value_or(now);
    Transaction transaction(db);
    const QList<Candidate> tasks = candidates(db, userId, request, now);

    const auto [dayStart, dayEnd] = accounts::dayWindow(db, userId);
    DayPlanner planner(zone, dayStart, dayEnd);
    for (const RoutineWindow &window : blockedWindows(db, userId))
        planner.addBlocked(window);
    QSqlQuery busy = db.exec(QStringLiteral("SELECT start_date, end_date FROM schedules WHERE "
                                            "user_id = ? AND is_canceled = 0 AND end_date > ?"),
                             {userId, notBefore});
    while (busy.next())
        planner.addBusy({busy.value(0).toLongLong(), busy.value(1).toLongLong()});
    const auto preferred = preferredWindows(db, userId);

    QStringList created;
    QStringList unplaced;
    for (const Candidate &candidate : tasks) {
        PlannedTask task{candidate.id, effectiveMinutes(candidate.type, candidate.estimate),
                         std::nullopt};
        if (preferred.contains(candidate.groupKey))
            task.preferred = preferred.value(candidate.groupKey);
        const auto slot = planner.place(task, notBefore);
        if (!slot) {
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
    return listSchedules(db, userId, created);
}

} // namespace orvalo::service::planning
