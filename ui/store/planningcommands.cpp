/*
 * Turns each change the user makes to tasks, slots and events into an optimistic edit. A command
 * reads what it needs from the store, prepares a placeholder record or a patch, and builds an edit
 * whose parts change the store, call the service, and put the store back if that fails. State that
 * revert needs, such as former values or a removed record, is filled in by apply and reached by
 * both through a shared pointer. Where the service gives out ids, the success step swaps the
 * placeholder for the real record. Commands that depend on a held record check for it first and
 * answer false without calling the service.
 */
#include "planningcommands.h"

#include "ui/api/apierror.h"
#include "ui/api/servicetables.h"
#include "ui/store/calendardataprovider.h"

#include <QUuid>

namespace orvalo::ui {
namespace {

QDateTime now()
{
    return QDateTime::currentDateTime();
}

// A finished "no" for commands that are plain functions returning a task: their checks run at the
// call itself, before any edit exists.
QCoro::Task<bool> refused()
{
    co_return false;
}

} // namespace

// Store and services are held by reference, not owned, so both have to outlive this object and the
// requests it has started.
PlanningCommands::PlanningCommands(CalendarDataProvider &store, ServiceTables &services,
                                   std::function<void(const QString &)> showError, QObject *parent)
    : QObject(parent), m_store(store), m_services(services), m_showError(std::move(showError))
{}

PlanningCommands::~PlanningCommands() = default;

// The random part keeps placeholders apart when several are shown at once, as approveDrafts()
// does.
QString PlanningCommands::provisionalId()
{
    return QStringLiteral("temp-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString PlanningCommands::provisionalSlotId()
{
    return QStringLiteral("temp-sch-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// The record shown until the service answers. A group that matches no category in the store leaves
// categoryId and category unset, which approveDrafts() reads as a sign of a new group.
Task PlanningCommands::provisionalTask(const QString &title, const QString &group, TaskType type,
                                       std::optional<int> estimate) const
{
    Task task;
    task.id = provisionalId();
    task.userId = m_store.userId();
    task.title = title;
    task.group = group;
    if (const auto category = m_store.categoryNamed(group)) {
        task.categoryId = category->id;
        task.category = CategoryRef{category->id, category->name, category->color};
    }
    task.type = type;
    task.estimate = estimate;
    // One reading of the clock for both, so a new record never looks edited.
    task.createdAt = task.updatedAt = now();
    return task;
}

// Builds the slot for a task or, with an empty taskId, for an event of its own: taskId then stays
// null instead of holding an empty string.
Schedule PlanningCommands::provisionalSlot(const QString &id, const QString &taskId,
                                           const QDateTime &start, const QDateTime &end,
                                           const std::optional<QString> &categoryId) const
{
    Schedule schedule;
    schedule.id = id;
    schedule.userId = m_store.userId();
    if (!taskId.isEmpty())
        schedule.taskId = taskId;
    schedule.categoryId = categoryId;
    // The same instant, expressed in local time; the requests send the times as the caller gave
    // them.
    schedule.startDate = start.toLocalTime();
    schedule.endDate = end.toLocalTime();
    schedule.createdAt = schedule.updatedAt = now();
    return schedule;
}

QCoro::Task<std::optional<QString>> PlanningCommands::createTask(NewTaskEdit wanted)
{
    // The lambdas below copy these pointers instead of reaching through this; the store and the
    // services must still be there when they run.
    CalendarDataProvider *store = &m_store;
    ServiceTables *services = &m_services;
    Task provisional = provisionalTask(wanted.title, wanted.group, wanted.type, wanted.estimate);
    // Must come before the slot and the placeholder are made, since both take the task's id. A
    // caller that brings its own id can find the task in the store under it.
    if (!wanted.provisionalId.isEmpty())
        provisional.id = wanted.provisionalId;
    if (wanted.slot)
        provisional.schedule =
            provisionalSlot(provisionalSlotId(), provisional.id, wanted.slot->first,
                            wanted.slot->second, provisional.categoryId);
    const QString placeholder = provisional.id;
    NewTask task;
    task.title = wanted.title;
    task.group = wanted.group;
    task.type = wanted.type;
    task.estimate = wanted.estimate;
    const auto slot = wanted.slot;
    // A task placed on the calendar is two calls: the task, then its slot.
    OptimisticEdit<std::pair<QString, std::optional<Schedule>>> edit{
        [=] { store->addTaskLocal(provisional); },
        [=]() -> QCoro::Task<std::pair<QString, std::optional<Schedule>>> {
            const QList<NewTask> batch{task};
            const QStringList ids = co_await services->task.createTasks(batch);
            // Throwing sends an empty answer down the revert path, and ids.first() below needs at
            // least one id.
            if (ids.isEmpty())
                throw OperationError(QStringLiteral("No task was created"));
            if (!slot)
                co_return std::pair(ids.first(), std::optional<Schedule>());
            // Needs the id from the first call, so the two cannot be swapped or run together. If
            // placing fails, the task already exists at the service: the whole edit is reverted,
            // and the reload asks for the tasks as the service has them.
            NewSchedule placing;
            placing.taskId = ids.first();
            placing.start = slot->first;
            placing.end = slot->second;
            const Schedule created = co_await services->schedule.createSchedule(placing);
            co_return std::pair(ids.first(), std::optional(created));
        },
        [=](const std::pair<QString, std::optional<Schedule>> &answer) {
            // The id is replaced first, because the slot below is put on the task under its new
            // id.
            store->replaceTaskId(placeholder, answer.first);
            if (!answer.second)
                return;
            // Starts from the slot on display and takes over the fields the service decides, the
            // ids and times among them, so the rest stays as shown.
            Schedule placed = *provisional.schedule;
            placed.id = answer.second->id;
            placed.taskId = answer.first;
            placed.startDate = answer.second->startDate;
            placed.endDate = answer.second->endDate;
            placed.categoryId = answer.second->categoryId;
            placed.createdAt = answer.second->createdAt;
            placed.updatedAt = answer.second->updatedAt;
            store->applyScheduleOnTask(answer.first, placed);
        },
        [=] { store->removeTaskLocal(placeholder); },
        wanted.message,
        {},
        [store] { store->refetchTasks(); }};
    auto writing = write(std::move(edit));
    const auto answer = co_await std::move(writing);
    // None when the edit failed; otherwise the id the service gave, not the placeholder.
    co_return answer ? std::optional(answer->first) : std::nullopt;
}

QCoro::Task<bool> PlanningCommands::renameTask(QString taskId, QString title, QString message,
                                               Alongside alongside)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    // The lambdas hold copies of what they capture, so a plain patch filled in apply would not
    // reach revert. With the shared one, renaming "Draft" to "Final" leaves the title "Draft" in
    // undo, and revert writes that back.
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.title = title;
    TaskChanges changes;
    changes.title = title;
    return succeeded(
        OptimisticEdit<QJsonValue>{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                   [=] { return tasks->updateTask(taskId, changes); },
                                   {},
                                   [=] { store->applyTaskPatch(taskId, *undo); },
                                   message,
                                   {},
                                   [store] { store->refetchTasks(); }},
        alongside);
}

// Changes the category by its name. The service is sent the name alone, while the store also gets
// the matching id at once.
QCoro::Task<bool> PlanningCommands::changeTaskCategory(QString taskId, QString name,
                                                       QString message)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.group = name;
    const auto category = m_store.categoryNamed(name);
    // For an unknown name the outer optional is still set and holds null, which clears the task's
    // category. Assigning std::nullopt directly would empty the outer one and leave the old
    // category in place.
    patch.categoryId = category ? std::optional(category->id) : std::nullopt;
    TaskChanges changes;
    changes.group = name;
    return succeeded(
        OptimisticEdit<QJsonValue>{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                   [=] { return tasks->updateTask(taskId, changes); },
                                   {},
                                   [=] { store->applyTaskPatch(taskId, *undo); },
                                   message,
                                   {},
                                   [store] { store->refetchTasks(); }});
}

// The counterpart by id: the service is sent the id alone, and the group name is filled in for the
// store only.
QCoro::Task<bool> PlanningCommands::moveTaskToCategory(QString taskId, QString categoryId)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    const auto category = m_store.category(categoryId);
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.categoryId = categoryId;
    // A category the store does not hold gives an empty group name; the id is still set and sent.
    patch.group = category ? category->name : QString();
    TaskChanges changes;
    changes.categoryId = std::optional(categoryId);
    return succeeded(
        OptimisticEdit<QJsonValue>{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                   [=] { return tasks->updateTask(taskId, changes); },
                                   {},
                                   [=] { store->applyTaskPatch(taskId, *undo); },
                                   QStringLiteral("Não foi possível mover a tarefa de categoria."),
                                   {},
                                   [store] { store->refetchTasks(); }});
}

QCoro::Task<bool> PlanningCommands::setTaskStatus(QString taskId, bool completed, QString message,
                                                  Alongside alongside)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    auto undo = std::make_shared<TaskPatch>();
    TaskPatch patch;
    patch.status = completed ? TaskStatus::Completed : TaskStatus::ToDo;
    // Reopening a task sets this field to null, which clears the date; it does not leave the field
    // out of the patch. The date comes from the local clock and is not part of the request, which
    // carries only the status.
    patch.conclusionDate = completed ? std::optional(now()) : std::nullopt;
    const TaskStatus status = *patch.status;
    return succeeded(
        OptimisticEdit<TaskSummary>{[=] { *undo = store->applyTaskPatch(taskId, patch); },
                                    [=] { return tasks->updateTaskStatus(taskId, status); },
                                    {},
                                    [=] { store->applyTaskPatch(taskId, *undo); },
                                    message,
                                    {},
                                    [store] { store->refetchTasks(); }},
        alongside);
}

// Does not ask whether the store holds the task: the request goes out either way, and apply keeps
// whatever it took out.
QCoro::Task<bool> PlanningCommands::deleteTask(QString taskId, QString message)
{
    CalendarDataProvider *store = &m_store;
    TaskService *tasks = &m_services.task;
    // Put back where it stood when the service refuses.
    auto removed = std::make_shared<std::optional<CalendarDataProvider::Taken<Task>>>();
    return succeeded(OptimisticEdit<void>{[=] { *removed = store->takeTaskLocal(taskId); },
                                          [=] { return tasks->deleteTask(taskId); },
                                          {},
                                          [=] {
                                              // Empty when the store had no such task, and then
                                              // there is nothing to put back.
                                              if (*removed)
                                                  store->restoreTaskLocal(**removed);
                                          },
                                          message,
                                          {},
                                          [store] { store->refetchTasks(); }});
}

// Removes a task and its slot as one edit with two requests. Unlike deleteTask() it must find the
// task in the store, since that is where the slot's id comes from.
QCoro::Task<bool> PlanningCommands::deleteTaskWithSlot(QString taskId, QString message)
{
    const auto task = m_store.task(taskId);
    if (!task)
        return refused();
    CalendarDataProvider *store = &m_store;
    ServiceTables *services = &m_services;
    // Copied now, because apply takes the task out of the store before the request runs.
    const std::optional<QString> slotId =
        task->schedule ? std::optional(task->schedule->id) : std::nullopt;
    // Put back where it stood when the service refuses.
    auto removed = std::make_shared<std::optional<CalendarDataProvider::Taken<Task>>>();
    return succeeded(OptimisticEdit<void>{[=] { *removed = store->takeTaskLocal(taskId); },
                                          [=]() -> QCoro::Task<void> {
                                              // The slot goes first and the task only after that
                                              // has succeeded. If the second call fails, the local
                                              // task returns with its slot and the reload asks the
                                              // service for the current state.
                                              if (slotId)
                                                  co_await services->schedule.deleteSchedule(
                                                      *slotId);
                                              co_await services->task.deleteTask(taskId);
                                          },
                                          {},
                                          [=] {
                                              if (*removed)
                                                  store->restoreTaskLocal(**removed);
                                          },
                                          message,
                                          {},
                                          [store] { store->refetchTasks(); }});
}

// Sets the length of a task, and with it the type that typeForMinutes() gives. A task on the
// calendar keeps its start and gets a new end; one without a slot changes only its own fields.
QCoro::Task<bool> PlanningCommands::changeDuration(QString taskId, int minutes)
{
    const auto task = m_store.task(taskId);
    if (!task)
        return refused();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    TaskService *tasks = &m_services.task;
    const TaskType type = typeForMinutes(minutes);
    std::optional<std::pair<QString, QDateTime>> slot;
    QDateTime newEnd;
    if (task->schedule) {
        const QDateTime start = task->schedule->startDate;
        // 90 minutes are 5400 seconds, so a slot from 09:00 ends at 10:30. Widening before the
        // multiplication keeps a large count from overflowing int.
        newEnd = start.addSecs(qint64(minutes) * 60);
        slot = std::pair(task->schedule->id, start);
    }
    // Task and slot are patched separately, so each needs its own undo.
    auto taskUndo = std::make_shared<TaskPatch>();
    auto slotUndo = std::make_shared<SchedulePatch>();
    TaskPatch length;
    length.estimate = minutes;
    length.type = type;
    SchedulePatch stretch;
    if (slot)
        stretch.endDate = newEnd;
    return succeeded(OptimisticEdit<void>{
        [=] {
            *taskUndo = store->applyTaskPatch(taskId, length);
            if (slot)
                *slotUndo = store->applyTaskSchedulePatch(taskId, stretch);
        },
        [=]() -> QCoro::Task<void> {
            // Two requests in turn: the slot's dates are sent only once the task's change has gone
            // through. A failure of either reverts both patches.
            TaskChanges changes;
            changes.estimate = std::optional(minutes);
            changes.type = type;
            co_await tasks->updateTask(taskId, changes);
            if (slot)
                co_await schedules->updateScheduleDates(slot->first, slot->second, newEnd);
        },
        {},
        [=] {
            store->applyTaskPatch(taskId, *taskUndo);
            if (slot)
                store->applyTaskSchedulePatch(taskId, *slotUndo);
        },
        QStringLiteral("Não foi possível atualizar a duração."),
        {},
        [store] { store->refetchTasks(); }});
}

// Tells the service alone. The store is not touched here and the outcome is not read, so nothing
// is reverted or shown on failure.
QCoro::Task<void> PlanningCommands::sendCompletion(QString taskId)
{
    TaskService *tasks = &m_services.task;
    auto sending =
        attempt([tasks, taskId] { return tasks->updateTaskStatus(taskId, TaskStatus::Completed); });
    co_await std::move(sending);
}

// The other half: changes the store alone and sends nothing. The undo patch is dropped, as there
// is no request that could be refused.
void PlanningCommands::followStatus(const QString &taskId, TaskStatus status)
{
    TaskPatch patch;
    patch.status = status;
    if (status == TaskStatus::Completed)
        patch.conclusionDate = now();
    m_store.applyTaskPatch(taskId, patch);
}

QCoro::Task<bool> PlanningCommands::scheduleTask(QString taskId, QDateTime start, QDateTime end,
                                                 QString message)
{
    const auto task = m_store.task(taskId);
    // A placeholder id means nothing to the service, so a task still being created cannot be
    // placed. One that already has a slot is turned away too, which is what lets revert simply set
    // the slot to none.
    if (!task || task->schedule || isProvisional(taskId))
        return refused();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // Takes the task's category, so the slot can show it before the answer comes.
    const Schedule provisional =
        provisionalSlot(provisionalId(), taskId, start, end, task->categoryId);
    NewSchedule slot;
    slot.taskId = taskId;
    slot.start = start;
    slot.end = end;
    return succeeded(
        OptimisticEdit<Schedule>{[=] { store->applyScheduleOnTask(taskId, provisional); },
                                 [=] { return schedules->createSchedule(slot); },
                                 [=](const Schedule &created) {
                                     // Replaces the placeholder slot as a whole, now under the
                                     // service's id. The task id needs no change, since it was a
                                     // real one from the start.
                                     Schedule placed = provisional;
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
                                 [store] { store->refetchTasks(); }});
}

QCoro::Task<bool> PlanningCommands::unscheduleTask(QString taskId, QString message)
{
    const auto task = m_store.task(taskId);
    if (!task || !task->schedule)
        return refused();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // A full copy taken before apply clears it: the request needs its id, and revert puts the same
    // slot back.
    const Schedule slot = *task->schedule;
    return succeeded(OptimisticEdit<void>{[=] { store->applyScheduleOnTask(taskId, std::nullopt); },
                                          [=] { return schedules->deleteSchedule(slot.id); },
                                          {},
                                          [=] { store->applyScheduleOnTask(taskId, slot); },
                                          message,
                                          {},
                                          [store] { store->refetchTasks(); }});
}

// Moves a slot and, when the caller gives a different estimate, updates the task as well.
QCoro::Task<bool> PlanningCommands::moveTaskSlot(QString taskId, QDateTime start, QDateTime end,
                                                 std::optional<int> estimate, QString message)
{
    const auto task = m_store.task(taskId);
    if (!task || !task->schedule)
        return refused();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    TaskService *tasks = &m_services.task;
    const QString slotId = task->schedule->id;
    // With a task of 30 minutes, an estimate of 60 counts as new, while 30 or none does not. A
    // task without an estimate takes any given one as new.
    const bool newEstimate = estimate && task->estimate != estimate;
    auto slotUndo = std::make_shared<SchedulePatch>();
    auto taskUndo = std::make_shared<TaskPatch>();
    SchedulePatch times;
    times.startDate = start.toLocalTime();
    times.endDate = end.toLocalTime();
    // Stays empty without a new estimate: applying it then changes nothing, and so does its undo,
    // which is why apply and revert need no condition.
    TaskPatch length;
    if (newEstimate)
        length.estimate = estimate;
    return succeeded(
        OptimisticEdit<void>{[=] {
                                 *slotUndo = store->applyTaskSchedulePatch(taskId, times);
                                 *taskUndo = store->applyTaskPatch(taskId, length);
                             },
                             [=]() -> QCoro::Task<void> {
                                 // The dates go first; the estimate is a second request, sent only
                                 // when it differs.
                                 co_await schedules->updateScheduleDates(slotId, start, end);
                                 if (newEstimate) {
                                     TaskChanges changes;
                                     changes.estimate = estimate;
                                     co_await tasks->updateTask(taskId, changes);
                                 }
                             },
                             {},
                             [=] {
                                 store->applyTaskPatch(taskId, *taskUndo);
                                 store->applyTaskSchedulePatch(taskId, *slotUndo);
                             },
                             message,
                             {},
                             [store] { store->refetchTasks(); }});
}

// Creates an event that belongs to no task. The category's name is kept as the event's type, and
// its id is added to the placeholder only when the store knows the name.
QCoro::Task<bool> PlanningCommands::createEvent(QString title, QString category, QDateTime start,
                                                QDateTime end)
{
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    const auto named = m_store.categoryNamed(category);
    Schedule provisional = provisionalSlot(provisionalId(), QString(), start, end,
                                           named ? std::optional(named->id) : std::nullopt);
    provisional.title = title;
    provisional.type = category;
    const QString placeholder = provisional.id;
    NewSchedule event;
    event.title = title;
    event.type = category;
    event.start = start;
    event.end = end;
    return succeeded(OptimisticEdit<Schedule>{[=] { store->addStandaloneSchedule(provisional); },
                                              [=] { return schedules->createSchedule(event); },
                                              [=](const Schedule &created) {
                                                  // The answer is a complete record, so it takes the
                                                  // placeholder's place outright instead of being
                                                  // merged into it field by field.
                                                  store->removeStandaloneSchedule(placeholder);
                                                  store->addStandaloneSchedule(created);
                                              },
                                              [=] { store->removeStandaloneSchedule(placeholder); },
                                              QStringLiteral("Não foi possível criar o evento."),
                                              {},
                                              [store] { store->refetchSchedulesWithoutTasks(); }});
}

QCoro::Task<bool> PlanningCommands::moveEvent(QString scheduleId, QDateTime start, QDateTime end,
                                              QString message)
{
    // Without the event in the store there would be nothing to patch and no former times to return
    // to.
    if (!m_store.standaloneSchedule(scheduleId))
        return refused();
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // Holds the start and end from before the move, the only two fields the patch sets.
    auto undo = std::make_shared<SchedulePatch>();
    SchedulePatch times;
    times.startDate = start.toLocalTime();
    times.endDate = end.toLocalTime();
    return succeeded(OptimisticEdit<void>{
        [=] { *undo = store->applyStandaloneSchedulePatch(scheduleId, times); },
        [=] { return schedules->updateScheduleDates(scheduleId, start, end); },
        {},
        [=] { store->applyStandaloneSchedulePatch(scheduleId, *undo); },
        message,
        {},
        [store] { store->refetchSchedulesWithoutTasks(); }});
}

QCoro::Task<bool> PlanningCommands::deleteEvent(QString scheduleId, QString message)
{
    CalendarDataProvider *store = &m_store;
    ScheduleService *schedules = &m_services.schedule;
    // Filled by apply with the event it takes out, and left empty when the store holds none; the
    // request is sent in both cases.
    auto removed = std::make_shared<std::optional<CalendarDataProvider::Taken<Schedule>>>();
    return succeeded(
        OptimisticEdit<void>{[=] { *removed = store->takeStandaloneSchedule(scheduleId); },
                             [=] { return schedules->deleteSchedule(scheduleId); },
                             {},
                             [=] {
                                 if (*removed)
                                     store->restoreStandaloneSchedule(**removed);
                             },
                             message,
                             {},
                             [store] { store->refetchSchedulesWithoutTasks(); }});
}

// Shows all drafts as tasks at once, commits them in a single request, and then gives the
// placeholders their real ids. Besides the value it hands back the failure itself, so the caller
// can tell why the commit was refused.
QCoro::Task<Attempt<CommittedDrafts>>
PlanningCommands::approveDrafts(QString conversationId, QString messageId, QList<TaskDraft> drafts,
                                QString message, Alongside alongside)
{
    CalendarDataProvider *store = &m_store;
    ConversationService *conversations = &m_services.conversation;
    QList<Task> provisional;
    bool anyTimed = false;
    bool anyNewGroup = false;
    for (const TaskDraft &draft : std::as_const(drafts)) {
        // A type name that is not recognised counts as standard.
        const TaskType type = typeNamed(draft.type).value_or(TaskType::Standard);
        // A standard draft without an estimate stays without one: the
        // service gives it its own.
        const std::optional<int> estimate = draft.estimate ? draft.estimate
                                            : type == TaskType::Quick
                                                ? std::optional(defaultMinutes(type))
                                                : std::nullopt;
        Task task = provisionalTask(draft.title, draft.group, type, estimate);
        // Stays true once one draft has a group without a category in the store; the success step
        // then reloads the categories.
        anyNewGroup = anyNewGroup || !task.categoryId;
        // Both ends are needed for a slot: a draft with only one of them is shown as a task off
        // the calendar.
        if (draft.startDate && draft.endDate) {
            anyTimed = true;
            task.schedule =
                provisionalSlot(provisionalSlotId(), task.id, parseTimestamp(*draft.startDate),
                                parseTimestamp(*draft.endDate), task.categoryId);
            task.schedule->category = task.category;
        }
        provisional.append(task);
    }
    // The edit's result can only say that there is no value, so the request leaves its exception
    // here for the end of this method.
    auto refusal = std::make_shared<std::exception_ptr>();
    OptimisticEdit<CommittedDrafts> edit{
        [=] {
            for (const Task &task : provisional)
                store->addTaskLocal(task);
        },
        [=]() -> QCoro::Task<CommittedDrafts> {
            auto committing = attempt(
                [=] { return conversations->commitDrafts(conversationId, messageId, drafts); });
            Attempt<CommittedDrafts> done = co_await std::move(committing);
            if (done.failure) {
                *refusal = done.failure;
                // Thrown again after it is kept: without this the edit would count as a success
                // and the placeholders would stay.
                std::rethrow_exception(done.failure);
            }
            co_return std::move(*done.value);
        },
        [=](const CommittedDrafts &committed) {
            if (anyNewGroup)
                store->refetchCategories();
            const QStringList &ids = committed.createdTaskIds;
            // Ids and placeholders are paired by position, so both lists must keep the order of
            // the drafts. The loop ends with the shorter list: with three drafts and two ids, the
            // third task keeps its placeholder id here.
            for (qsizetype i = 0; i < ids.size() && i < provisional.size(); ++i)
                store->replaceTaskId(provisional.at(i).id, ids.at(i));
            // The answer is read for task ids only, so the real slots have to come from a reload.
            if (anyTimed) {
                store->refetchTasks();
                store->refetchSchedulesWithoutTasks();
            }
        },
        [=] {
            // Goes by the placeholder ids, the ones the tasks were added under.
            for (const Task &task : provisional)
                store->removeTaskLocal(task.id);
        },
        message,
        {},
        [store] { store->refetchTasks(); }};
    auto writing = write(withAlongside(std::move(edit), alongside));
    auto committed = co_await std::move(writing);
    Attempt<CommittedDrafts> outcome;
    outcome.value = std::move(committed);
    // The kept exception is passed on only when there is no value, so a success carries no
    // failure.
    if (!outcome.value)
        outcome.failure = *refusal;
    co_return outcome;
}

} // namespace orvalo::ui
