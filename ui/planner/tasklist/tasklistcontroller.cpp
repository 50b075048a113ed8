#include "tasklistcontroller.h"

#include "platform/localsettings.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/planner/tasklist/freeslot.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/calendaritem.h"
#include "ui/store/planningcommands.h"
#include "ui/timer/activetask.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTaskList, "orvalo.tasklist")

namespace orvalo::ui {
namespace {} // namespace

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
    if (m_stopCompleted)
        m_stopCompleted();
    if (m_stopStatus)
        m_stopStatus();
}

void TaskListController::setStore(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    if (m_store) {
        disconnect(m_store->tasksModel(), nullptr, this, nullptr);
        disconnect(m_store->categoriesModel(), nullptr, this, nullptr);
    }
    m_store = store;
    if (store) {
        for (QAbstractItemModel *source :
             {static_cast<QAbstractItemModel *>(store->tasksModel()),
              static_cast<QAbstractItemModel *>(store->categoriesModel())}) {
            connect(source, &QAbstractItemModel::rowsInserted, this,
                    &TaskListController::rebuildLater);
            connect(source, &QAbstractItemModel::rowsRemoved, this,
                    &TaskListController::rebuildLater);
            connect(source, &QAbstractItemModel::rowsMoved, this,
                    &TaskListController::rebuildLater);
            connect(source, &QAbstractItemModel::dataChanged, this,
                    &TaskListController::rebuildLater);
            connect(source, &QAbstractItemModel::modelReset, this,
                    &TaskListController::rebuildLater);
        }
    }
    rebuild();
    emit dependenciesChanged();
    emit entryChanged();
}

void TaskListController::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    readCollapsed();
    listen();
    emit dependenciesChanged();
}

void TaskListController::setUser(UserProvider *user)
{
    if (m_user == user)
        return;
    m_user = user;
    emit dependenciesChanged();
}

void TaskListController::setItems(CalendarItemModel *items)
{
    if (m_items == items)
        return;
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    if (items)
        connect(items, &CalendarItemModel::itemsChanged, this, &TaskListController::followItems);
    emit dependenciesChanged();
}

PlanningCommands *TaskListController::edits() const
{
    return m_store && m_services ? &m_services->commands() : nullptr;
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
    m_rebuildPending = true;
    QMetaObject::invokeMethod(this, &TaskListController::rebuild, Qt::QueuedConnection);
}

void TaskListController::rebuild()
{
    m_rebuildPending = false;
    PanelInputs inputs;
    if (m_store) {
        inputs.tasks = m_store->tasks();
        inputs.categories = m_store->categories();
    }
    inputs.statusOverrides = m_statusOverrides;
    inputs.titleOverrides = m_titleOverrides;
    inputs.now = m_fixedNow.value_or(QDateTime::currentDateTime());
    inputs.backlogCollapsed = m_backlogCollapsed;
    inputs.overdueCollapsed = m_overdueCollapsed;
    inputs.quickAddGroup = m_quickAddGroup;
    m_rows.assign(buildPanelRows(inputs));

    QStringList groups;
    for (const Task &task : std::as_const(inputs.tasks))
        if (!task.group.isEmpty() && !groups.contains(task.group))
            groups.append(task.group);
    if (groups != m_usedGroups) {
        m_usedGroups = groups;
        emit usedGroupsChanged();
    }
    emit entryChanged(); // the default category may have moved
}

// A rename shows at once through its override, which goes as soon as the
// page's items carry the new title.
void TaskListController::followItems()
{
    if (!m_items || m_titleOverrides.isEmpty())
        return;
    bool dropped = false;
    for (auto it = m_titleOverrides.begin(); it != m_titleOverrides.end();) {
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
    if (m_stopCompleted)
        m_stopCompleted();
    if (m_stopStatus)
        m_stopStatus();
    m_stopCompleted = {};
    m_stopStatus = {};
    if (!m_services)
        return;
    EventService &events = m_services->events();
    QPointer self(this);
    const auto completed =
        events.listenForTaskCompleted(EventService::callback([self](const QJsonObject &payload) {
            if (!self)
                return;
            self->updateItemStatus(payload.value(QStringLiteral("taskTitle")).toString(),
                                   TaskStatus::Completed);
            qCInfo(lcTaskList) << "TaskList: Triggering refetch after task completion";
            if (self->m_store)
                self->m_store->refetchTasks();
        }));
    const auto status = events.listenForTaskStatusChanged(
        EventService::callback([self](const QJsonObject &payload) {
            if (!self)
                return;
            const auto value = statusNamed(payload.value(QStringLiteral("status")).toString());
            if (!value)
                return;
            self->updateItemStatus(payload.value(QStringLiteral("taskTitle")).toString(), *value);
            if (value == TaskStatus::Completed && self->m_store)
                self->m_store->refetchTasks();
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
    if (!m_items)
        return;
    for (const CalendarItem &item : m_items->records()) {
        if (item.title != title)
            continue;
        const TaskStatus shown = status == TaskStatus::Completed ? status : TaskStatus::ToDo;
        m_items->update(item.id, {std::nullopt, std::nullopt, shown, std::nullopt});
        if (item.isTask() && m_services)
            m_services->commands().followStatus(item.id, status);
        return;
    }
}

void TaskListController::readCollapsed()
{
    if (!m_services)
        return;
    const auto stored = m_services->settings().item(kCollapsedKey);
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
    rebuild();
}

void TaskListController::writeCollapsed()
{
    if (!m_services)
        return;
    const QJsonObject json{{QStringLiteral("backlog"), m_backlogCollapsed},
                           {QStringLiteral("overdue"), m_overdueCollapsed}};
    m_services->settings().setItem(
        kCollapsedKey, QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact)));
}

void TaskListController::toggleSection(int section)
{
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
    if (m_entryCategory)
        return *m_entryCategory;
    if (m_store)
        if (const auto category = m_store->defaultCategory())
            return category->name;
    return QStringLiteral("Geral");
}

QVariantList TaskListController::durationChoices() const
{
    QVariantList choices;
    for (const int minutes : kOfferedMinutes)
        choices.append(QVariantMap{{QStringLiteral("label"), durationLabel(minutes)},
                                   {QStringLiteral("minutes"), minutes},
                                   {QStringLiteral("type"), typeName(typeForMinutes(minutes))}});
    return choices;
}

QStringList TaskListController::usedGroups() const
{
    return m_usedGroups;
}

void TaskListController::openQuickAdd(const QString &group)
{
    if (m_quickAddGroup == group)
        return;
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
    emit entryChanged();
}

void TaskListController::closeEntry()
{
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
    m_entryCategory.reset();
    m_entryMinutes = defaultMinutes(TaskType::Quick);
    m_entryType = TaskType::Quick;
    emit entryChanged();
}

void TaskListController::setEntryDuration(int minutes)
{
    m_entryMinutes = minutes;
    m_entryType = typeForMinutes(minutes);
    emit entryChanged();
}

void TaskListController::setEntryCategory(const QString &name)
{
    m_entryCategory = name;
    emit entryChanged();
}

bool TaskListController::createTask(const QString &title)
{
    if (title.trimmed().isEmpty())
        return false;
    create(title);
    return true;
}

QCoro::Task<std::optional<QString>> TaskListController::create(QString title)
{
    title = title.trimmed();
    PlanningCommands *planner = edits();
    if (title.isEmpty() || !planner)
        return []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }();
    const QString group = m_quickAddGroup.isEmpty() ? entryCategory() : m_quickAddGroup;
    const int minutes = m_entryMinutes;
    const TaskType type = m_entryType;
    // The entry is ready for the next task at once; its row or form stays.
    m_entryMinutes = defaultMinutes(TaskType::Quick);
    m_entryType = TaskType::Quick;
    emit entryChanged();
    return planner->createTask({title, group, type, minutes, std::nullopt, QString(),
                                QStringLiteral("Não foi possível criar a tarefa.")});
}

void TaskListController::renameTask(const QString &taskId, const QString &title)
{
    const QString trimmed = title.trimmed();
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
    PlanningCommands *planner = edits();
    if (!task || !planner || trimmed.isEmpty() ||
        trimmed == m_titleOverrides.value(taskId, task->title))
        return;
    QPointer self(this);
    planner->renameTask(taskId, trimmed, QStringLiteral("Não foi possível renomear a tarefa."),
                        {[self, taskId, trimmed] {
                             if (self) {
                                 self->m_titleOverrides.insert(taskId, trimmed);
                                 self->rebuildLater();
                             }
                         },
                         [self, taskId] {
                             if (self) {
                                 self->m_titleOverrides.remove(taskId);
                                 self->rebuildLater();
                             }
                         }});
}

void TaskListController::changeCategory(const QString &taskId, const QString &name)
{
    const QString trimmed = name.trimmed();
    PlanningCommands *planner = edits();
    if (!planner || trimmed.isEmpty() || !m_store->task(taskId))
        return;
    if (!m_store->categoryNamed(trimmed))
        planner->addCategoryNamed(trimmed);
    planner->changeTaskCategory(taskId, trimmed,
                                QStringLiteral("Não foi possível mudar a categoria da tarefa."));
}

void TaskListController::moveToCategory(const QString &taskId, const QString &categoryId)
{
    if (PlanningCommands *planner = edits())
        planner->moveTaskToCategory(taskId, categoryId);
}

void TaskListController::unschedule(const QString &taskId)
{
    if (PlanningCommands *planner = edits())
        planner->unscheduleTask(taskId, QStringLiteral("Não foi possível remover o agendamento."));
}

void TaskListController::setStatusOverride(const QString &taskId,
                                           const std::optional<TaskStatus> &status)
{
    if (status)
        m_statusOverrides.insert(taskId, *status);
    else
        m_statusOverrides.remove(taskId);
    rebuildLater();
}

void TaskListController::toggleComplete(const QString &taskId)
{
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
    if (!task)
        return;
    const TaskStatus shown = m_statusOverrides.value(taskId, task->status);
    setCompleted(taskId, shown != TaskStatus::Completed);
}

QCoro::Task<bool> TaskListController::setCompleted(QString taskId, bool completed)
{
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
    PlanningCommands *planner = edits();
    if (!task || !planner)
        return []() -> QCoro::Task<bool> { co_return false; }();
    const bool quick = task->type == TaskType::Quick;
    const TaskStatus now = completed ? TaskStatus::Completed : TaskStatus::ToDo;
    const TaskStatus before = task->isCompleted() ? TaskStatus::Completed : TaskStatus::ToDo;
    const std::optional<TaskStatus> formerOverride =
        m_statusOverrides.contains(taskId) ? std::optional(m_statusOverrides.value(taskId))
                                           : std::nullopt;
    QPointer self(this);
    QPointer<CalendarItemModel> items = m_items;
    PlanningCommands::Alongside alongside{
        [=] {
            if (self && quick)
                self->setStatusOverride(taskId, now);
            if (items)
                items->update(taskId, {std::nullopt, std::nullopt, now, std::nullopt});
        },
        [=] {
            if (self && quick)
                self->setStatusOverride(taskId, formerOverride);
            if (items)
                items->update(taskId, {std::nullopt, std::nullopt, before, std::nullopt});
        }};
    return planner->setTaskStatus(taskId, completed,
                                  completed ? QStringLiteral("Não foi possível concluir a tarefa.")
                                            : QStringLiteral("Não foi possível reabrir a tarefa."),
                                  alongside);
}

void TaskListController::deleteTask(const QString &taskId)
{
    if (PlanningCommands *planner = edits())
        planner->deleteTask(taskId, QStringLiteral("Não foi possível excluir a tarefa."));
}

void TaskListController::changeDuration(const QString &taskId, int minutes)
{
    if (PlanningCommands *planner = edits())
        planner->changeDuration(taskId, minutes);
}

QDate TaskListController::nextMonday(const QDate &today)
{
    const int weekday = today.dayOfWeek() % 7; // 0 is Sunday
    const int ahead = weekday == 1 ? 7 : (1 - weekday + 7) % 7;
    return today.addDays(ahead);
}

QString TaskListController::dayLabel(const QDate &day)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(day, QStringLiteral("dd MMM"));
}

QVariantList TaskListController::scheduleChoices() const
{
    const QDate today = m_fixedNow.value_or(QDateTime::currentDateTime()).date();
    auto choice = [](const QString &label, const QDate &day) {
        return QVariantMap{{QStringLiteral("label"), label + QStringLiteral(", ") + dayLabel(day)},
                           {QStringLiteral("date"), day}};
    };
    return {choice(QStringLiteral("Hoje"), today),
            choice(QStringLiteral("Amanhã"), today.addDays(1)),
            choice(QStringLiteral("Próxima segunda"), nextMonday(today))};
}

void TaskListController::scheduleOn(const QString &taskId, const QDate &day)
{
    schedule(taskId, day);
}

bool TaskListController::scheduleOnTyped(const QString &taskId, const QString &typed)
{
    const QString text = typed.trimmed();
    QDate day = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        day = QDate::fromString(text, QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        day = QDate::fromString(text, Qt::ISODate);
    if (!day.isValid())
        return false;
    schedule(taskId, day);
    return true;
}

QCoro::Task<bool> TaskListController::schedule(QString taskId, QDate day)
{
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
    PlanningCommands *planner = edits();
    if (!task || !planner || task->schedule || PlanningCommands::isProvisional(taskId))
        return []() -> QCoro::Task<bool> { co_return false; }();
    QList<BusyItem> busy = pausesOn(day, m_store->pauses());
    if (m_items)
        for (const CalendarItem &item : m_items->records())
            busy.append({item.id, item.start, item.end});
    const auto profile = m_user ? m_user->user() : std::nullopt;
    const DayWindow window =
        DayWindow::fromTexts(profile ? profile->startTime.value_or(QString()) : QString(),
                             profile ? profile->endTime.value_or(QString()) : QString());
    const auto [start, end] = findFreeSlot(day, task->estimate.value_or(15), busy, window,
                                           m_fixedNow.value_or(QDateTime::currentDateTime()));
    return planner->scheduleTask(taskId, start, end,
                                 QStringLiteral("Não foi possível agendar a tarefa."));
}

void TaskListController::startTask(const QString &taskId)
{
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
    if (!task || !m_services)
        return;
    StartableItem item;
    item.id = task->id;
    item.title = m_titleOverrides.value(taskId, task->title);
    if (task->schedule) {
        item.start = task->schedule->startDate;
        item.end = task->schedule->endDate;
    }
    item.type = task->group;
    item.categoryId = task->categoryId;
    item.categoryColor = task->category ? task->category->color : std::nullopt;
    orvalo::ui::startTask(item, task, m_services->settings(), m_services->events(),
                          m_services->taskWindow());
}

DraggedTask TaskListController::draggedTask(const QString &taskId) const
{
    const auto task = m_store ? m_store->task(taskId) : std::nullopt;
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
    if (!dragged.scheduleId.isEmpty())
        return QStringLiteral("backlog");
    if (!group.isEmpty() && !groupCategory.isEmpty() && dragged.categoryId != groupCategory)
        return QStringLiteral("group:") + group;
    return {};
}

void TaskListController::drop(int section, const QString &group, const QString &groupCategory,
                              const DraggedTask &dragged)
{
    const QString target = dropTarget(section, group, groupCategory, dragged);
    setDropHover({});
    if (target == u"backlog")
        unschedule(dragged.id);
    else if (!target.isEmpty())
        moveToCategory(dragged.id, groupCategory);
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
    const auto category = m_store ? m_store->categoryNamed(entryCategory()) : std::nullopt;
    return category ? category->id : QString();
}

void TaskListController::renameGroupCategory(int section, const QString &categoryId,
                                             const QString &name)
{
    renameCategory(section, categoryId, name);
}

QCoro::Task<void> TaskListController::renameCategory(int section, QString categoryId, QString name)
{
    if (!m_store || !m_services)
        co_return;
    QPointer self(this);
    auto renaming = m_services->commands().renameCategory(categoryId, name, {});
    const int status = co_await std::move(renaming);
    if (!self || status == 0)
        co_return;
    const QString message = status == 409
                                ? QStringLiteral("Já existe uma categoria com esse nome.")
                                : QStringLiteral("Não foi possível renomear a categoria.");
    self->m_failedRename = {renameKey(section, categoryId), name.trimmed(), message};
    emit self->failedRenameChanged();
    emit self->groupRenameFailed(section, categoryId, name.trimmed(), message);
}

void TaskListController::dismissFailedRename()
{
    if (m_failedRename.key.isEmpty())
        return;
    m_failedRename = {};
    emit failedRenameChanged();
}

} // namespace orvalo::ui
