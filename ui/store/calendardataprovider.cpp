/*
 * Loads tasks, standalone schedules, categories and pauses through their services, and edits the
 * held copies without sending requests. ensureLoaded() starts the loads still owed; each refetch
 * goes through m_generation, so one overtaken by reset() comes back empty and leaves the members
 * alone. The local edits look a record up by identity, change a copy and put it back in its row;
 * patches and removals answer what is needed to undo them. When the signed-in user leaves or
 * changes, reset() first disowns the loads under way and then empties everything.
 */
#include "calendardataprovider.h"

#include "ui/api/apierror.h"
#include "ui/api/categoryservice.h"
#include "ui/api/routineservice.h"
#include "ui/api/scheduleservice.h"
#include "ui/api/taskservice.h"
#include "ui/state/authprovider.h"
#include "ui/store/optimisticwrite.h"

#include <QCollator>
#include <QLocale>
#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcStore, "orvalo.store")

namespace orvalo::ui {
namespace {

// A record without a category never matches, so replaceCategoryId() leaves it alone.
bool isPlaceholderCategory(const std::optional<QString> &categoryId, const QString &placeholder)
{
    return categoryId && *categoryId == placeholder;
}

// Changes a member and announces it, only when it really changes.
template <typename Owner, typename T, typename Signal>
void assign(Owner *owner, T &member, const T &value, Signal changed)
{
    // Setting an equal value stays silent, so a load that clears an error that is already empty
    // wakes no binding.
    if (member == value)
        return;
    member = value;
    emit(owner->*changed)();
}

} // namespace

// m_google is built from m_deps, not from deps, which has been moved from by then; this relies on
// m_deps being declared before m_google.
CalendarDataProvider::CalendarDataProvider(Dependencies deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_google(m_deps.google)
{
    connect(&m_google, &GoogleLink::connectedChanged, this,
            &CalendarDataProvider::googleConnectedChanged);
    connect(&m_google, &GoogleLink::isLoadingChanged, this,
            &CalendarDataProvider::isLoadingGoogleChanged);
    connect(&m_google, &GoogleLink::hasLoadedChanged, this,
            &CalendarDataProvider::hasLoadedGoogleChanged);
    connect(&m_google, &GoogleLink::errorChanged, this, &CalendarDataProvider::googleErrorChanged);
    connect(&m_google, &GoogleLink::failed, this, &CalendarDataProvider::reportError);
    // The revision goes up before the signal, so a binding that runs on categoriesChanged already
    // reads the new number.
    auto categoriesMoved = [this] {
        ++m_categoriesRevision;
        emit categoriesChanged();
    };
    connect(&m_categories, &QAbstractItemModel::rowsInserted, this, categoriesMoved);
    connect(&m_categories, &QAbstractItemModel::rowsRemoved, this, categoriesMoved);
    connect(&m_categories, &QAbstractItemModel::rowsMoved, this, categoriesMoved);
    connect(&m_categories, &QAbstractItemModel::dataChanged, this, categoriesMoved);
    // Someone may be signed in before this object exists. Recording the identity now lets the
    // first userChanged tell the same person from another one.
    if (const auto &user = m_deps.auth->user())
        m_signedInUserId = user->id;
    connect(m_deps.auth, &AuthProvider::userChanged, this,
            &CalendarDataProvider::followSignedInUser);
}

CalendarDataProvider::~CalendarDataProvider() = default;

// Answers a copy, so a caller may keep it while the list changes; an unknown identity gives
// nullopt.
std::optional<Task> CalendarDataProvider::task(const QString &id) const
{
    const int row = m_tasks.indexOf(id);
    return row < 0 ? std::nullopt : std::optional(tasks().at(row));
}

std::optional<Schedule> CalendarDataProvider::standaloneSchedule(const QString &id) const
{
    const int row = m_schedules.indexOf(id);
    return row < 0 ? std::nullopt : std::optional(schedulesWithoutTasks().at(row));
}

std::optional<Category> CalendarDataProvider::category(const QString &id) const
{
    const int row = m_categories.indexOf(id);
    return row < 0 ? std::nullopt : std::optional(categories().at(row));
}

QString CalendarDataProvider::storedColor(const QString &categoryId) const
{
    const auto found = category(categoryId);
    return found ? found->color.value_or(QString()) : QString();
}

std::optional<Category> CalendarDataProvider::categoryNamed(const QString &name) const
{
    for (const Category &category : categories())
        if (category.name == name)
            return category;
    return std::nullopt;
}

std::optional<Category> CalendarDataProvider::defaultCategory() const
{
    for (const Category &category : categories())
        if (category.isDefault)
            return category;
    return std::nullopt;
}

QString CalendarDataProvider::userId() const
{
    const auto &user = m_deps.auth->user();
    return user ? user->id : QString();
}

// userChanged also comes for the same person, for instance when the session is read again; the
// data stays then. A first sign-in finds no remembered identity and resets nothing. Going from
// user A to user B, or to nobody, empties the store.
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
    // Comes first: the loads under way now belong to an earlier generation, and their answers
    // cannot refill the lists emptied below.
    m_generation.reset();
    m_tasks.clear();
    m_schedules.clear();
    m_categories.clear();
    setTasksError({});
    setSchedulesError({});
    // Disowned loads return before their own -1, so the count is taken to zero here. With two
    // loads running the delta is -2, and isLoadingTasksChanged is emitted once.
    changeTaskLoads(-m_taskLoads);
    changeScheduleLoads(-m_scheduleLoads);
    setHasLoadedTasks(false);
    // With these flags down, the next ensureLoaded() fetches each collection again for whoever
    // signs in.
    m_tasksLoaded = false;
    m_schedulesLoaded = false;
    m_categoriesLoaded = false;
    m_pauses.clear();
    m_pausesLoaded = false;
    m_google.reset();
}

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

// Loads of one collection may overlap (two ensureLoaded in a row): the flag
// stays up until the last of them has ended.
void CalendarDataProvider::changeTaskLoads(int delta)
{
    // Only leaving or reaching zero is announced: counts of 0, 1, 2, 1, 0 emit at the first step
    // and at the last one.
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

// Fetches only what has not been loaded with success, so a collection whose load failed is tried
// again on the next call. The flags rise when the answer arrives, not when the request starts, so
// two calls in a row both send their requests.
QCoro::Task<void> CalendarDataProvider::ensureLoaded()
{
    std::vector<QCoro::Task<void>> loads;
    if (!m_tasksLoaded)
        loads.push_back(refetchTasks());
    if (!m_schedulesLoaded)
        loads.push_back(refetchSchedulesWithoutTasks());
    if (!m_categoriesLoaded)
        loads.push_back(refetchCategories());
    if (!m_pausesLoaded)
        loads.push_back(refetchPauses());
    if (!m_google.statusKnown())
        loads.push_back(m_google.checkConnectionStatus());
    // A QCoro task starts running as soon as it is called, so all the loads are already under way
    // side by side; this loop only waits until the last one has ended.
    for (auto &load : loads)
        co_await load;
}

// Fetches whether or not the tasks are already held. The old rows stay in place while it runs and
// also when it fails, and only a successful answer replaces them.
QCoro::Task<void> CalendarDataProvider::refetchTasks()
{
    changeTaskLoads(1);
    setTasksError({});
    // The request captures the service pointer by itself, so it does not reach through this
    // object.
    TaskService *service = m_deps.tasks;
    auto loading =
        m_generation.load(this, [service] { return service->getTasksWithSchedules(false); });
    const auto loaded = co_await std::move(loading);
    // An empty result means the load was disowned. Nothing may be touched here, not even the
    // counter: reset() has already set it to zero, and another -1 would make it negative and hide
    // the next load.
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
    // Rises after a failure too, as it tells that a first attempt has ended. m_tasksLoaded rises
    // only on success and decides whether ensureLoaded() fetches again.
    setHasLoadedTasks(true);
}

QCoro::Task<void> CalendarDataProvider::refetchSchedulesWithoutTasks()
{
    changeScheduleLoads(1);
    setSchedulesError({});
    ScheduleService *service = m_deps.schedules;
    auto loading = m_generation.load(this, [service] { return service->getSchedules(); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    if (*loaded) {
        // A task's slot is reached through its task.
        QList<Schedule> standalone;
        // A missing and an empty taskId both mean that the slot stands alone. Of three schedules
        // with the taskIds none, "" and "t1", the first two are kept.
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

QCoro::Task<void> CalendarDataProvider::refetchPauses()
{
    RoutineService *service = m_deps.routines;
    // Without the service m_pausesLoaded stays down; ensureLoaded() then calls this each time and
    // it ends at once.
    if (!service)
        co_return;
    auto loading = m_generation.load(this, [service] { return service->list(); });
    const auto loaded = co_await std::move(loading);
    if (!loaded)
        co_return;
    if (*loaded) {
        // Cleared only once a good answer is in hand, so a failed reload keeps the pauses known
        // before.
        m_pauses.clear();
        for (const Routine &routine : *loaded->value)
            if (routine.kind == u"blocked")
                m_pauses.append(routine);
        m_pausesLoaded = true;
    } else {
        // Placing without them is still placing: only the log hears of it.
        qCWarning(lcStore).noquote() << "Error fetching pauses:" << failureMessage(loaded->failure);
    }
}

// Has no loading count and no error property, unlike tasks and schedules: a failure is only
// logged, and the flag left down makes ensureLoaded() try again.
QCoro::Task<void> CalendarDataProvider::refetchCategories()
{
    CategoryService *service = m_deps.categories;
    auto loading = m_generation.load(this, [service] { return service->listCategories(); });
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
    // New tasks go to the top of the list, while standalone schedules are appended at the end.
    m_tasks.insert(0, std::move(task));
}

std::optional<Task> CalendarDataProvider::removeTaskLocal(const QString &id)
{
    const int row = m_tasks.indexOf(id);
    if (row < 0)
        return std::nullopt;
    return m_tasks.takeAt(row);
}

// Remembers the row along with the record, so that restoreTaskLocal() can undo the removal in
// place; removeTaskLocal() answers the record alone.
auto CalendarDataProvider::takeTaskLocal(const QString &id) -> std::optional<Taken<Task>>
{
    const int row = m_tasks.indexOf(id);
    if (row < 0)
        return std::nullopt;
    return Taken<Task>{row, m_tasks.takeAt(row)};
}

void CalendarDataProvider::restoreTaskLocal(Taken<Task> taken)
{
    // The list may have shrunk since the task was taken: a task from row 5 goes to the end, row 3,
    // of a list that now holds three.
    m_tasks.insert(std::clamp(taken.row, 0, int(tasks().size())), std::move(taken.record));
}

auto CalendarDataProvider::takeStandaloneSchedule(const QString &id)
    -> std::optional<Taken<Schedule>>
{
    const int row = m_schedules.indexOf(id);
    if (row < 0)
        return std::nullopt;
    return Taken<Schedule>{row, m_schedules.takeAt(row)};
}

void CalendarDataProvider::restoreStandaloneSchedule(Taken<Schedule> taken)
{
    m_schedules.insert(std::clamp(taken.row, 0, int(schedulesWithoutTasks().size())),
                       std::move(taken.record));
}

// Built from the categories held now; no identity, or one that is not in the list, gives no
// reference.
std::optional<CategoryRef> CalendarDataProvider::categoryRef(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    if (const auto found = category(*id))
        return CategoryRef{found->id, found->name, found->color};
    return std::nullopt;
}

// Answers the same patch object after applyPatch() has worked on it, as the patch that undoes this
// edit. An unknown task gives an empty patch, which changes nothing when applied later.
TaskPatch CalendarDataProvider::applyTaskPatch(const QString &id, TaskPatch patch)
{
    const int row = m_tasks.indexOf(id);
    if (row < 0)
        return {};
    Task task = tasks().at(row);
    // Read before applyPatch(), which is handed the patch to turn it into its undo.
    const bool recategorised = patch.categoryId.has_value();
    applyPatch(task, patch);
    // The category the task carries along follows its identity.
    if (recategorised)
        task.category = categoryRef(task.categoryId);
    m_tasks.replace(row, std::move(task));
    return patch;
}

// Swaps a temporary identity for the real one, in the task and in the slot that points back to it.
// If the placeholder is no longer listed there is nothing to swap.
void CalendarDataProvider::replaceTaskId(const QString &placeholder, const QString &realId)
{
    const int row = m_tasks.indexOf(placeholder);
    if (row < 0)
        return;
    Task task = tasks().at(row);
    task.id = realId;
    if (task.schedule && task.schedule->taskId == placeholder)
        task.schedule->taskId = realId;
    m_tasks.replace(row, std::move(task));
}

// Replaces the whole slot; nullopt takes the task off the calendar.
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

SchedulePatch CalendarDataProvider::applyTaskSchedulePatch(const QString &taskId,
                                                           SchedulePatch patch)
{
    const int row = m_tasks.indexOf(taskId);
    // There must be a slot to patch: a task without one is treated like an unknown task and gives
    // an empty undo.
    if (row < 0 || !tasks().at(row).schedule)
        return {};
    Task task = tasks().at(row);
    applyPatch(*task.schedule, patch);
    m_tasks.replace(row, std::move(task));
    return patch;
}

void CalendarDataProvider::addStandaloneSchedule(Schedule schedule)
{
    m_schedules.append(std::move(schedule));
}

SchedulePatch CalendarDataProvider::applyStandaloneSchedulePatch(const QString &id,
                                                                 SchedulePatch patch)
{
    const int row = m_schedules.indexOf(id);
    if (row < 0)
        return {};
    Schedule schedule = schedulesWithoutTasks().at(row);
    const bool recategorised = patch.categoryId.has_value();
    applyPatch(schedule, patch);
    // The embedded category is rebuilt only when the patch touches categoryId, so an edit of the
    // times alone leaves it as it was.
    if (recategorised)
        schedule.category = categoryRef(schedule.categoryId);
    m_schedules.replace(row, std::move(schedule));
    return patch;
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
    // Compares by Brazilian Portuguese rules: "Água" comes before "Banho", whereas plain character
    // order would put it after every unaccented name.
    QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
    m_categories.sort([&collator](const Category &a, const Category &b) {
        return collator.compare(a.name, b.name) < 0;
    });
}

// Inserts or replaces by identity, so a category that is already listed does not appear twice, and
// then sorts, since either way the name may be new.
void CalendarDataProvider::applyCategoryInsert(Category category)
{
    const int row = m_categories.indexOf(category.id);
    if (row < 0)
        m_categories.append(std::move(category));
    else
        m_categories.replace(row, std::move(category));
    sortCategories();
}

CategoryPatch CalendarDataProvider::applyCategoryPatch(const QString &id, CategoryPatch patch)
{
    const int row = m_categories.indexOf(id);
    if (row < 0)
        return {};
    Category category = categories().at(row);
    applyPatch(category, patch);
    m_categories.replace(row, std::move(category));
    return patch;
}

// Leaves the default mark only on the category with this identity. With nullopt, or an identity
// that is not listed, every category loses the mark.
void CalendarDataProvider::applyDefaultCategory(const std::optional<QString> &id)
{
    for (int row = 0; row < categories().size(); ++row) {
        const bool wanted = id && categories().at(row).id == *id;
        // Rows that are already right are skipped, so moving the default from one category to
        // another replaces two rows and signals nothing for the rest.
        if (categories().at(row).isDefault == wanted)
            continue;
        Category category = categories().at(row);
        category.isDefault = wanted;
        m_categories.replace(row, std::move(category));
    }
}

// Puts the service's record in place of a temporary category, then moves the tasks, their slots
// and the standalone schedules that carry the temporary identity over to the real one.
void CalendarDataProvider::replaceCategoryId(const QString &placeholder, Category category)
{
    // Copied now because the category is moved away below, while the loops still need its
    // identity.
    const QString realId = category.id;
    if (const int row = m_categories.indexOf(placeholder); row >= 0)
        m_categories.takeAt(row);
    // A reload may already hold the service's record, or have dropped the
    // placeholder: either way the category ends up listed once.
    applyCategoryInsert(std::move(category));

    for (int row = 0; row < tasks().size(); ++row) {
        const Task &current = tasks().at(row);
        // A task and its slot each hold a categoryId of their own, and either may carry the
        // placeholder without the other.
        const bool onTask = isPlaceholderCategory(current.categoryId, placeholder);
        const bool onSlot =
            current.schedule && isPlaceholderCategory(current.schedule->categoryId, placeholder);
        if (!onTask && !onSlot)
            continue;
        // The change is made on a copy, as current refers to the record inside the model's list;
        // the row is then replaced once, even when both identities change.
        Task task = current;
        if (onTask)
            task.categoryId = realId;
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

// The rewrite gets its own copy of the list and answers the complete new one: a task it leaves out
// is removed.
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

} // namespace orvalo::ui
