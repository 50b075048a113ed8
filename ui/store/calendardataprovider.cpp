#include "calendardataprovider.h"

#include "ui/api/apierror.h"
#include "ui/api/categoryservice.h"
#include "ui/api/googlecalendarservice.h"
#include "ui/api/scheduleservice.h"
#include "ui/api/servicesupport.h"
#include "ui/api/taskservice.h"
#include "ui/bridge/shellcommand.h"
#include "ui/state/authprovider.h"

#include <QCollator>
#include <QJsonArray>
#include <QLocale>
#include <vector>

Q_LOGGING_CATEGORY(lcStore, "orvalo.store")

namespace orvalo::ui {
namespace {

QJsonValue nullable(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue(QJsonValue::Null);
}

QVariant variant(const std::optional<QString> &text)
{
    return text ? QVariant(*text) : QVariant();
}

QJsonObject categoryRefJson(const CategoryRef &ref)
{
    QJsonObject json{{QStringLiteral("id"), ref.id}, {QStringLiteral("name"), ref.name}};
    if (ref.color)
        json.insert(QStringLiteral("color"), *ref.color);
    return json;
}

QJsonObject scheduleJson(const Schedule &schedule)
{
    QJsonObject json{{QStringLiteral("id"), schedule.id},
                     {QStringLiteral("userId"), schedule.userId},
                     {QStringLiteral("taskId"), nullable(schedule.taskId)},
                     {QStringLiteral("title"), nullable(schedule.title)},
                     {QStringLiteral("type"), nullable(schedule.type)},
                     {QStringLiteral("categoryId"), nullable(schedule.categoryId)},
                     {QStringLiteral("isCanceled"), schedule.isCanceled},
                     {QStringLiteral("startDate"), schedule.startDate},
                     {QStringLiteral("endDate"), schedule.endDate},
                     {QStringLiteral("createdAt"), schedule.createdAt},
                     {QStringLiteral("updatedAt"), schedule.updatedAt}};
    json.insert(QStringLiteral("category"), schedule.category
                                                ? QJsonValue(categoryRefJson(*schedule.category))
                                                : QJsonValue(QJsonValue::Null));
    return json;
}

// The task's wire form: the answer it came from, with every field the record
// names written over it.
QJsonObject taskJson(const Task &task)
{
    QJsonObject json = task.json;
    json.insert(QStringLiteral("id"), task.id);
    json.insert(QStringLiteral("userId"), task.userId);
    json.insert(QStringLiteral("title"), task.title);
    json.insert(QStringLiteral("group"), task.group);
    json.insert(QStringLiteral("categoryId"), nullable(task.categoryId));
    if (task.category)
        json.insert(QStringLiteral("category"), categoryRefJson(*task.category));
    else
        json.remove(QStringLiteral("category"));
    json.insert(QStringLiteral("type"), task.type);
    json.insert(QStringLiteral("estimate"),
                task.estimate ? QJsonValue(*task.estimate) : QJsonValue(QJsonValue::Null));
    json.insert(QStringLiteral("status"), task.status);
    json.insert(QStringLiteral("comment"), nullable(task.comment));
    json.insert(QStringLiteral("conclusionDate"), nullable(task.conclusionDate));
    json.insert(QStringLiteral("createdAt"), task.createdAt);
    json.insert(QStringLiteral("updatedAt"), task.updatedAt);
    json.insert(QStringLiteral("schedule"), task.schedule ? QJsonValue(scheduleJson(*task.schedule))
                                                          : QJsonValue(QJsonValue::Null));
    return json;
}

QJsonObject categoryJson(const Category &category)
{
    return {{QStringLiteral("id"), category.id},
            {QStringLiteral("userId"), category.userId},
            {QStringLiteral("name"), category.name},
            {QStringLiteral("color"), nullable(category.color)},
            {QStringLiteral("isDefault"), category.isDefault},
            {QStringLiteral("createdAt"), category.createdAt},
            {QStringLiteral("updatedAt"), category.updatedAt}};
}

// Local categories carry placeholder identities, which the verified reader
// refuses; a field of the wrong type reads as empty.
Category looseCategory(const QJsonObject &json)
{
    auto text = [&json](const char *key) { return json.value(QLatin1String(key)).toString(); };
    const QJsonValue color = json.value(QStringLiteral("color"));
    return {text("id"),
            text("userId"),
            text("name"),
            color.isString() ? std::optional(color.toString()) : std::nullopt,
            json.value(QStringLiteral("isDefault")).toBool(false),
            text("createdAt"),
            text("updatedAt")};
}

// Merges `fields` into `json` and answers the former values of those fields.
QJsonObject merge(QJsonObject &json, const QJsonObject &fields)
{
    QJsonObject before;
    for (auto it = fields.constBegin(); it != fields.constEnd(); ++it) {
        before.insert(it.key(), json.contains(it.key()) ? json.value(it.key())
                                                        : QJsonValue(QJsonValue::Null));
        json.insert(it.key(), it.value());
    }
    return before;
}

bool isPlaceholderCategory(const std::optional<QString> &categoryId, const QString &placeholder)
{
    return categoryId && *categoryId == placeholder;
}

enum TaskRole {
    TaskIdRole = Qt::UserRole + 1,
    TaskUserIdRole,
    TaskTitleRole,
    TaskGroupRole,
    TaskCategoryIdRole,
    TaskCategoryNameRole,
    TaskCategoryColorRole,
    TaskTypeRole,
    TaskEstimateRole,
    TaskStatusRole,
    TaskCommentRole,
    TaskConclusionDateRole,
    TaskCreatedAtRole,
    TaskUpdatedAtRole,
    TaskHasScheduleRole,
    TaskScheduleIdRole,
    TaskScheduleStartRole,
    TaskScheduleEndRole,
};

enum ScheduleRole {
    ScheduleIdRole = Qt::UserRole + 1,
    ScheduleUserIdRole,
    ScheduleTaskIdRole,
    ScheduleTitleRole,
    ScheduleTypeRole,
    ScheduleCategoryIdRole,
    ScheduleCategoryNameRole,
    ScheduleCategoryColorRole,
    ScheduleIsCanceledRole,
    ScheduleStartDateRole,
    ScheduleEndDateRole,
    ScheduleCreatedAtRole,
    ScheduleUpdatedAtRole,
};

enum CategoryRole {
    CategoryIdRole = Qt::UserRole + 1,
    CategoryUserIdRole,
    CategoryNameRole,
    CategoryColorRole,
    CategoryIsDefaultRole,
    CategoryCreatedAtRole,
    CategoryUpdatedAtRole,
};

enum GoogleEventRole {
    GoogleIdRole = Qt::UserRole + 1,
    GoogleTitleRole,
    GoogleStartRole,
    GoogleEndRole,
    GoogleTypeRole,
    GoogleColorRole,
    GoogleStatusRole,
    GoogleIsGoogleEventRole,
};

} // namespace

GoogleEventItem GoogleEventItem::fromEvent(const GoogleEvent &event)
{
    GoogleEventItem item;
    item.id = event.id;
    item.title = event.title;
    item.start = parseTimestamp(event.startDate).toLocalTime();
    item.end = parseTimestamp(event.endDate).toLocalTime();
    return item;
}

QHash<int, QByteArray> TaskRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{{TaskIdRole, "recordId"},
                                              {TaskUserIdRole, "userId"},
                                              {TaskTitleRole, "title"},
                                              {TaskGroupRole, "group"},
                                              {TaskCategoryIdRole, "categoryId"},
                                              {TaskCategoryNameRole, "categoryName"},
                                              {TaskCategoryColorRole, "categoryColor"},
                                              {TaskTypeRole, "type"},
                                              {TaskEstimateRole, "estimate"},
                                              {TaskStatusRole, "status"},
                                              {TaskCommentRole, "comment"},
                                              {TaskConclusionDateRole, "conclusionDate"},
                                              {TaskCreatedAtRole, "createdAt"},
                                              {TaskUpdatedAtRole, "updatedAt"},
                                              {TaskHasScheduleRole, "hasSchedule"},
                                              {TaskScheduleIdRole, "scheduleId"},
                                              {TaskScheduleStartRole, "scheduleStart"},
                                              {TaskScheduleEndRole, "scheduleEnd"}};
    return names;
}

QVariant TaskRecordTraits::value(const Task &task, int role)
{
    switch (role) {
    case TaskIdRole:
        return task.id;
    case TaskUserIdRole:
        return task.userId;
    case TaskTitleRole:
        return task.title;
    case TaskGroupRole:
        return task.group;
    case TaskCategoryIdRole:
        return variant(task.categoryId);
    case TaskCategoryNameRole:
        return task.category ? QVariant(task.category->name) : QVariant();
    case TaskCategoryColorRole:
        return task.category ? variant(task.category->color) : QVariant();
    case TaskTypeRole:
        return task.type;
    case TaskEstimateRole:
        return task.estimate ? QVariant(*task.estimate) : QVariant();
    case TaskStatusRole:
        return task.status;
    case TaskCommentRole:
        return variant(task.comment);
    case TaskConclusionDateRole:
        return variant(task.conclusionDate);
    case TaskCreatedAtRole:
        return task.createdAt;
    case TaskUpdatedAtRole:
        return task.updatedAt;
    case TaskHasScheduleRole:
        return task.schedule.has_value();
    case TaskScheduleIdRole:
        return task.schedule ? QVariant(task.schedule->id) : QVariant();
    case TaskScheduleStartRole:
        return task.schedule ? QVariant(task.schedule->startDate) : QVariant();
    case TaskScheduleEndRole:
        return task.schedule ? QVariant(task.schedule->endDate) : QVariant();
    }
    return {};
}

QHash<int, QByteArray> ScheduleRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{{ScheduleIdRole, "recordId"},
                                              {ScheduleUserIdRole, "userId"},
                                              {ScheduleTaskIdRole, "taskId"},
                                              {ScheduleTitleRole, "title"},
                                              {ScheduleTypeRole, "type"},
                                              {ScheduleCategoryIdRole, "categoryId"},
                                              {ScheduleCategoryNameRole, "categoryName"},
                                              {ScheduleCategoryColorRole, "categoryColor"},
                                              {ScheduleIsCanceledRole, "isCanceled"},
                                              {ScheduleStartDateRole, "startDate"},
                                              {ScheduleEndDateRole, "endDate"},
                                              {ScheduleCreatedAtRole, "createdAt"},
                                              {ScheduleUpdatedAtRole, "updatedAt"}};
    return names;
}

QVariant ScheduleRecordTraits::value(const Schedule &schedule, int role)
{
    switch (role) {
    case ScheduleIdRole:
        return schedule.id;
    case ScheduleUserIdRole:
        return schedule.userId;
    case ScheduleTaskIdRole:
        return variant(schedule.taskId);
    case ScheduleTitleRole:
        return variant(schedule.title);
    case ScheduleTypeRole:
        return variant(schedule.type);
    case ScheduleCategoryIdRole:
        return variant(schedule.categoryId);
    case ScheduleCategoryNameRole:
        return schedule.category ? QVariant(schedule.category->name) : QVariant();
    case ScheduleCategoryColorRole:
        return schedule.category ? variant(schedule.category->color) : QVariant();
    case ScheduleIsCanceledRole:
        return schedule.isCanceled;
    case ScheduleStartDateRole:
        return schedule.startDate;
    case ScheduleEndDateRole:
        return schedule.endDate;
    case ScheduleCreatedAtRole:
        return schedule.createdAt;
    case ScheduleUpdatedAtRole:
        return schedule.updatedAt;
    }
    return {};
}

QHash<int, QByteArray> CategoryRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{
        {CategoryIdRole, "recordId"},         {CategoryUserIdRole, "userId"},
        {CategoryNameRole, "name"},           {CategoryColorRole, "color"},
        {CategoryIsDefaultRole, "isDefault"}, {CategoryCreatedAtRole, "createdAt"},
        {CategoryUpdatedAtRole, "updatedAt"}};
    return names;
}

QVariant CategoryRecordTraits::value(const Category &category, int role)
{
    switch (role) {
    case CategoryIdRole:
        return category.id;
    case CategoryUserIdRole:
        return category.userId;
    case CategoryNameRole:
        return category.name;
    case CategoryColorRole:
        return variant(category.color);
    case CategoryIsDefaultRole:
        return category.isDefault;
    case CategoryCreatedAtRole:
        return category.createdAt;
    case CategoryUpdatedAtRole:
        return category.updatedAt;
    }
    return {};
}

QHash<int, QByteArray> GoogleEventRecordTraits::roleNames()
{
    static const QHash<int, QByteArray> names{
        {GoogleIdRole, "recordId"},   {GoogleTitleRole, "title"},
        {GoogleStartRole, "start"},   {GoogleEndRole, "end"},
        {GoogleTypeRole, "type"},     {GoogleColorRole, "color"},
        {GoogleStatusRole, "status"}, {GoogleIsGoogleEventRole, "isGoogleEvent"}};
    return names;
}

QVariant GoogleEventRecordTraits::value(const GoogleEventItem &item, int role)
{
    switch (role) {
    case GoogleIdRole:
        return item.id;
    case GoogleTitleRole:
        return item.title;
    case GoogleStartRole:
        return item.start;
    case GoogleEndRole:
        return item.end;
    case GoogleTypeRole:
        return item.type;
    case GoogleColorRole:
        return item.color;
    case GoogleStatusRole:
        return item.status;
    case GoogleIsGoogleEventRole:
        return item.isGoogleEvent;
    }
    return {};
}

CalendarDataProvider::CalendarDataProvider(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps))
{
    m_pollTimer.setInterval(kGooglePollIntervalMs);
    connect(&m_pollTimer, &QTimer::timeout, this, &CalendarDataProvider::pollTick);
    if (const auto &user = m_deps.auth->user())
        m_signedInUserId = user->id;
    connect(m_deps.auth, &AuthProvider::userChanged, this,
            &CalendarDataProvider::followSignedInUser);
}

CalendarDataProvider::~CalendarDataProvider() = default;

std::optional<Task> CalendarDataProvider::task(const QString &id) const
{
    const int row = m_tasks.indexOf(id);
    return row < 0 ? std::nullopt : std::optional(tasks().at(row));
}

std::optional<Category> CalendarDataProvider::category(const QString &id) const
{
    const int row = m_categories.indexOf(id);
    return row < 0 ? std::nullopt : std::optional(categories().at(row));
}

void CalendarDataProvider::followSignedInUser()
{
    const auto &user = m_deps.auth->user();
    // Another account's data must not show, not even until the next load.
    if (!user || (m_signedInUserId && *m_signedInUserId != user->id))
        reset();
    m_signedInUserId = user ? std::optional(user->id) : std::nullopt;
}

void CalendarDataProvider::reset()
{
    ++m_generation;
    m_tasks.clear();
    m_schedules.clear();
    m_categories.clear();
    m_googleEvents.clear();
    setTasksError({});
    setSchedulesError({});
    changeTaskLoads(-m_taskLoads);
    changeScheduleLoads(-m_scheduleLoads);
    changeGoogleLoads(-m_googleLoads);
    setHasLoadedTasks(false);
    m_tasksLoaded = false;
    m_schedulesLoaded = false;
    m_categoriesLoaded = false;
    m_googleStatusKnown = false;
    setGoogleConnected(false);
    setHasLoadedGoogle(false);
    setGoogleError({});
    m_googleRange.reset();
}

namespace {
// Changes a flag and announces it, only when it really changes.
template <typename Owner, typename T, typename Signal>
void assign(Owner *owner, T &member, const T &value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    emit(owner->*changed)();
}
} // namespace

void CalendarDataProvider::setHasLoadedTasks(bool loaded)
{
    assign(this, m_hasLoadedTasks, loaded, &CalendarDataProvider::hasLoadedTasksChanged);
}

void CalendarDataProvider::setTasksError(const QString &error)
{
    assign(this, m_tasksError, error, &CalendarDataProvider::tasksErrorChanged);
}

void CalendarDataProvider::setSchedulesError(const QString &error)
{
    assign(this, m_schedulesError, error, &CalendarDataProvider::schedulesErrorChanged);
}

void CalendarDataProvider::setHasLoadedGoogle(bool loaded)
{
    assign(this, m_hasLoadedGoogle, loaded, &CalendarDataProvider::hasLoadedGoogleChanged);
}

void CalendarDataProvider::setGoogleError(const QString &error)
{
    assign(this, m_googleError, error, &CalendarDataProvider::googleErrorChanged);
}

void CalendarDataProvider::setGoogleConnected(bool connected)
{
    assign(this, m_googleConnected, connected, &CalendarDataProvider::googleConnectedChanged);
}

void CalendarDataProvider::setGoogleEvents(const QList<GoogleEventItem> &events)
{
    m_googleEvents.assign(events);
}

// Loads of one collection may overlap (two ensureLoaded in a row): the flag
// stays up until the last of them has ended.
void CalendarDataProvider::changeTaskLoads(int delta)
{
    const bool before = isLoadingTasks();
    m_taskLoads += delta;
    if (before != isLoadingTasks())
        emit isLoadingTasksChanged();
}

void CalendarDataProvider::changeScheduleLoads(int delta)
{
    const bool before = isLoadingSchedules();
    m_scheduleLoads += delta;
    if (before != isLoadingSchedules())
        emit isLoadingSchedulesChanged();
}

void CalendarDataProvider::changeGoogleLoads(int delta)
{
    const bool before = isLoadingGoogle();
    m_googleLoads += delta;
    if (before != isLoadingGoogle())
        emit isLoadingGoogleChanged();
}

QCoro::Task<void> CalendarDataProvider::ensureLoaded()
{
    std::vector<QCoro::Task<void>> loads;
    if (!m_tasksLoaded)
        loads.push_back(refetchTasks());
    if (!m_schedulesLoaded)
        loads.push_back(refetchSchedulesWithoutTasks());
    if (!m_categoriesLoaded)
        loads.push_back(refetchCategories());
    if (!m_googleStatusKnown)
        loads.push_back(checkGoogleConnectionStatus());
    for (auto &load : loads)
        co_await load;
}

template <typename Call>
QCoro::Task<std::optional<Attempt<typename std::invoke_result_t<Call &>::value_type>>>
CalendarDataProvider::load(Call call)
{
    QPointer self(this);
    const quint64 generation = m_generation;
    auto outcome = co_await attempt(std::move(call));
    if (!self || generation != m_generation)
        co_return std::nullopt;
    co_return outcome;
}

QCoro::Task<void> CalendarDataProvider::refetchTasks()
{
    changeTaskLoads(1);
    setTasksError({});
    TaskService *service = m_deps.tasks;
    auto loading = load([service] { return service->getTasksWithSchedules(false); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    if (*loaded) {
        m_tasks.assign(*loaded->value);
        m_tasksLoaded = true;
    } else {
        const QString message = failureMessage(loaded->failure);
        qCCritical(lcStore).noquote() << "Error fetching tasks with schedules:" << message;
        setTasksError(message.isEmpty() ? QStringLiteral("Failed to fetch tasks") : message);
    }
    changeTaskLoads(-1);
    setHasLoadedTasks(true);
}

QCoro::Task<void> CalendarDataProvider::refetchSchedulesWithoutTasks()
{
    changeScheduleLoads(1);
    setSchedulesError({});
    ScheduleService *service = m_deps.schedules;
    auto loading = load([service] { return service->getSchedules(); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    if (*loaded) {
        // A task's slot is reached through its task.
        QList<Schedule> standalone;
        for (const Schedule &schedule : std::as_const(*loaded->value))
            if (!schedule.taskId || schedule.taskId->isEmpty())
                standalone.append(schedule);
        m_schedules.assign(standalone);
        m_schedulesLoaded = true;
    } else {
        const QString message = failureMessage(loaded->failure);
        qCCritical(lcStore).noquote() << "Error fetching schedules:" << message;
        setSchedulesError(message.isEmpty() ? QStringLiteral("Failed to fetch schedules")
                                            : message);
    }
    changeScheduleLoads(-1);
}

QCoro::Task<void> CalendarDataProvider::refetchCategories()
{
    CategoryService *service = m_deps.categories;
    auto loading = load([service] { return service->listCategories(); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    if (*loaded) {
        m_categories.assign(*loaded->value);
        m_categoriesLoaded = true;
    } else {
        qCCritical(lcStore).noquote()
            << "Error fetching categories:" << failureMessage(loaded->failure);
    }
}

void CalendarDataProvider::addTaskLocal(Task task)
{
    m_tasks.insert(0, std::move(task));
}

std::optional<Task> CalendarDataProvider::removeTaskLocal(const QString &id)
{
    const int row = m_tasks.indexOf(id);
    if (row < 0)
        return std::nullopt;
    return m_tasks.takeAt(row);
}

QJsonObject CalendarDataProvider::applyTaskPatch(const QString &id, const QJsonObject &fields)
{
    const int row = m_tasks.indexOf(id);
    if (row < 0)
        return {};
    QJsonObject json = taskJson(tasks().at(row));
    const QJsonObject before = merge(json, fields);
    m_tasks.replace(row, Task::fromJson(json));
    return before;
}

void CalendarDataProvider::replaceTaskId(const QString &placeholder, const QString &realId)
{
    const int row = m_tasks.indexOf(placeholder);
    if (row < 0)
        return;
    Task task = tasks().at(row);
    task.id = realId;
    task.json.insert(QStringLiteral("id"), realId);
    if (task.schedule && task.schedule->taskId == placeholder)
        task.schedule->taskId = realId;
    m_tasks.replace(row, std::move(task));
}

void CalendarDataProvider::applyScheduleOnTask(const QString &taskId,
                                               std::optional<Schedule> schedule)
{
    const int row = m_tasks.indexOf(taskId);
    if (row < 0)
        return;
    Task task = tasks().at(row);
    task.schedule = std::move(schedule);
    m_tasks.replace(row, std::move(task));
}

void CalendarDataProvider::addStandaloneSchedule(Schedule schedule)
{
    m_schedules.append(std::move(schedule));
}

QJsonObject CalendarDataProvider::applyStandaloneSchedulePatch(const QString &id,
                                                               const QJsonObject &fields)
{
    const int row = m_schedules.indexOf(id);
    if (row < 0)
        return {};
    QJsonObject json = scheduleJson(schedulesWithoutTasks().at(row));
    const QJsonObject before = merge(json, fields);
    m_schedules.replace(row, Schedule::fromLooseJson(json));
    return before;
}

std::optional<Schedule> CalendarDataProvider::removeStandaloneSchedule(const QString &id)
{
    const int row = m_schedules.indexOf(id);
    if (row < 0)
        return std::nullopt;
    return m_schedules.takeAt(row);
}

void CalendarDataProvider::sortCategories()
{
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_categories.sort([&collator](const Category &a, const Category &b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

void CalendarDataProvider::applyCategoryInsert(Category category)
{
    const int row = m_categories.indexOf(category.id);
    if (row < 0)
        m_categories.append(std::move(category));
    else
        m_categories.replace(row, std::move(category));
    sortCategories();
}

QJsonObject CalendarDataProvider::applyCategoryPatch(const QString &id, const QJsonObject &fields)
{
    const int row = m_categories.indexOf(id);
    if (row < 0)
        return {};
    QJsonObject json = categoryJson(categories().at(row));
    const QJsonObject before = merge(json, fields);
    m_categories.replace(row, looseCategory(json));
    return before;
}

void CalendarDataProvider::applyDefaultCategory(const std::optional<QString> &id)
{
    for (int row = 0; row < categories().size(); ++row) {
        const bool wanted = id && categories().at(row).id == *id;
        if (categories().at(row).isDefault == wanted)
            continue;
        Category category = categories().at(row);
        category.isDefault = wanted;
        m_categories.replace(row, std::move(category));
    }
}

void CalendarDataProvider::replaceCategoryId(const QString &placeholder, Category category)
{
    const QString realId = category.id;
    if (const int row = m_categories.indexOf(placeholder); row >= 0)
        m_categories.takeAt(row);
    // A reload may already hold the service's record, or have dropped the
    // placeholder: either way the category ends up listed once.
    applyCategoryInsert(std::move(category));

    for (int row = 0; row < tasks().size(); ++row) {
        const Task &current = tasks().at(row);
        const bool onTask = isPlaceholderCategory(current.categoryId, placeholder);
        const bool onSlot =
            current.schedule && isPlaceholderCategory(current.schedule->categoryId, placeholder);
        if (!onTask && !onSlot)
            continue;
        Task task = current;
        if (onTask) {
            task.categoryId = realId;
            task.json.insert(QStringLiteral("categoryId"), realId);
        }
        if (onSlot)
            task.schedule->categoryId = realId;
        m_tasks.replace(row, std::move(task));
    }
    for (int row = 0; row < schedulesWithoutTasks().size(); ++row) {
        if (!isPlaceholderCategory(schedulesWithoutTasks().at(row).categoryId, placeholder))
            continue;
        Schedule schedule = schedulesWithoutTasks().at(row);
        schedule.categoryId = realId;
        m_schedules.replace(row, std::move(schedule));
    }
}

std::optional<Category> CalendarDataProvider::removeCategoryLocal(const QString &id)
{
    const int row = m_categories.indexOf(id);
    if (row < 0)
        return std::nullopt;
    return m_categories.takeAt(row);
}

void CalendarDataProvider::setTasks(const QList<Task> &tasks)
{
    m_tasks.assign(tasks);
}

void CalendarDataProvider::setTasks(const std::function<QList<Task>(QList<Task>)> &rewrite)
{
    m_tasks.assign(rewrite(tasks()));
}

void CalendarDataProvider::setSchedulesWithoutTasks(const QList<Schedule> &schedules)
{
    m_schedules.assign(schedules);
}

void CalendarDataProvider::setSchedulesWithoutTasks(
    const std::function<QList<Schedule>(QList<Schedule>)> &rewrite)
{
    m_schedules.assign(rewrite(schedulesWithoutTasks()));
}

QCoro::Task<void> CalendarDataProvider::checkGoogleConnectionStatus()
{
    GoogleCalendarService *google = m_deps.google;
    auto loading = load([google] { return google->getConnectionStatus(); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    const std::optional<GoogleConnectionStatus> &status = loaded->value;
    if (status) {
        setGoogleConnected(status->isConnected);
        m_googleStatusKnown = true;
    } else {
        qCCritical(lcStore).noquote()
            << "Error checking Google Calendar connection:" << failureMessage(loaded->failure);
    }
    // With a link, the events fetch is what is still awaited.
    if (!status || !status->isConnected)
        setHasLoadedGoogle(true);
}

QCoro::Task<void> CalendarDataProvider::fetchGoogleEvents(QDateTime start, QDateTime end)
{
    if (m_googleRange && m_googleRange->first == start && m_googleRange->second == end &&
        !googleEvents().isEmpty())
        co_return;
    changeGoogleLoads(1);
    setGoogleError({});
    GoogleCalendarService *google = m_deps.google;
    auto loading = load([google, start, end] { return google->getGoogleEvents(start, end); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    const std::optional<QList<GoogleEvent>> &events = loaded->value;
    const std::exception_ptr failure = loaded->failure;
    if (events) {
        QList<GoogleEventItem> items;
        items.reserve(events->size());
        for (const GoogleEvent &event : std::as_const(*events))
            items.append(GoogleEventItem::fromEvent(event));
        m_googleEvents.assign(items);
        m_googleRange = std::pair(start, end);
    } else {
        qCCritical(lcStore).noquote()
            << "Error fetching Google Calendar events:" << failureMessage(failure);
        bool accessLost = false;
        try {
            std::rethrow_exception(failure);
        } catch (const ApiError &error) {
            accessLost = error.status() == 403 &&
                         error.body().toObject().value(QStringLiteral("code")).toString() ==
                             u"GOOGLE_REAUTH_REQUIRED";
        } catch (...) {
        }
        if (accessLost) {
            setGoogleConnected(false);
            m_googleEvents.clear();
            m_googleRange.reset();
            setGoogleError(
                QStringLiteral("Conexão com o Google Agenda expirou. Reconecte sua conta."));
        } else {
            setGoogleError(QStringLiteral("Failed to fetch Google Calendar events"));
        }
    }
    changeGoogleLoads(-1);
    setHasLoadedGoogle(true);
}

QCoro::Task<void> CalendarDataProvider::connectGoogle()
{
    QPointer self(this);
    GoogleCalendarService *google = m_deps.google;
    std::exception_ptr failure;
    try {
        qCInfo(lcStore) << "Connecting to Google Calendar...";
        const GoogleConsentStart start = co_await google->connectGoogle();
        qCInfo(lcStore).noquote() << "Got auth URL:" << start.authUrl;
        QJsonObject args;
        args.insert(QStringLiteral("url"), start.authUrl);
        co_await invokeCommand(QStringLiteral("open_url"), args);
        qCInfo(lcStore) << "Opened auth URL in browser. Starting polling for connection status...";
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        qCCritical(lcStore).noquote()
            << "Error connecting Google Calendar:" << failureMessage(failure);
        setGoogleError(QStringLiteral("Failed to connect Google Calendar"));
        co_return;
    }
    stopPoll();
    ++m_poll;
    m_pollAttempts = 0;
    m_pollTimer.start();
}

void CalendarDataProvider::stopPoll()
{
    m_pollTimer.stop();
}

void CalendarDataProvider::pollTick()
{
    const int attempt = ++m_pollAttempts;
    qCInfo(lcStore).noquote()
        << QStringLiteral("Polling attempt %1/%2...").arg(attempt).arg(kGooglePollAttempts);
    // Ticks do not wait for answers: after the last one nothing more is sent.
    if (attempt >= kGooglePollAttempts)
        stopPoll();
    pollOnce(m_poll, attempt);
}

QCoro::Task<void> CalendarDataProvider::pollOnce(quint64 poll, int attempt)
{
    QPointer self(this);
    GoogleCalendarService *google = m_deps.google;
    std::optional<GoogleConnectionStatus> status;
    std::exception_ptr failure;
    try {
        status = co_await google->getConnectionStatus();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (status && status->isConnected) {
        qCInfo(lcStore) << "✅ Google Calendar connected successfully!";
        setGoogleConnected(true);
        if (poll == m_poll)
            stopPoll();
    } else if (status) {
        if (attempt == kGooglePollAttempts)
            qCInfo(lcStore) << "⏱️ Polling timeout: Connection not detected within 1 minute";
    } else {
        qCCritical(lcStore).noquote() << "Error during polling:" << failureMessage(failure);
    }
}

QCoro::Task<void> CalendarDataProvider::disconnectGoogle()
{
    QPointer self(this);
    GoogleCalendarService *google = m_deps.google;
    std::exception_ptr failure;
    try {
        co_await google->disconnectGoogle();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        qCCritical(lcStore).noquote()
            << "Error disconnecting Google Calendar:" << failureMessage(failure);
        setGoogleError(QStringLiteral("Failed to disconnect Google Calendar"));
        co_return;
    }
    setGoogleConnected(false);
    m_googleEvents.clear();
    m_googleRange.reset();
}

} // namespace orvalo::ui
