#pragma once

#include "service/planning/batch.h"
#include "service/planning/schedules.h"
#include "service/wire/fields.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTimeZone>

namespace orvalo::service {
class Database;
class RecordCache;
} // namespace orvalo::service

namespace orvalo::service::planning {

struct TaskInput
{
    Field<QString> title;
    Field<QString> group;
    Field<QString> categoryId;
    Field<QString> type;
    Field<int> estimate;
    Field<QString> status;
    Field<QString> comment;
};

const QStringList &taskTypes();
const QStringList &taskStatuses();

// Reads one task object; `creating` makes title required.
TaskInput readTask(Fields &fields, bool creating);
// A status change: only `status`, required.
TaskInput readTaskStatus(Fields &fields);

// A task to create, with its slot when the caller placed it at once.
struct NewTask
{
    TaskInput task;
    std::optional<ScheduleInput> slot;
};
// The "tasks" list; `withSchedules` reads each one's "schedule" too.
QList<NewTask> readNewTasks(Fields &fields, const QTimeZone &zone, bool withSchedules);
QList<Update<TaskInput>> readTaskUpdates(Fields &fields);

struct TaskFilter
{
    bool pendingOnly = false;
    QStringList ids;
};

// JSON texts: a list (in the order of `filter.ids` when given) and one record.
QByteArray listTasks(Database &db, const QString &userId, const TaskFilter &filter = {});
// The whole list of the user's tasks (or those not completed), kept in `records`
// while they are unchanged.
QByteArray listTasks(Database &db, RecordCache &records, const QString &userId, bool pendingOnly);
QByteArray getTask(Database &db, const QString &userId, const QString &id);
QJsonArray listGroups(Database &db, const QString &userId);
// True when the task exists and belongs to the user.
bool ownsTask(Database &db, const QString &userId, const QString &id);

// Inserts without a transaction of its own; returns the new identity.
// `position` orders tasks created in the same instant, as in the batch that sent them.
QString insertTask(Database &db, const QString &userId, const TaskInput &input, int position = 0);
// Applies the present fields; throws 404 for a task that is not the user's.
void applyTaskUpdate(Database &db, const QString &userId, const QString &id,
                     const TaskInput &input);
// False when there was no such task of the user.
bool removeTask(Database &db, const QString &userId, const QString &id);

// Each in a transaction of its own; JSON texts of the tasks as they now are.
QByteArray createTasks(Database &db, const QString &userId, const QList<NewTask> &tasks);
QByteArray updateTask(Database &db, const QString &userId, const QString &id,
                      const TaskInput &input);
QByteArray updateTasks(Database &db, const QString &userId,
                       const QList<Update<TaskInput>> &updates);
// The short task a status change is answered with: `estimate` a number or absent.
QJsonObject setTaskStatus(Database &db, const QString &userId, const QString &id,
                          const TaskInput &input);
// Throws 404 for a task that is not the user's; a batch removes all or none.
void deleteTask(Database &db, const QString &userId, const QString &id);
void deleteTasks(Database &db, const QString &userId, const QStringList &ids);

// The duration a task takes on the calendar when it has no estimate of its own.
int effectiveMinutes(const QString &type, const QVariant &estimate);

} // namespace orvalo::service::planning
