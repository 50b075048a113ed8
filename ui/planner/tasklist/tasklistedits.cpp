/*
 * Checks each edit made in the task list against the store and passes it to the window's commands,
 * often with the sentence to show if it fails. The list's new-task entry, its title and status
 * overrides and its calendar items are shared state: they are read to learn what the user sees and
 * changed along with the command. Work that may finish after the panel is gone holds it through a
 * QPointer. The functions that refuse an edit up front return an already finished task, so they
 * stay plain functions and their checks run at the call.
 */
#include "tasklistedits.h"

#include "ui/planner/tasklist/freeslot.h"
#include "ui/planner/tasklist/taskformat.h"
#include "ui/planner/tasklist/tasklistcontroller.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/planningcommands.h"
#include "ui/timer/activetask.h"

namespace orvalo::ui {

// Only binds the reference: the list makes this object in its own member initialiser, before the
// members declared after it exist.
TaskListEdits::TaskListEdits(TaskListController &list) : m_list(list) {}

bool TaskListEdits::createTask(const QString &title)
{
    // create() makes the same check, but its answer comes in a task; this one lets QML know at
    // once.
    if (title.trimmed().isEmpty())
        return false;
    // The returned task is dropped on purpose: a QCoro task starts when called and need not be
    // awaited.
    create(title);
    return true;
}

QCoro::Task<std::optional<QString>> TaskListEdits::create(QString title)
{
    title = title.trimmed();
    // The inner lambda is the coroutine here, not create(), so everything below runs before the
    // caller gets its task.
    if (title.isEmpty())
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    // An open quick-add row decides the group; otherwise the category chosen in the entry does.
    const QString group =
        m_list.m_quickAddGroup.isEmpty() ? m_list.entryCategory() : m_list.m_quickAddGroup;
    // Minutes and type are copied before the reset below. With 45 minutes chosen, the command
    // still gets 45 while the entry is already back at the quick default.
    const int minutes = m_list.m_entryMinutes;
    const TaskType type = m_list.m_entryType;
    // The entry is ready for the next task at once; its row or form stays.
    m_list.m_entryMinutes = defaultMinutes(TaskType::Quick);
    m_list.m_entryType = TaskType::Quick;
    m_list.announceEntryMinutes();
    return m_list.window().commands().createTask(
        {title, group, type, minutes, std::nullopt, QString(),
         QStringLiteral("Não foi possível criar a tarefa.")});
}

void TaskListEdits::renameTask(const QString &taskId, const QString &title)
{
    const QString trimmed = title.trimmed();
    const auto task = m_list.window().store().task(taskId);
    // Compares with the title on screen, override first. If the store has "A" and the override
    // "B", typing "B" sends nothing and typing "A" is a real rename.
    if (!task || trimmed.isEmpty() || trimmed == m_list.m_titleOverrides.value(taskId, task->title))
        return;
    // The command keeps the two callbacks, which may run after the panel is destroyed; the pointer
    // is then null and they do nothing.
    QPointer list(&m_list);
    m_list.window().commands().renameTask(taskId, trimmed,
                                          QStringLiteral("Não foi possível renomear a tarefa."),
                                          {[list, taskId, trimmed] {
                                               // This callback lays the new title over the stored
                                               // one, and its partner below takes it off again.
                                               // Both ask for a rebuild, since the rows hold copies
                                               // of the title.
                                               if (list) {
                                                   list->m_titleOverrides.insert(taskId, trimmed);
                                                   list->rebuildLater();
                                               }
                                           },
                                           [list, taskId] {
                                               if (list) {
                                                   list->m_titleOverrides.remove(taskId);
                                                   list->rebuildLater();
                                               }
                                           }});
}

void TaskListEdits::changeCategory(const QString &taskId, const QString &name)
{
    const QString trimmed = name.trimmed();
    CalendarDataProvider &store = m_list.window().store();
    if (trimmed.isEmpty() || !store.task(taskId))
        return;
    PlanningCommands &commands = m_list.window().commands();
    // A name no category has yet is added first, so that the change below is sent after the
    // category it refers to.
    if (!store.categoryNamed(trimmed))
        commands.addCategoryNamed(trimmed);
    commands.changeTaskCategory(taskId, trimmed,
                                QStringLiteral("Não foi possível mudar a categoria da tarefa."));
}

void TaskListEdits::moveToCategory(const QString &taskId, const QString &categoryId)
{
    m_list.window().commands().moveTaskToCategory(taskId, categoryId);
}

void TaskListEdits::unschedule(const QString &taskId)
{
    m_list.window().commands().unscheduleTask(
        taskId, QStringLiteral("Não foi possível remover o agendamento."));
}

void TaskListEdits::toggleComplete(const QString &taskId)
{
    const auto task = m_list.window().store().task(taskId);
    if (!task)
        return;
    // Toggles what the row shows, not what is stored: a task stored as to do but overridden as
    // completed is reopened by the click.
    const TaskStatus shown = m_list.m_statusOverrides.value(taskId, task->status);
    setCompleted(taskId, shown != TaskStatus::Completed);
}

QCoro::Task<bool> TaskListEdits::setCompleted(QString taskId, bool completed)
{
    const auto task = m_list.window().store().task(taskId);
    if (!task)
        return []() -> QCoro::Task<bool> { co_return false; }();
    const bool quick = task->type == TaskType::Quick;
    const TaskStatus now = completed ? TaskStatus::Completed : TaskStatus::ToDo;
    // A task in progress counts as to do here, so undoing its completion gives the calendar item
    // the to-do status.
    const TaskStatus before = task->isCompleted() ? TaskStatus::Completed : TaskStatus::ToDo;
    const QHash<QString, TaskStatus> &overrides = m_list.m_statusOverrides;
    // Keeps the override from before this edit, or the fact that there was none, so that the undo
    // callback restores exactly that state.
    const std::optional<TaskStatus> formerOverride =
        overrides.contains(taskId) ? std::optional(overrides.value(taskId)) : std::nullopt;
    QPointer list(&m_list);
    QPointer<CalendarItemModel> items = m_list.m_items;
    // The first callback applies the change and the second takes it back. List and items are
    // guarded separately, as either may go without the other. The override is set for quick tasks
    // only, while the calendar item is updated for any type, with just its status filled in.
    PlanningCommands::Alongside alongside{
        [=] {
            if (list && quick)
                list->setStatusOverride(taskId, now);
            if (items)
                items->update(taskId, {std::nullopt, std::nullopt, now, std::nullopt});
        },
        [=] {
            if (list && quick)
                list->setStatusOverride(taskId, formerOverride);
            if (items)
                items->update(taskId, {std::nullopt, std::nullopt, before, std::nullopt});
        }};
    return m_list.window().commands().setTaskStatus(
        taskId, completed,
        completed ? QStringLiteral("Não foi possível concluir a tarefa.")
                  : QStringLiteral("Não foi possível reabrir a tarefa."),
        alongside);
}

void TaskListEdits::deleteTask(const QString &taskId)
{
    m_list.window().commands().deleteTask(taskId,
                                          QStringLiteral("Não foi possível excluir a tarefa."));
}

void TaskListEdits::changeDuration(const QString &taskId, int minutes)
{
    m_list.window().commands().changeDuration(taskId, minutes);
}

void TaskListEdits::scheduleOn(const QString &taskId, const QDate &day)
{
    schedule(taskId, day);
}

bool TaskListEdits::scheduleOnTyped(const QString &taskId, const QString &typed)
{
    const auto day = taskformat::readTypedDay(typed);
    if (!day)
        return false;
    schedule(taskId, *day);
    // True means that the text was read as a day. schedule() may still refuse the task, and its
    // result is not passed on.
    return true;
}

QCoro::Task<bool> TaskListEdits::schedule(QString taskId, QDate day)
{
    WindowServices &window = m_list.window();
    const auto task = window.store().task(taskId);
    // Refuses a task that already has a slot, or whose id is still provisional.
    if (!task || task->schedule || PlanningCommands::isProvisional(taskId))
        return []() -> QCoro::Task<bool> { co_return false; }();
    // The search gets the task's estimate, or 15 minutes without one, the day's pauses and
    // calendar items as busy time, the user's day window and the list's clock, which tests can
    // fix.
    const auto [start, end] =
        findFreeSlot(day, task->estimate.value_or(15),
                     busyOn(day, window.store().pauses(), m_list.m_items->records()),
                     DayWindow::of(window.user().user()), m_list.now());
    return window.commands().scheduleTask(taskId, start, end,
                                          QStringLiteral("Não foi possível agendar a tarefa."));
}

void TaskListEdits::startTask(const QString &taskId)
{
    WindowServices &window = m_list.window();
    const auto task = window.store().task(taskId);
    if (!task)
        return;
    StartableItem item;
    item.id = task->id;
    // Uses the title on screen, so a rename not yet in the store carries over.
    item.title = m_list.m_titleOverrides.value(taskId, task->title);
    if (task->schedule) {
        item.start = task->schedule->startDate;
        item.end = task->schedule->endDate;
    }
    item.type = task->group;
    item.categoryId = task->categoryId;
    item.categoryColor = task->category ? task->category->color : std::nullopt;
    // The qualified name is needed: inside this class a bare startTask finds the member and hides
    // the free function.
    orvalo::ui::startTask(item, task, window.settings(), window.events(), window.taskWindow());
}

void TaskListEdits::drop(int section, const QString &group, const QString &groupCategory,
                         const DraggedTask &dragged)
{
    // The target is worked out again from the drop itself, not taken from the hover state, which
    // is cleared next even when the drop is refused.
    const QString target = m_list.dropTarget(section, group, groupCategory, dragged);
    m_list.setDropHover({});
    // For "group:Estudos" only the fact that it isn't empty counts; the move uses groupCategory,
    // the category's id.
    if (target == u"backlog")
        unschedule(dragged.id);
    else if (!target.isEmpty())
        moveToCategory(dragged.id, groupCategory);
}

void TaskListEdits::renameGroupCategory(int section, const QString &categoryId, const QString &name)
{
    renameCategory(section, categoryId, name);
}

// Id and name are taken by value because they are read again after the co_await, when a caller's
// references could be gone.
QCoro::Task<void> TaskListEdits::renameCategory(int section, QString categoryId, QString name)
{
    QPointer list(&m_list);
    auto renaming = m_list.window().commands().renameCategory(categoryId, name, {});
    const int status = co_await std::move(renaming);
    // This object is a member of the list and dies with it, so the pointer is checked before
    // anything else is touched. Status 0 is treated as success.
    if (!list || status == 0)
        co_return;
    // 409 is HTTP's conflict status and gets the sentence about a name already in use; any other
    // failure gets the general one.
    list->renameFailed(section, categoryId, name.trimmed(),
                       status == 409 ? QStringLiteral("Já existe uma categoria com esse nome.")
                                     : QStringLiteral("Não foi possível renomear a categoria."));
}

} // namespace orvalo::ui
