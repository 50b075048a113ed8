#include "service/http/batchdelete.h"
#include "service/http/routes.h"
#include "service/planning/schedules.h"
#include "service/planning/tasks.h"
#include "service/storage/database.h"
#include "service/wire/domainerror.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace orvalo::service {

static bool pendingOnly(const Request &request)
{
    const QString value = request.query.queryItemValue(QStringLiteral("pendingOnly"));
    if (value.isEmpty() || value == QLatin1String("false"))
        return false;
    if (value == QLatin1String("true"))
        return true;
    throw DomainError::invalid(QStringList{QStringLiteral("pendingOnly deve ser true ou false")});
}

// Reads `tasks`, inserts them (and their placements when asked) in one transaction,
// and answers them in the order sent.
static Response createTasks(Database &db, Request &request, bool withSchedules)
{
    Fields fields(request.object());
    const auto list = fields.objectList(QStringLiteral("tasks"), Fields::Required, kMaxBatch);
    if (list.value && list.value->isEmpty())
        fields.fail(QStringLiteral("tasks deve ter ao menos um item"));
    QList<planning::TaskInput> tasks;
    QList<std::optional<planning::ScheduleInput>> placements;
    if (list.value) {
        for (qsizetype i = 0; i < list.value->size(); ++i) {
            const QJsonObject object = list.value->at(i).toObject();
            Fields item = fields.nested(object, QStringLiteral("tasks[%1]").arg(i));
            tasks.append(planning::readTask(item, true));
            std::optional<planning::ScheduleInput> slot;
            if (withSchedules && object.value(QStringLiteral("schedule")).isObject()) {
                Fields slotFields = item.nested(object.value(QStringLiteral("schedule")).toObject(),
                                                QStringLiteral("schedule"));
                slot = planning::readNewSchedule(slotFields, request.zone);
                item.merge(slotFields);
            } else if (withSchedules && !object.value(QStringLiteral("schedule")).isNull() &&
                       object.contains(QStringLiteral("schedule"))) {
                item.fail(QStringLiteral("tasks[%1].schedule deve ser um objeto").arg(i));
            }
            placements.append(slot);
            fields.merge(item);
        }
    }
    fields.check();
    Transaction transaction(db);
    QStringList ids;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const QString id = planning::insertTask(db, request.userId, tasks.at(i), int(i));
        ids << id;
        if (placements.at(i)) {
            planning::ScheduleInput slot = *placements.at(i);
            slot.taskId.present = true;
            slot.taskId.value = id;
            planning::insertSchedule(db, request.userId, slot);
        }
    }
    transaction.commit();
    planning::TaskFilter filter;
    filter.ids = ids;
    return Response::raw(planning::listTasks(db, request.userId, filter), 201);
}

void registerTaskRoutes(Router &router, ServiceContext &context)
{
    Database &db = context.db;
    router.add(Method::Get, QStringLiteral("/tasks"), [&db](Request &request) {
        return Response::raw(planning::listTasks(db, request.userId));
    });
    router.add(Method::Get, QStringLiteral("/tasks/schedules"), [&db](Request &request) {
        planning::TaskFilter filter;
        filter.pendingOnly = pendingOnly(request);
        return Response::raw(planning::listTasks(db, request.userId, filter));
    });
    router.add(Method::Get, QStringLiteral("/tasks/groups"), [&db](Request &request) {
        return Response::json(planning::listGroups(db, request.userId));
    });
    router.add(Method::Post, QStringLiteral("/tasks"),
               [&db](Request &request) { return createTasks(db, request, false); });
    router.add(Method::Post, QStringLiteral("/tasks/with-schedules"),
               [&db](Request &request) { return createTasks(db, request, true); });
    router.add(Method::Put, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        Fields fields(request.object());
        const planning::TaskInput input = planning::readTask(fields, false);
        fields.check();
        const QString id = request.params.at(0).toLower();
        Transaction transaction(db);
        planning::applyTaskUpdate(db, request.userId, id, input);
        transaction.commit();
        return Response::raw(planning::getTask(db, request.userId, id));
    });
    router.add(Method::Patch, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        Fields fields(request.object());
        planning::TaskInput input;
        input.status = fields.oneOf(
            QStringLiteral("status"),
            {QStringLiteral("ToDo"), QStringLiteral("InProgress"), QStringLiteral("Completed")},
            Fields::Required);
        fields.check();
        const QString id = request.params.at(0).toLower();
        Transaction transaction(db);
        planning::applyTaskUpdate(db, request.userId, id, input);
        transaction.commit();
        // A status change is answered as a short task, whose estimate is a number
        // or absent, never null.
        QJsonObject task =
            QJsonDocument::fromJson(planning::getTask(db, request.userId, id)).object();
        if (task.value(QStringLiteral("estimate")).isNull())
            task.remove(QStringLiteral("estimate"));
        return Response::json(task);
    });
    router.add(Method::Delete, QStringLiteral("/tasks/{id}"), [&db](Request &request) {
        if (!planning::removeTask(db, request.userId, request.params.at(0).toLower()))
            throw DomainError::notFound(QStringLiteral("Tarefa não encontrada."));
        return Response::noContent();
    });
    router.add(Method::Post, QStringLiteral("/tasks/batch/update"), [&db](Request &request) {
        Fields fields(request.object());
        const auto list = fields.objectList(QStringLiteral("updates"), Fields::Required, kMaxBatch);
        QList<std::pair<QString, planning::TaskInput>> updates;
        if (list.value) {
            for (qsizetype i = 0; i < list.value->size(); ++i) {
                Fields item = fields.nested(list.value->at(i).toObject(),
                                            QStringLiteral("updates[%1]").arg(i));
                const auto id = item.uuid(QStringLiteral("id"), Fields::Required);
                updates.append({id.valueOr(QString()), planning::readTask(item, false)});
                fields.merge(item);
            }
        }
        fields.check();
        // All or nothing: one unknown task leaves every other one untouched.
        Transaction transaction(db);
        QStringList ids;
        for (const auto &[id, input] : updates) {
            planning::applyTaskUpdate(db, request.userId, id, input);
            ids << id;
        }
        transaction.commit();
        planning::TaskFilter filter;
        filter.ids = ids;
        return Response::raw(planning::listTasks(db, request.userId, filter));
    });
    router.add(Method::Post, QStringLiteral("/tasks/batch/delete"), [&db](Request &request) {
        return deleteBatch(db, request, planning::removeTask,
                           QStringLiteral("Tarefa não encontrada: %1"));
    });
}

} // namespace orvalo::service
