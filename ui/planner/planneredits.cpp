/*
 * Turns planner changes into optimistic edits and hands them to the store's optimisticWrite. An
 * edit bundles a local change, the service request, an optional step that takes the service's
 * answer, a local revert, the failure sentence and a refetch. Some of these steps run after the
 * building method has returned, so they hold copies of the arguments and plain pointers to the
 * store and services, which must outlive the write. What the local change replaces is kept in
 * shared state for the revert to read.
 */
#include "planneredits.h"

#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/store/calendardataprovider.h"

#include <QUuid>

namespace orvalo::ui {
namespace {

QDateTime now()
{
    return QDateTime::currentDateTime();
}

// Runs `revert` after `step`'s own, and `apply` before.
template <typename Answer>
OptimisticEdit<Answer> withAlongside(OptimisticEdit<Answer> edit,
                                     const PlannerEdits::Alongside &alongside)
{
    // The capture copies the old step before the assignment replaces it, so the new step calls the
    // old one and not itself. An edit with no extra step is left as it was.
    if (alongside.apply)
        edit.apply = [apply = edit.apply, extra = alongside.apply] {
            extra();
            apply();
        };
    // The order is the mirror of apply: the extra change was made first, so it is undone last.
    if (alongside.revert)
        edit.revert = [revert = edit.revert, extra = alongside.revert] {
            revert();
            extra();
        };
    return edit;
}

} // namespace

PlannerEdits::PlannerEdits(CalendarDataProvider &store, ServiceTables &services)
    : m_store(store), m_services(services)
{}

// The prefix marks ids made up locally, and the random UUID keeps several pending records apart.
QString PlannerEdits::placeholderId()
{
    return QStringLiteral("temp-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// Builds the record shown before the service has answered. It changes nothing in the store; the
// caller adds it.
Task PlannerEdits::provisionalTask(const QString &title, const QString &group, TaskType type,
                                   std::optional<int> estimate) const
{
    Task task;
    task.id = placeholderId();
    task.userId = m_store.userId();
    task.title = title;
    task.group = group;
    // A group name with no matching category leaves both category fields unset, and the task keeps
    // just the name.
    if (const auto category = m_store.categoryNamed(group)) {
        task.categoryId = category->id;
        task.category = CategoryRef{category->id, category->name, category->color};
    }
    task.type = type;
    task.estimate = estimate;
    // One reading of the clock fills both fields, so a new record doesn't look as if it had been
    // updated later.
    task.createdAt = task.updatedAt = now();
    return task;
}

// Serves for a task's slot and for an event alike: with an empty taskId the schedule's task link
// stays unset.
Schedule PlannerEdits::provisionalSchedule(const QString &taskId, const QDateTime &start,
                                           const QDateTime &end,
                                           const std::optional<QString> &categoryId) const
{
    Schedule schedule;
    schedule.id = placeholderId();
    schedule.userId = m_store.userId();
    if (!taskId.isEmpty())
        schedule.taskId = taskId;
    schedule.categoryId = categoryId;
    // toLocalTime() changes how the moment is expressed, not the moment itself.
    schedule.startDate = start.toLocalTime();
    schedule.endDate = end.toLocalTime();
    schedule.createdAt = schedule.updatedAt = now();
    return schedule;
}

QCoro::Task<bool> PlannerEdits::renameTask(QString taskId, QString title, QString message,
                                           Alongside alongside)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    // Filled by the local change and read by the revert. The steps are separate closures with
    // their own copies of what they capture, so the old values must sit behind a shared pointer
    // for the revert to see them.
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.title = title;
    OptimisticEdit<QJsonValue> edit{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                    [=] {
                                        TaskChanges changes;
                                        changes.title = title;
                                        return tasks->updateTask(taskId, changes);
                                    },
                                    {},
                                    [=] { store->applyTaskPatch(taskId, *undo); },
                                    message,
                                    {},
                                    [store] { store->refetchTasks(); }};
    // For an edit with an answer type the write yields an optional answer, and callers only want
    // to know whether there was one. An answer holding a JSON null still counts as success. The
    // lambda captures nothing and takes its inputs as parameters, which live in the coroutine's
    // frame while it waits.
    return [](CalendarDataProvider *store, OptimisticEdit<QJsonValue> edit) -> QCoro::Task<bool> {
        auto writing = store->optimisticWrite(std::move(edit));
        co_return (co_await std::move(writing)).has_value();
    }(store, withAlongside(std::move(edit), alongside));
}

// The local patch carries both the name and the id of the category, while the request names it
// only.
QCoro::Task<bool> PlannerEdits::changeTaskCategory(QString taskId, QString name, QString message)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.group = name;
    // The id is looked up just for the local copy; a name the store doesn't know gives no id and
    // the change still goes on.
    const auto category = m_store.categoryNamed(name);
    patch.categoryId = category ? std::optional(category->id) : std::nullopt;
    OptimisticEdit<QJsonValue> edit{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                    [=] {
                                        TaskChanges changes;
                                        changes.group = name;
                                        return tasks->updateTask(taskId, changes);
                                    },
                                    {},
                                    [=] { store->applyTaskPatch(taskId, *undo); },
                                    message,
                                    {},
                                    [store] { store->refetchTasks(); }};
    return [](CalendarDataProvider *store, OptimisticEdit<QJsonValue> edit) -> QCoro::Task<bool> {
        auto writing = store->optimisticWrite(std::move(edit));
        co_return (co_await std::move(writing)).has_value();
    }(store, std::move(edit));
}

// The counterpart of changeTaskCategory(): here the id is given and sent, and the name is looked
// up for the local copy.
QCoro::Task<bool> PlannerEdits::moveTaskToCategory(QString taskId, QString categoryId)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    const auto category = m_store.category(categoryId);
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.categoryId = categoryId;
    // An id the store doesn't know gives an empty group name locally; the request is the same
    // either way.
    patch.group = category ? category->name : QString();
    OptimisticEdit<QJsonValue> edit{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                    [=] {
                                        TaskChanges changes;
                                        changes.categoryId = std::optional(categoryId);
                                        return tasks->updateTask(taskId, changes);
                                    },
                                    {},
                                    [=] { store->applyTaskPatch(taskId, *undo); },
                                    QStringLiteral("Não foi possível mover a tarefa de categoria."),
                                    {},
                                    [store] { store->refetchTasks(); }};
    return [](CalendarDataProvider *store, OptimisticEdit<QJsonValue> edit) -> QCoro::Task<bool> {
        auto writing = store->optimisticWrite(std::move(edit));
        co_return (co_await std::move(writing)).has_value();
    }(store, std::move(edit));
}

// Completing and reopening take the same path, with the status chosen by `completed`. `alongside`
// lets a caller tie a further local change to this one, applied before it and undone after it.
QCoro::Task<bool> PlannerEdits::setTaskStatus(QString taskId, bool completed, QString message,
                                              Alongside alongside)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.status = completed ? TaskStatus::Completed : TaskStatus::ToDo;
    // The completion time comes from the local clock and goes only into the local patch; the
    // request sends the status alone.
    patch.conclusionDate = completed ? std::optional(now()) : std::nullopt;
    const TaskStatus status = *patch.status;
    OptimisticEdit<TaskSummary> edit{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                     [=] { return tasks->updateTaskStatus(taskId, status); },
                                     {},
                                     [=] { store->applyTaskPatch(taskId, *undo); },
                                     message,
                                     {},
                                     [store] { store->refetchTasks(); }};
    return [](CalendarDataProvider *store, OptimisticEdit<TaskSummary> edit) -> QCoro::Task<bool> {
        auto writing = store->optimisticWrite(std::move(edit));
        co_return (co_await std::move(writing)).has_value();
    }(store, withAlongside(std::move(edit), alongside));
}

// The removed task is kept whole so that the revert can add it again.
QCoro::Task<bool> PlannerEdits::deleteTask(QString taskId, QString message)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    auto removed = std::make_shared<std::optional<Task>>();
    OptimisticEdit<void> edit{[=] { *removed = store->removeTaskLocal(taskId); },
                              [=] { return tasks->deleteTask(taskId); },
                              {},
                              [=] {
                                  // Empty when the store held no such task, in which case there is
                                  // nothing to add back.
                                  if (*removed)
                                      store->addTaskLocal(**removed);
                              },
                              message,
                              {},
                              [store] { store->refetchTasks(); }};
    return store->optimisticWrite(std::move(edit));
}

// Removes the slot and keeps the task. A task without a slot is refused before any local change.
QCoro::Task<bool> PlannerEdits::unscheduleTask(QString taskId, QString message)
{
    const auto task = m_store.task(taskId);
    if (!task || !task->schedule)
        return []() -> QCoro::Task<bool> { co_return false; }();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // Copied before the local change clears the slot from the task. The request needs its id, and
    // the revert puts the whole record back.
    const Schedule slot = *task->schedule;
    OptimisticEdit<void> edit{[=] { store->applyScheduleOnTask(taskId, std::nullopt); },
                              [=] { return schedules->deleteSchedule(slot.id); },
                              {},
                              [=] { store->applyScheduleOnTask(taskId, slot); },
                              message,
                              {},
                              [store] { store->refetchTasks(); }};
    return store->optimisticWrite(std::move(edit));
}

// Gives a slot to a task that has none; a task that already has one is refused here and belongs to
// moveTaskSlot().
QCoro::Task<bool> PlannerEdits::scheduleTask(QString taskId, QDateTime start, QDateTime end,
                                             QString message)
{
    const auto task = m_store.task(taskId);
    // A task still under a placeholder id is turned away as well, since the request would name the
    // task by that id.
    if (!task || task->schedule || isPlaceholder(taskId))
        return []() -> QCoro::Task<bool> { co_return false; }();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // Takes the task's own category, so the slot can be drawn with it before the answer arrives.
    const Schedule provisional = provisionalSchedule(taskId, start, end, task->categoryId);
    OptimisticEdit<Schedule> edit{[=] { store->applyScheduleOnTask(taskId, provisional); },
                                  [=] {
                                      NewSchedule slot;
                                      slot.taskId = taskId;
                                      slot.start = start;
                                      slot.end = end;
                                      return schedules->createSchedule(slot);
                                  },
                                  [=](const Schedule &created) {
                                      // Starts from the provisional slot, so the task and user ids
                                      // stay, and takes the rest from the service's answer.
                                      Schedule placed = provisional;
                                      // The real id matters for what follows: moveTaskSlot() and
                                      // unscheduleTask() send the id they find on the task's slot.
                                      placed.id = created.id;
                                      placed.startDate = created.startDate;
                                      placed.endDate = created.endDate;
                                      placed.categoryId = created.categoryId;
                                      placed.createdAt = created.createdAt;
                                      placed.updatedAt = created.updatedAt;
                                      store->applyScheduleOnTask(taskId, placed);
                                  },
                                  [=] { store->applyScheduleOnTask(taskId, std::nullopt); },
                                  message,
                                  {},
                                  [store] { store->refetchTasks(); }};
    // Reduces the created schedule to a success flag, since the step above has already put it on
    // the task.
    return [](CalendarDataProvider *store, OptimisticEdit<Schedule> edit) -> QCoro::Task<bool> {
        auto writing = store->optimisticWrite(std::move(edit));
        co_return (co_await std::move(writing)).has_value();
    }(store, std::move(edit));
}

// Moves an existing slot and, when `estimate` is set, may change the task's estimate in the same
// edit. Without a value the estimate is neither patched nor sent.
QCoro::Task<bool> PlannerEdits::moveTaskSlot(QString taskId, QDateTime start, QDateTime end,
                                             std::optional<int> estimate, QString message)
{
    const auto task = m_store.task(taskId);
    if (!task || !task->schedule)
        return []() -> QCoro::Task<bool> { co_return false; }();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    TaskService *tasks = &m_services.task;
    const QString slotId = task->schedule->id;
    // True only for a given estimate that differs from the stored one: 30 against a stored 30
    // costs no second request, while 30 against a task without an estimate does.
    const bool newEstimate = estimate && task->estimate != estimate;
    auto slotUndo = std::make_shared<SchedulePatch>();
    auto taskUndo = std::make_shared<TaskPatch>();
    SchedulePatch times;
    times.startDate = start.toLocalTime();
    times.endDate = end.toLocalTime();
    // Stays empty when the estimate is unchanged, so the local change and the revert can apply it
    // without a separate case.
    TaskPatch length;
    if (newEstimate)
        length.estimate = estimate;
    // One edit covers both records, so the slot's times and the task's estimate are changed and
    // reverted together.
    OptimisticEdit<void> edit{[=] {
                                  *slotUndo = store->applyTaskSchedulePatch(taskId, times);
                                  *taskUndo = store->applyTaskPatch(taskId, length);
                              },
                              [=]() -> QCoro::Task<void> {
                                  // The dates go first, and the estimate is sent only once they
                                  // have been accepted; an exception here skips the second
                                  // request. The captures live in the closure, not in the
                                  // coroutine's frame, so the edit has to stay alive across both
                                  // waits.
                                  co_await schedules->updateScheduleDates(slotId, start, end);
                                  if (newEstimate) {
                                      TaskChanges changes;
                                      changes.estimate = estimate;
                                      co_await tasks->updateTask(taskId, changes);
                                  }
                              },
                              {},
                              [=] {
                                  // Undoes the two patches in the opposite order to the one they
                                  // were applied in.
                                  store->applyTaskPatch(taskId, *taskUndo);
                                  store->applyTaskSchedulePatch(taskId, *slotUndo);
                              },
                              message,
                              {},
                              [store] { store->refetchTasks(); }};
    return store->optimisticWrite(std::move(edit));
}

// Sets the estimate and, if the task has a slot, stretches or shrinks the slot to the same length.
// The start stays fixed and only the end moves. A task without a slot just gets the new estimate
// and type.
QCoro::Task<bool> PlannerEdits::changeDuration(QString taskId, int minutes)
{
    // The type follows from the length, so the two are always changed as a pair, both in the patch
    // and in the request.
    const TaskType type = typeForMinutes(minutes);
    const auto task = m_store.task(taskId);
    if (!task)
        return []() -> QCoro::Task<bool> { co_return false; }();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    TaskService *tasks = &m_services.task;
    // Empty for a task without a slot. The later steps test this copy and don't look at the task
    // again, so they agree even if the store has changed in the meantime.
    std::optional<std::pair<QString, QDateTime>> slot;
    QDateTime newEnd;
    if (task->schedule) {
        const QDateTime start = task->schedule->startDate;
        // A slot starting at 09:00 with 90 minutes ends at 10:30. The factor is widened before
        // multiplying, so a large number of minutes does not overflow an int.
        newEnd = start.addSecs(qint64(minutes) * 60);
        slot = std::pair(task->schedule->id, start);
    }
    auto taskUndo = std::make_shared<TaskPatch>();
    auto slotUndo = std::make_shared<SchedulePatch>();
    TaskPatch length;
    length.estimate = minutes;
    length.type = type;
    SchedulePatch stretch;
    // Only the end is patched locally, whereas the request sends both dates and repeats the old
    // start.
    if (slot)
        stretch.endDate = newEnd;
    OptimisticEdit<void> edit{[=] {
                                  *taskUndo = store->applyTaskPatch(taskId, length);
                                  if (slot)
                                      *slotUndo = store->applyTaskSchedulePatch(taskId, stretch);
                              },
                              [=]() -> QCoro::Task<void> {
                                  // The task is updated before the slot here, the reverse of
                                  // moveTaskSlot(), and a failure at this point leaves the slot
                                  // request unsent.
                                  TaskChanges changes;
                                  changes.estimate = std::optional(minutes);
                                  changes.type = type;
                                  co_await tasks->updateTask(taskId, changes);
                                  if (slot)
                                      co_await schedules->updateScheduleDates(slot->first,
                                                                              slot->second, newEnd);
                              },
                              {},
                              [=] {
                                  store->applyTaskPatch(taskId, *taskUndo);
                                  if (slot)
                                      store->applyTaskSchedulePatch(taskId, *slotUndo);
                              },
                              QStringLiteral("Não foi possível atualizar a duração."),
                              {},
                              [store] { store->refetchTasks(); }};
    return store->optimisticWrite(std::move(edit));
}

// Shows the task under a placeholder id until the service names it, and answers the id the service
// gave, or nothing if none was recorded.
QCoro::Task<std::optional<QString>>
PlannerEdits::createTask(QString title, QString group, TaskType type, int estimate, QString message)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    const Task provisional = provisionalTask(title, group, type, estimate);
    const QString placeholder = provisional.id;
    // Carries the new id out of the success step, because the write's own answer is the list of
    // ids and the caller wants a single one.
    auto created = std::make_shared<std::optional<QString>>();
    OptimisticEdit<QStringList> edit{[=] { store->addTaskLocal(provisional); },
                                     [=] {
                                         NewTask task;
                                         task.title = title;
                                         task.group = group;
                                         task.type = type;
                                         task.estimate = estimate;
                                         return tasks->createTasks({task});
                                     },
                                     [=](const QStringList &ids) {
                                         // An answer without ids is treated as an error even
                                         // though the request itself went through. Throwing before
                                         // the lines below leaves the placeholder in place and
                                         // `created` empty, and keeps first() from being called on
                                         // an empty list.
                                         if (ids.isEmpty())
                                             throw OperationError(
                                                 QStringLiteral("No task was created"));
                                         // One task was sent, so the first id is the one that
                                         // belongs to the placeholder.
                                         store->replaceTaskId(placeholder, ids.first());
                                         *created = ids.first();
                                     },
                                     [=] { store->removeTaskLocal(placeholder); },
                                     message,
                                     {},
                                     [store] { store->refetchTasks(); }};
    return
        [](CalendarDataProvider *store, OptimisticEdit<QStringList> edit,
           std::shared_ptr<std::optional<QString>> created) -> QCoro::Task<std::optional<QString>> {
            // The write's result is awaited but not used: `created` is filled only after the
            // placeholder has been replaced, so it is the stricter sign of success.
            auto writing = store->optimisticWrite(std::move(edit));
            co_await std::move(writing);
            co_return *created;
        }(store, std::move(edit), created);
}

// Moves an event that belongs to no task. Its record is in the store's standalone schedules, so
// the patch, the revert and the refetch all go there and not to the tasks.
QCoro::Task<bool> PlannerEdits::moveStandaloneEvent(QString scheduleId, QDateTime start,
                                                    QDateTime end, QString message)
{
    // Refuses an id that is not a standalone schedule, such as that of a task, before anything is
    // changed or sent.
    if (!m_store.standaloneSchedule(scheduleId))
        return []() -> QCoro::Task<bool> { co_return false; }();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    auto undo = std::make_shared<SchedulePatch>();
    SchedulePatch times;
    times.startDate = start.toLocalTime();
    times.endDate = end.toLocalTime();
    OptimisticEdit<void> edit{
        [=] { *undo = store->applyStandaloneSchedulePatch(scheduleId, times); },
        [=] { return schedules->updateScheduleDates(scheduleId, start, end); },
        {},
        [=] { store->applyStandaloneSchedulePatch(scheduleId, *undo); },
        message,
        {},
        [store] { store->refetchSchedulesWithoutTasks(); }};
    return store->optimisticWrite(std::move(edit));
}

// Has no check up front, unlike moveStandaloneEvent(): an id the store doesn't hold still builds
// an edit with its delete request.
QCoro::Task<bool> PlannerEdits::deleteStandaloneEvent(QString scheduleId, QString message)
{
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // The outer pointer is shared between the steps, and the inner optional tells whether a record
    // was really taken out.
    auto removed = std::make_shared<std::optional<Schedule>>();
    OptimisticEdit<void> edit{[=] { *removed = store->removeStandaloneSchedule(scheduleId); },
                              [=] { return schedules->deleteSchedule(scheduleId); },
                              {},
                              [=] {
                                  // Adds the event back only if the local change removed one, so a
                                  // revert can't create an event that wasn't there.
                                  if (*removed)
                                      store->addStandaloneSchedule(**removed);
                              },
                              message,
                              {},
                              [store] { store->refetchSchedulesWithoutTasks(); }};
    return store->optimisticWrite(std::move(edit));
}

} // namespace orvalo::ui
