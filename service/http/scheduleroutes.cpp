#include "service/auth/accounts.h"
#include "service/http/batchdelete.h"
#include "service/http/routes.h"
#include "service/planning/categories.h"
#include "service/planning/dayplanner.h"
#include "service/planning/routines.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"
#include "service/wire/formats.h"

namespace orvalo::service {

// Places the given tasks in free slots of the user's days, from `startingDate` on,
// around pauses and what is already on the calendar.
static Response planDay(Database &db, Request &request)
{
    Fields fields(request.object());
    const auto taskIds = fields.uuidList(QStringLiteral("taskIds"), Fields::Required, kMaxBatch);
    if (taskIds.value && taskIds.value->isEmpty())
        fields.fail(QStringLiteral("taskIds deve ter ao menos um item"));
    fields.text(QStringLiteral("userPreferences"), Fields::Nullable, 5000);
    const auto cancelOverdue =
        fields.boolean(QStringLiteral("cancelOverdueSchedules"), Fields::Nullable);
    const auto startingDate =
        fields.timestamp(QStringLiteral("startingDate"), Fields::Nullable, request.zone);
    fields.check();

    QStringList ids = *taskIds.value;
    ids.removeDuplicates();
    const qint64 now = wire::nowMs();
    const qint64 notBefore = startingDate.valueOr(now);
    Transaction transaction(db);

    struct Candidate
    {
        QString id;
        QString groupKey;
        QString type;
        QVariant estimate;
    };
    QList<Candidate> candidates;
    for (const QString &id : ids) {
        QSqlQuery row = db.exec(QStringLiteral("SELECT t.group_key, t.type, t.estimate, s.id, "
                                               "s.end_date FROM tasks t LEFT JOIN schedules s ON "
                                               "s.task_id = t.id WHERE t.id = ? AND t.user_id = ?"),
                                {id, request.userId});
        if (!row.next())
            throw DomainError::notFound(QStringLiteral("Tarefa não encontrada: %1").arg(id));
        if (!row.value(3).isNull()) {
            const bool overdue = row.value(4).toLongLong() <= now;
            if (!(overdue && cancelOverdue.valueOr(false))) {
                throw DomainError::conflict(
                    QStringLiteral("A tarefa %1 já tem um horário na agenda.").arg(id));
            }
            // An overdue slot given up for a new one.
            db.exec(QStringLiteral("DELETE FROM schedules WHERE id = ? AND user_id = ?"),
                    {row.value(3), request.userId});
        }
        candidates.append({id, row.value(0).toString(), row.value(1).toString(), row.value(2)});
    }

    const auto [dayStart, dayEnd] = accounts::dayWindow(db, request.userId);
    planning::DayPlanner planner(request.zone, dayStart, dayEnd);
    for (const planning::RoutineWindow &window : planning::blockedWindows(db, request.userId))
        planner.addBlocked(window);
    QSqlQuery busy = db.exec(QStringLiteral("SELECT start_date, end_date FROM schedules WHERE "
                                            "user_id = ? AND is_canceled = 0 AND end_date > ?"),
                             {request.userId, notBefore});
    while (busy.next())
        planner.addBusy({busy.value(0).toLongLong(), busy.value(1).toLongLong()});
    const auto preferred = planning::preferredWindows(db, request.userId);

    QStringList created;
    QStringList unplaced;
    for (const Candidate &candidate : candidates) {
        planning::PlannedTask task{candidate.id,
                                   planning::effectiveMinutes(candidate.type, candidate.estimate),
                                   std::nullopt};
        if (preferred.contains(candidate.groupKey))
            task.preferred = preferred.value(candidate.groupKey);
        const auto slot = planner.place(task, notBefore);
        if (!slot) {
            unplaced << candidate.id;
            continue;
        }
        planning::ScheduleInput input;
        input.taskId = {true, candidate.id};
        input.start = {true, slot->start};
        input.end = {true, slot->end};
        created << planning::insertSchedule(db, request.userId, input);
    }
    if (!unplaced.isEmpty()) {
        // Nothing is half-planned: the caller learns which tasks did not fit.
        throw DomainError(DomainError::Kind::Unprocessable,
                          QStringLiteral("Não há horário livre para: %1")
                              .arg(unplaced.join(QStringLiteral(", "))));
    }
    transaction.commit();
    return Response::raw(planning::listSchedules(db, request.userId, created), 201);
}

void registerScheduleRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    router.add(Method::Get, QStringLiteral("/schedules"), [&db](Request &request) {
        return Response::raw(planning::listSchedules(db, request.userId));
    });
    router.add(Method::Post, QStringLiteral("/schedules"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::ScheduleInput input = planning::readNewSchedule(fields, request.zone);
        fields.check();
        Transaction transaction(db);
        const QString id = planning::insertSchedule(db, request.userId, input);
        transaction.commit();
        return Response::raw(planning::getSchedule(db, request.userId, id), 201);
    });
    router.add(Method::Put, QStringLiteral("/schedules/{id}"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::ScheduleInput input = planning::readScheduleChange(fields, request.zone);
        fields.check();
        const QString id = request.params.at(0).toLower();
        Transaction transaction(db);
        planning::applyScheduleUpdate(db, request.userId, id, input);
        transaction.commit();
        return Response::raw(planning::getSchedule(db, request.userId, id));
    });
    router.add(Method::Delete, QStringLiteral("/schedules/{id}"), [&db](Request &request) {
        if (!planning::removeSchedule(db, request.userId, request.params.at(0).toLower()))
            throw DomainError::notFound(QStringLiteral("Agendamento não encontrado."));
        return Response::noContent();
    });
    router.add(Method::Post, QStringLiteral("/schedules/agents/invoke"),
               [&db](Request &request) { return planDay(db, request); });
    router.add(Method::Post, QStringLiteral("/schedules/batch"), [&db](Request &request) {
        Fields fields(request.object());
        const auto list =
            fields.objectList(QStringLiteral("schedules"), Fields::Required, kMaxBatch);
        QList<planning::ScheduleInput> inputs;
        if (list.value) {
            for (qsizetype i = 0; i < list.value->size(); ++i) {
                Fields item = fields.nested(list.value->at(i).toObject(),
                                            QStringLiteral("schedules[%1]").arg(i));
                inputs.append(planning::readNewSchedule(item, request.zone));
                fields.merge(item);
            }
        }
        fields.check();
        Transaction transaction(db);
        QStringList ids;
        for (const planning::ScheduleInput &input : inputs)
            ids << planning::insertSchedule(db, request.userId, input);
        transaction.commit();
        return Response::raw(planning::listSchedules(db, request.userId, ids), 201);
    });
    router.add(Method::Post, QStringLiteral("/schedules/batch/update"), [&db](Request &request) {
        Fields fields(request.object());
        const auto list = fields.objectList(QStringLiteral("updates"), Fields::Required, kMaxBatch);
        QList<std::pair<QString, planning::ScheduleInput>> updates;
        if (list.value) {
            for (qsizetype i = 0; i < list.value->size(); ++i) {
                Fields item = fields.nested(list.value->at(i).toObject(),
                                            QStringLiteral("updates[%1]").arg(i));
                const auto id = item.uuid(QStringLiteral("id"), Fields::Required);
                updates.append(
                    {id.valueOr(QString()), planning::readScheduleChange(item, request.zone)});
                fields.merge(item);
            }
        }
        fields.check();
        Transaction transaction(db);
        QStringList ids;
        for (const auto &[id, input] : updates) {
            planning::applyScheduleUpdate(db, request.userId, id, input);
            ids << id;
        }
        transaction.commit();
        return Response::raw(planning::listSchedules(db, request.userId, ids));
    });
    router.add(Method::Post, QStringLiteral("/schedules/batch/delete"), [&db](Request &request) {
        return deleteBatch(db, request, planning::removeSchedule,
                           QStringLiteral("Agendamento não encontrado: %1"));
    });
}

} // namespace orvalo::service
