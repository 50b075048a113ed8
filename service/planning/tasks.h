#pragma once

#include "service/planning/batch.h"
#include "service/planning/schedules.h"
#include "service/wire/fields.h"
#include "service/wire/planningrecords.h"

#include <QTimeZone>
#include <memory>

namespace orvalo::service {
class Database;
}

namespace orvalo::service::planning {

struct TaskInput
{
    Field<QString> title;
    Field<QString> group;
    Field<QString> categoryId;
    Field<wire::TaskType> type;
    Field<int> estimate;
    Field<wire::TaskStatus> status;
    Field<QString> comment;
};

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

// The user's tasks (or those not completed), oldest first, read as they are written out.
std::unique_ptr<wire::RecordCursor<wire::Task>> listTasks(Database &db, const QString &userId,
                                                          bool pendingOnly);
// Throws 404 for a task that is not the user's.
wire::Task getTask(Database &db, const QString &userId, const QString &id);
QStringList listGroups(Database &db, const QString &userId);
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

// Each in a transaction of its own; the tasks as they now are, in the order given.
QList<wire::Task> createTasks(Database &db, const QString &userId, const QList<NewTask> &tasks);
wire::Task updateTask(Database &db, const QString &userId, const QString &id,
                      const TaskInput &input);
QList<wire::Task> updateTasks(Database &db, const QString &userId,
                              const QList<Update<TaskInput>> &updates);
// Throws 404 for a task that is not the user's; a batch removes all or none.
void deleteTask(Database &db, const QString &userId, const QString &id);
void deleteTasks(Database &db, const QString &userId, const QStringList &ids);

// The duration a task takes on the calendar when it has no estimate of its own.
int effectiveMinutes(wire::TaskType type, const std::optional<int> &estimate);

} // namespace orvalo::service::planning
