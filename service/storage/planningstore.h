#pragma once

#include "service/wire/planningrecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace orvalo::service {
class Database;
}

// Tasks and their slots as the database keeps them: every statement on those
// tables, read back into typed records. Keys (`groupKey`, `typeKey`) are the
// names as the rules compare them, made by the rules.
namespace orvalo::service::planningstore {

// The user's tasks (or those not completed), oldest first, each with its
// category and slot; read as they are written out.
std::unique_ptr<wire::RecordCursor<wire::Task>> tasks(Database &db, const QString &userId,
                                                      bool pendingOnly);
// The user's tasks among `ids`, in the order of `ids`.
QList<wire::Task> tasksById(Database &db, const QString &userId, const QStringList &ids);
std::optional<wire::Task> task(Database &db, const QString &userId, const QString &id);
bool hasTask(Database &db, const QString &userId, const QString &id);
// The names of the groups the user's tasks are in, in order.
QStringList groupNames(Database &db, const QString &userId);

struct TaskRow
{
    QString id;
    QString userId;
    QString title;
    QString group;
    QString groupKey;
    std::optional<QString> categoryId;
    wire::TaskType type = wire::TaskType::Standard;
    std::optional<int> estimate;
    wire::TaskStatus status = wire::TaskStatus::ToDo;
    std::optional<QString> comment;
    std::optional<qint64> conclusionDate;
    // Orders the tasks created in the same instant.
    int batchPosition = 0;
    qint64 createdAt = 0;
};
void insertTask(Database &db, const TaskRow &task);

// What a change sets; what it leaves out stays as it is.
struct TaskChange
{
    std::optional<QString> title;
    std::optional<std::optional<QString>> categoryId;
    // The group's name and key.
    std::optional<std::pair<QString, QString>> group;
    std::optional<wire::TaskType> type;
    std::optional<std::optional<int>> estimate;
    std::optional<std::optional<QString>> comment;
    // A task that becomes completed is so since `at`, unless it already was; any
    // other status clears its completion time.
    std::optional<wire::TaskStatus> status;
    qint64 at = 0;
};
void updateTask(Database &db, const QString &userId, const QString &id, const TaskChange &change);
// False when the user had no such task.
bool deleteTask(Database &db, const QString &userId, const QString &id);

// What planning a day needs of a task.
struct TaskToPlan
{
    QString groupKey;
    wire::TaskType type = wire::TaskType::Standard;
    std::optional<int> estimate;
    // The slot it already has.
    std::optional<QString> scheduleId;
    qint64 scheduleEnd = 0;
};
std::optional<TaskToPlan> taskToPlan(Database &db, const QString &userId, const QString &id);

// Every slot of the user, in the order of their start, each in its category.
std::unique_ptr<wire::RecordCursor<wire::Schedule>> schedules(Database &db, const QString &userId);
// The user's slots among `ids`, in the order of `ids`.
QList<wire::Schedule> schedulesById(Database &db, const QString &userId, const QStringList &ids);
std::optional<wire::Schedule> schedule(Database &db, const QString &userId, const QString &id);
bool taskHasSchedule(Database &db, const QString &userId, const QString &taskId);

// Where a slot is, and whether it is a task's.
struct SlotTimes
{
    bool ofTask = false;
    qint64 start = 0;
    qint64 end = 0;
};
std::optional<SlotTimes> slotTimes(Database &db, const QString &userId, const QString &id);

// A time the user's calendar is taken.
struct Busy
{
    qint64 start = 0;
    qint64 end = 0;
};
// The slots not canceled that end after `after`.
QList<Busy> busyAfter(Database &db, const QString &userId, qint64 after);

struct ScheduleRow
{
    QString id;
    QString userId;
    std::optional<QString> taskId;
    std::optional<QString> title;
    std::optional<QString> type;
    std::optional<QString> typeKey;
    // An event of its own is in the category its type names.
    std::optional<QString> categoryId;
    bool isCanceled = false;
    qint64 start = 0;
    qint64 end = 0;
    qint64 createdAt = 0;
};
void insertSchedule(Database &db, const ScheduleRow &schedule);

struct ScheduleChange
{
    qint64 start = 0;
    qint64 end = 0;
    std::optional<std::optional<QString>> title;
    // The type of an event of its own, its key and the category it names, set together.
    struct Type
    {
        std::optional<QString> type;
        std::optional<QString> typeKey;
        std::optional<QString> categoryId;
    };
    std::optional<Type> type;
    std::optional<bool> isCanceled;
    qint64 at = 0;
};
void updateSchedule(Database &db, const QString &userId, const QString &id,
                    const ScheduleChange &change);
bool deleteSchedule(Database &db, const QString &userId, const QString &id);

} // namespace orvalo::service::planningstore
