/*
 * Keeps the task panel's rows in step with the store and holds the panel's own state, such as
 * collapsed sections, overrides and the entry form. Model changes and the minute clock go through
 * rebuildLater, which merges them into one queued rebuild; actions such as toggling a section
 * rebuild at once. A rebuild gathers store data and local state into one PanelInputs and replaces
 * the rows from it. Service events update the calendar items first, and a completion then
 * refetches the tasks. The window must be set before start.
 */
#include "tasklistcontroller.h"

#include "platform/localsettings.h"
#include "ui/api/servicesupport.h"
#include "ui/planner/tasklist/taskformat.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/calendaritem.h"
#include "ui/store/planningcommands.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTaskList, "orvalo.tasklist")

namespace orvalo::ui {

TaskListController::TaskListController(QObject *parent) : QObject(parent)
{
    // The rows move from one section to another as slots end and days
    // change; a minute is the finest of those steps.
    m_clock.setInterval(60 * 1000);
    connect(&m_clock, &QTimer::timeout, this, &TaskListController::rebuildLater);
    m_clock.start();
}

TaskListController::~TaskListController()
{
    // Empty when start never ran, so each is tested before the call.
    if (m_stopCompleted)
        m_stopCompleted();
    if (m_stopStatus)
        m_stopStatus();
}

TaskListController::TaskListController(WindowServices &window, CalendarItemModel &items,
                                       QObject *parent)
    : TaskListController(parent)
{
    // The order matters: start reads the store through m_window, and the listeners it sets up look
    // titles up in m_items.
    m_window = &window;
    setItems(&items);
    start();
}

void TaskListController::classBegin()
{
    // start, setNow and others use m_window untested, so this has to come before them when the
    // object wasn't built with a window.
    m_window = &WindowServices::of(this);
}

void TaskListController::start()
{
    CalendarDataProvider &store = m_window->store();
    for (QAbstractItemModel *source :
         {static_cast<QAbstractItemModel *>(store.tasksModel()),
          static_cast<QAbstractItemModel *>(store.categoriesModel())}) {
        connect(source, &QAbstractItemModel::rowsInserted, this, &TaskListController::rebuildLater);
        connect(source, &QAbstractItemModel::rowsRemoved, this, &TaskListController::rebuildLater);
        connect(source, &QAbstractItemModel::rowsMoved, this, &TaskListController::rebuildLater);
        connect(source, &QAbstractItemModel::dataChanged, this, &TaskListController::rebuildLater);
        connect(source, &QAbstractItemModel::modelReset, this, &TaskListController::rebuildLater);
    }
    // The collapsed flags are read first so that the first rows already follow them; the direct
    // rebuild has the rows in place when start returns.
    readCollapsed();
    listen();
    rebuild();
}

void TaskListController::setItems(CalendarItemModel *items)
{
    if (m_items == items)
        return;
    // Cuts the old model off entirely, so followItems hears just the current one and can use
    // m_items untested.
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    if (items)
        connect(items, &CalendarItemModel::itemsChanged, this, &TaskListController::followItems);
    emit itemsChanged();
}

void TaskListController::setNow(const QDateTime &now)
{
    m_fixedNow = now;
    rebuild();
}

void TaskListController::rebuildLater()
{
    if (m_rebuildPending)
        return;
    // Further changes find the flag set and return, so ten signals before the event loop turns
    // cost one rebuild.
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &TaskListController::rebuild, Qt::QueuedConnection);
}

void TaskListController::rebuild()
{
    // Cleared before the work, so a change signalled during the rebuild queues another.
    m_rebuildPending = false;
    PanelInputs inputs;
    inputs.tasks = m_window->store().tasks();
    inputs.categories = m_window->store().categories();
    inputs.statusOverrides = m_statusOverrides;
    inputs.titleOverrides = m_titleOverrides;
    inputs.now = now();
    inputs.backlogCollapsed = m_backlogCollapsed;
    inputs.overdueCollapsed = m_overdueCollapsed;
    inputs.quickAddGroup = m_quickAddGroup;
    m_rows.assign(buildPanelRows(inputs));

    // Groups in order of first appearance. The comparison counts order too, so a mere reordering
    // is announced.
    QStringList groups;
    for (const Task &task : std::as_const(inputs.tasks))
        if (!task.group.isEmpty() && !groups.contains(task.group))
            groups.append(task.group);
    if (groups != m_usedGroups) {
        m_usedGroups = groups;
        emit usedGroupsChanged();
    }
    announceEntryCategory(); // the default category may have moved
}

// A rename shows at once through its override, which goes as soon as the
// page's items carry the new title.
void TaskListController::followItems()
{
    if (m_titleOverrides.isEmpty())
        return;
    bool dropped = false;
    for (auto it = m_titleOverrides.begin(); it != m_titleOverrides.end();) {
        // After renaming "A" to "B", an item still saying "A", or no item at all, leaves the
        // override in place; "B" ends it. erase returns the next entry, so only the other branch
        // steps on.
        const auto item = m_items->item(it.key());
        if (item && item->title == it.value()) {
            it = m_titleOverrides.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    if (dropped)
        rebuildLater();
}

void TaskListController::listen()
{
    // Drops the earlier subscriptions first, so listening again doesn't handle an event twice.
    if (m_stopCompleted)
        m_stopCompleted();
    if (m_stopStatus)
        m_stopStatus();
    m_stopCompleted = {};
    m_stopStatus = {};
    EventService &events = m_window->events();
    // A callback that still arrives after the controller is gone finds this null and returns.
    QPointer self(this);
    const auto completed =
        events.listenForTaskCompleted(EventService::callback([self](const QJsonObject &payload) {
            if (!self)
                return;
            self->updateItemStatus(payload.value(QStringLiteral("taskTitle")).toString(),
                                   TaskStatus::Completed);
            qCInfo(lcTaskList) << "TaskList: Triggering refetch after task completion";
            self->m_window->store().refetchTasks();
        }));
    const auto status = events.listenForTaskStatusChanged(
        EventService::callback([self](const QJsonObject &payload) {
            if (!self)
                return;
            // An unknown status name is dropped. A known one reaches the item, but here just a
            // completion refetches.
            const auto value = statusNamed(payload.value(QStringLiteral("status")).toString());
            if (!value)
                return;
            self->updateItemStatus(payload.value(QStringLiteral("taskTitle")).toString(), *value);
            if (value == TaskStatus::Completed)
                self->m_window->store().refetchTasks();
        }));
    m_stopCompleted = completed.unsubscribe;
    m_stopStatus = status.unsubscribe;
    for (const QString &error : {completed.error, status.error})
        if (!error.isEmpty())
            qCCritical(lcTaskList).noquote()
                << "TaskList: Error setting up event listeners:" << error;
}

// The other window finished a task: the first item of that title shows it.
void TaskListController::updateItemStatus(const QString &title, TaskStatus status)
{
    for (const CalendarItem &item : m_items->records()) {
        if (item.title != title)
            continue;
        const TaskStatus shown = status == TaskStatus::Completed ? status : TaskStatus::ToDo;
        m_items->update(item.id, {std::nullopt, std::nullopt, shown, std::nullopt});
        if (item.isTask())
            m_window->commands().followStatus(item.id, status);
        return;
    }
}

void TaskListController::readCollapsed()
{
    const auto stored = m_window->settings().item(kCollapsedKey);
    // Nothing stored, broken JSON or a value that isn't a boolean all end as false, an expanded
    // section.
    const QJsonObject json =
        stored ? QJsonDocument::fromJson(stored->toUtf8()).object() : QJsonObject();
    const bool backlog = json.value(QStringLiteral("backlog")).toBool(false);
    const bool overdue = json.value(QStringLiteral("overdue")).toBool(false);
    if (backlog != m_backlogCollapsed) {
        m_backlogCollapsed = backlog;
        emit backlogCollapsedChanged();
    }
    if (overdue != m_overdueCollapsed) {
        m_overdueCollapsed = overdue;
        emit overdueCollapsedChanged();
    }
}

void TaskListController::writeCollapsed()
{
    const QJsonObject json{{QStringLiteral("backlog"), m_backlogCollapsed},
                           {QStringLiteral("overdue"), m_overdueCollapsed}};
    m_window->settings().setItem(
        kCollapsedKey, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

void TaskListController::toggleSection(int section)
{
    // Whatever isn't Backlog counts as the overdue section.
    if (section == Backlog) {
        m_backlogCollapsed = !m_backlogCollapsed;
        emit backlogCollapsedChanged();
    } else {
        m_overdueCollapsed = !m_overdueCollapsed;
        emit overdueCollapsedChanged();
    }
    writeCollapsed();
    rebuild();
}

QString TaskListController::entryCategory() const
{
    // A chosen name wins, even an empty one; then the store's default, then "Geral". The default
    // is looked up on each call, which is why a rebuild announces this value.
    if (m_entryCategory)
        return *m_entryCategory;
    if (const auto category = m_window->store().defaultCategory())
        return category->name;
    return QStringLiteral("Geral");
}

QString TaskListController::entryLabel() const
{
    return taskformat::durationLabel(m_entryMinutes);
}

QVariantList TaskListController::durationChoices() const
{
    return taskformat::durationChoices();
}

void TaskListController::announceEntryCategory()
{
    emit entryCategoryChanged();
}

void TaskListController::announceEntryMinutes()
{
    emit entryMinutesChanged();
    emit entryLabelChanged();
}

QStringList TaskListController::usedGroups() const
{
    return m_usedGroups;
}

void TaskListController::openQuickAdd(const QString &group)
{
    if (m_quickAddGroup == group)
        return;
    // One group at a time, and an empty name means none is open; the rows are built from it, hence
    // the rebuild.
    m_quickAddGroup = group;
    emit quickAddGroupChanged();
    rebuild();
}

void TaskListController::openForm()
{
    m_entryCategory.reset(); // the form starts on the default category
    if (!m_formOpen) {
        m_formOpen = true;
        emit formOpenChanged();
    }
    announceEntryCategory();
}

void TaskListController::closeEntry()
{
    // Noted before the clear, so the rows are rebuilt only if a quick add was open.
    const bool hadQuickAdd = !m_quickAddGroup.isEmpty();
    m_quickAddGroup.clear();
    if (hadQuickAdd) {
        emit quickAddGroupChanged();
        rebuild();
    }
    if (m_formOpen) {
        m_formOpen = false;
        emit formOpenChanged();
    }
    // The rebuild above announced the category while the old choice still stood, so it is
    // announced again once reset.
    m_entryCategory.reset();
    m_entryMinutes = defaultMinutes(TaskType::Quick);
    m_entryType = TaskType::Quick;
    announceEntryCategory();
    announceEntryMinutes();
}

void TaskListController::setEntryDuration(int minutes)
{
    m_entryMinutes = minutes;
    // Derived from the minutes, so the type and the duration can't disagree.
    m_entryType = typeForMinutes(minutes);
    announceEntryMinutes();
}

void TaskListController::setEntryCategory(const QString &name)
{
    m_entryCategory = name;
    announceEntryCategory();
}

void TaskListController::setStatusOverride(const QString &taskId,
                                           const std::optional<TaskStatus> &status)
{
    // followItems ends title overrides only; passing no status here ends this one.
    if (status)
        m_statusOverrides.insert(taskId, *status);
    else
        m_statusOverrides.remove(taskId);
    rebuildLater();
}

QVariantList TaskListController::scheduleChoices() const
{
    return taskformat::dayChoices(now().date());
}

DraggedTask TaskListController::draggedTask(const QString &taskId) const
{
    const auto task = m_window->store().task(taskId);
    // An unknown task gives an empty drag, whose empty id makes dropTarget refuse it.
    if (!task)
        return {};
    DraggedTask dragged = draggedTaskOf(*task);
    dragged.title = m_titleOverrides.value(taskId, task->title);
    return dragged;
}

QString TaskListController::dropTarget(int section, const QString &group,
                                       const QString &groupCategory,
                                       const DraggedTask &dragged) const
{
    if (section != Backlog || dragged.id.isEmpty())
        return {};
    // A scheduled task yields "backlog" even over a group: leaving the calendar comes before
    // changing category. An unscheduled one yields "group:" plus the name, and only where the
    // group's category is known and differs from its own.
    if (!dragged.scheduleId.isEmpty())
        return QStringLiteral("backlog");
    if (!group.isEmpty() && !groupCategory.isEmpty() && dragged.categoryId != groupCategory)
        return QStringLiteral("group:") + group;
    return {};
}

void TaskListController::setDropHover(const QString &target)
{
    if (m_dropHover == target)
        return;
    m_dropHover = target;
    emit dropHoverChanged();
}

QString TaskListController::entryCategoryId() const
{
    // The name can be one without a category, such as the "Geral" fallback; the id is then empty.
    const auto category = m_window->store().categoryNamed(entryCategory());
    return category ? category->id : QString();
}

void TaskListController::renameFailed(int section, const QString &categoryId, const QString &name,
                                      const QString &message)
{
    // Holds one failure at a time, the latest replacing the one before. It is stored before the
    // signals, so a handler can already read it.
    m_failedRename = {renameKey(section, categoryId), name, message};
    emit failedRenameChanged();
    emit groupRenameFailed(section, categoryId, name, message);
}

void TaskListController::dismissFailedRename()
{
    // An empty key means there is no failure to dismiss.
    if (m_failedRename.key.isEmpty())
        return;
    m_failedRename = {};
    emit failedRenameChanged();
}

} // namespace orvalo::ui
