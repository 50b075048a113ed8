/*
 * Reads tasks from requests and creates, changes, lists and deletes them, alone or in batches. A
 * task has a group name and possibly a category, and insertTask and applyTaskUpdate keep the two
 * in step: a chosen category sets the group name, and a group name that matches a category links
 * to it. Those two functions open no transaction; the batch functions around them do the grouping.
 * createTasks also stores a slot for a new task through insertSchedule, so the slot rules apply
 * there as well.
 */
#include "service/planning/tasks.h"

#include "service/planning/categories.h"
#include "service/storage/categorystore.h"
#include "service/storage/database.h"
#include "service/storage/planningstore.h"
#include "service/wire/formats.h"
#include "service/wire/wording.h"

namespace orvalo::service::planning {

TaskInput readTask(Fields &fields, bool creating)
{
    TaskInput input;
    // NotBlank holds for updates too: the title may be left out then, but not emptied.
    input.title = fields.text(QStringLiteral("title"),
                              (creating ? Fields::Required : 0) | Fields::NotBlank, 500);
    input.group = fields.text(QStringLiteral("group"), Fields::Optional, 100);
    input.categoryId = fields.uuid(QStringLiteral("categoryId"), Fields::Nullable);
    input.type = fields.choice<wire::TaskType>(QStringLiteral("type"), wire::taskTypeNames(),
                                               Fields::Optional);
    // The upper bound is one week in minutes, 7 * 24 * 60 = 10080.
    input.estimate =
        fields.wholeNumber(QStringLiteral("estimate"), Fields::Nullable, 1, 7 * 24 * 60);
    input.status = fields.choice<wire::TaskStatus>(QStringLiteral("status"),
                                                   wire::taskStatusNames(), Fields::Optional);
    input.comment = fields.text(QStringLiteral("comment"), Fields::Nullable, 5000);
    return input;
}

// Leaves the other fields as not sent, so applying the result through applyTaskUpdate changes the
// status and nothing else about the task.
TaskInput readTaskStatus(Fields &fields)
{
    TaskInput input;
    input.status = fields.choice<wire::TaskStatus>(QStringLiteral("status"),
                                                   wire::taskStatusNames(), Fields::Required);
    return input;
}

QList<NewTask> readNewTasks(Fields &fields, const QTimeZone &zone, bool withSchedules)
{
    return fields.objects(QStringLiteral("tasks"), Fields::Required | Fields::NonEmpty, kMaxBatch,
                          [&](Fields &item, qsizetype i) {
                              NewTask task{readTask(item, true), std::nullopt};
                              const QJsonValue schedule =
                                  item.object().value(QStringLiteral("schedule"));
                              // An object is read as a slot, null or a missing field means no
                              // slot, and anything else is a failure. Without withSchedules the
                              // field is ignored.
                              if (withSchedules && schedule.isObject()) {
                                  Fields slot =
                                      item.nested(schedule.toObject(), QStringLiteral("schedule"));
                                  task.slot = readNewSchedule(slot, zone);
                                  // The slot was read through a Fields of its own; merging brings
                                  // its outcome back to the task's, where it would otherwise be
                                  // lost with the local.
                                  item.merge(slot);
                              } else if (withSchedules && !schedule.isNull() &&
                                         item.has(QStringLiteral("schedule"))) {
                                  // With i at 2, the message names tasks[2].schedule.
                                  item.fail(wire::text(wire::Reply::FieldNotObject)
                                                .arg(QStringLiteral("tasks[%1].schedule").arg(i)));
                              }
                              return task;
                          });
}

QList<Update<TaskInput>> readTaskUpdates(Fields &fields)
{
    return readUpdates(fields, [](Fields &item) { return readTask(item, false); });
}

// The minutes the planner reserves for a task. An estimate of 45 gives 45; without one, a Quick
// task gets 5 and other types get 30.
int effectiveMinutes(wire::TaskType type, const std::optional<int> &estimate)
{
    if (estimate && *estimate > 0)
        return *estimate;
    return type == wire::TaskType::Quick ? 5 : 30;
}

std::unique_ptr<wire::RecordCursor<wire::Task>> listTasks(Database &db, const QString &userId,
                                                          bool pendingOnly)
{
    return planningstore::tasks(db, userId, pendingOnly);
}

wire::Task getTask(Database &db, const QString &userId, const QString &id)
{
    std::optional<wire::Task> task;
    if (wire::isUuid(id))
        task = planningstore::task(db, userId, id);
    if (!task)
        throw wire::error(wire::Reply::TaskNotFound);
    return std::move(*task);
}

bool ownsTask(Database &db, const QString &userId, const QString &id)
{
    return planningstore::hasTask(db, userId, id);
}

QStringList listGroups(Database &db, const QString &userId)
{
    return planningstore::groupNames(db, userId);
}

// The category a task's group names, and the group spelled as that category is.
static std::pair<std::optional<QString>, QString> resolveGroup(Database &db, const QString &userId,
                                                               const QString &group)
{
    const auto category = categoryByName(db, userId, group);
    if (category)
        return {category->id, category->name};
    // A group that matches no category is not an error: it keeps its own spelling and has no
    // category.
    return {std::nullopt, group};
}

// Unlike a group name, a category id has to match one of the user's categories, otherwise this
// throws.
static CategoryName chosenCategory(Database &db, const QString &userId, const QString &id)
{
    const auto category = categorystore::categoryById(db, userId, id);
    if (!category)
        throw wire::error(wire::Reply::CategoryNotFound);
    return *category;
}

QString insertTask(Database &db, const QString &userId, const TaskInput &input, int position)
{
    planningstore::TaskRow task;
    task.id = wire::newId();
    task.userId = userId;
    task.title = input.title.valueOr(QString()).trimmed();
    task.createdAt = wire::nowMs();
    // A category id wins over a group sent along with it; the group then takes the category's name
    // and the sent text is ignored.
    if (input.categoryId.value) {
        const CategoryName category = chosenCategory(db, userId, *input.categoryId.value);
        task.categoryId = category.id;
        task.group = category.name;
    } else {
        QString group = input.group.valueOr(QString()).trimmed();
        if (group.isEmpty())
            group = defaultGroupName(db, userId);
        std::tie(task.categoryId, task.group) = resolveGroup(db, userId, group);
    }
    // Derived only after the group is settled, because resolveGroup may have swapped in the
    // category's spelling. planDay uses this key to find the group's preferred window.
    task.groupKey = nameKey(task.group);
    task.type = input.type.valueOr(wire::TaskType::Standard);
    task.estimate = input.estimate.value;
    task.status = input.status.valueOr(wire::TaskStatus::ToDo);
    task.comment = input.comment.value;
    // A task created as already completed is concluded at the moment of its creation.
    if (task.status == wire::TaskStatus::Completed)
        task.conclusionDate = task.createdAt;
    // The index within the batch. Tasks inserted in quick succession can share the same createdAt
    // millisecond, so the time alone does not tell their order.
    task.batchPosition = position;
    planningstore::insertTask(db, task);
    return task.id;
}

void applyTaskUpdate(Database &db, const QString &userId, const QString &id, const TaskInput &input)
{
    // The id format is tested first, because ownsTask passes the id to the store as it is.
    if (!wire::isUuid(id) || !ownsTask(db, userId, id))
        throw wire::error(wire::Reply::TaskNotFound);
    planningstore::TaskChange change;
    change.at = wire::nowMs();
    if (input.title.value)
        change.title = input.title.value->trimmed();
    // Three cases in order of precedence: a category id sets both category and group; a group
    // alone resolves its category by name; a null category without a group only removes the link.
    // If none applies, both stay as they are.
    if (input.categoryId.value) {
        const CategoryName category = chosenCategory(db, userId, *input.categoryId.value);
        change.categoryId = category.id;
        change.group = {category.name, nameKey(category.name)};
    } else if (input.group.value) {
        QString group = input.group.value->trimmed();
        // A blank group moves the task to the default group; it does not leave the task without
        // one.
        if (group.isEmpty())
            group = defaultGroupName(db, userId);
        std::optional<QString> categoryId;
        std::tie(categoryId, group) = resolveGroup(db, userId, group);
        // Written even when no category matched, so that the link to the previous group's category
        // does not survive the move.
        change.categoryId = categoryId;
        change.group = {group, nameKey(group)};
    } else if (input.categoryId.isNull()) {
        // An empty optional as the value asks for no category, which differs from leaving
        // change.categoryId untouched. The group name stays.
        change.categoryId = std::optional<QString>();
    }
    change.type = input.type.value;
    // Goes by present, so a null clears the estimate, and effectiveMinutes then falls back to the
    // default for the type. The comment below is handled the same way.
    if (input.estimate.present)
        change.estimate = input.estimate.value;
    if (input.comment.present)
        change.comment = input.comment.value;
    change.status = input.status.value;
    planningstore::updateTask(db, userId, id, change);
}

bool removeTask(Database &db, const QString &userId, const QString &id)
{
    return wire::isUuid(id) && planningstore::deleteTask(db, userId, id);
}

QList<wire::Task> createTasks(Database &db, const QString &userId, const QList<NewTask> &tasks)
{
    // One transaction for tasks and slots: if a slot is refused, for instance because it is marked
    // canceled, none of the batch is committed.
    Transaction transaction(db);
    QStringList created;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        // The task has to be stored before its slot, since insertSchedule looks it up and throws
        // if it is not there.
        const QString id = insertTask(db, userId, tasks.at(i).task, int(i));
        created << id;
        if (tasks.at(i).slot) {
            ScheduleInput slot = *tasks.at(i).slot;
            // Replaces whatever taskId the nested schedule carried, as the id of the new task did
            // not exist when the request was read.
            slot.taskId = {true, id};
            insertSchedule(db, userId, slot);
        }
    }
    transaction.commit();
    return planningstore::tasksById(db, userId, created);
}

wire::Task updateTask(Database &db, const QString &userId, const QString &id,
                      const TaskInput &input)
{
    applyAll(db, userId, QList<Update<TaskInput>>{{id, input}}, applyTaskUpdate);
    return getTask(db, userId, id);
}

QList<wire::Task> updateTasks(Database &db, const QString &userId,
                              const QList<Update<TaskInput>> &updates)
{
    // The updated tasks are read again by the ids applyAll returns, so the result shows group
    // names and categories as they were resolved.
    return planningstore::tasksById(db, userId, applyAll(db, userId, updates, applyTaskUpdate));
}

void deleteTask(Database &db, const QString &userId, const QString &id)
{
    if (!removeTask(db, userId, id))
        throw wire::error(wire::Reply::TaskNotFound);
}

void deleteTasks(Database &db, const QString &userId, const QStringList &ids)
{
    // removeTask returns false for a malformed or unknown id, and the batch turns that into an
    // error naming the id.
    removeAllOrNone(db, userId, ids, removeTask, wire::Reply::TaskNotFoundById);
}

} // namespace orvalo::service::planning
