/*
 * Drives the task, schedule, category and Google calendar services against a scripted HTTP fake
 * and checks both directions: the requests they send, and the records or errors they make of the
 * answers. The init() slot builds a new fake, a client on it and the services on that client, so
 * answers and recorded requests do not carry over between tests. Two case tables describe the
 * operations once, and the request and the failure checks both run through them. The JSON builders
 * give complete answers, from which `with` and `without` derive the faulty ones. A focus flag and
 * a query counter, shared with the completion callback, show whether and when the cue for a
 * finished task ran.
 */
#include "apitestsupport.h"
#include "platform/notifier.h"
#include "ui/api/categoryservice.h"
#include "ui/api/googlecalendarservice.h"
#include "ui/api/scheduleservice.h"
#include "ui/api/servicesupport.h"
#include "ui/api/taskservice.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/completioncue.h"
#include "ui/timer/notificationservice.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>
#include <QTimeZone>

using namespace orvalo;
using namespace orvalo::ui;

namespace {

// These have to be well-formed UUIDs, because the readers answer "Invalid uuid" for ids such as
// "cat-1" or "temp-1". Schedule ids are not held to that: "sch-1" passes below.
const QString kTaskId = QStringLiteral("6f1c2a4e-0b7d-4c55-9a3e-1d2f3a4b5c6d");
const QString kOtherTaskId = QStringLiteral("0e9d8c7b-6a5f-4e3d-8c2b-1a0f9e8d7c6b");
const QString kUserId = QStringLiteral("11111111-2222-4333-8444-555555555555");
const QString kCategoryId = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");

// 09:00 in São Paulo is 12:00 UTC.
QDateTime saoPaulo(int hour, int minute = 0)
{
    // A fixed offset of -10800 seconds keeps the expected UTC texts independent of the time zone
    // of the machine running the tests. Late hours cross the date line of UTC: saoPaulo(23, 59) is
    // 02:59 on 3 March.
    return QDateTime(QDate(2026, 3, 2), QTime(hour, minute), QTimeZone(-3 * 3600));
}

// A complete schedule as the service answers it, which the Schedule reader must accept unchanged.
// Tests for faulty input start from it and alter one thing, so the reported issue can only come
// from that change.
QJsonObject scheduleJson()
{
    // The flag is true here because a missing flag reads as false; with false in the sample, a
    // reader that skipped the field would go unnoticed. The extra "ignored" key shows that unknown
    // fields do not fail a record.
    return {{"id", "sch-1"},
            {"userId", kUserId},
            {"taskId", kTaskId},
            {"title", QJsonValue::Null},
            {"type", QJsonValue::Null},
            {"categoryId", kCategoryId},
            {"category", QJsonObject{{"id", kCategoryId}, {"name", "Casa"}, {"color", "teal"}}},
            {"isCanceled", true},
            {"startDate", "2026-03-02T12:00:00.000Z"},
            {"endDate", "2026-03-02T12:30:00.000Z"},
            {"createdAt", "2026-03-01T10:00:00.000Z"},
            {"updatedAt", "2026-03-01T10:00:00.000Z"},
            {"ignored", 1}};
}

// A complete category. Its isDefault is true for the same reason as the schedule's flag: dropping
// the key must visibly change the result to false.
QJsonObject categoryJson()
{
    return {{"id", kCategoryId},
            {"userId", kUserId},
            {"name", "Casa"},
            {"color", "teal"},
            {"isDefault", true},
            {"createdAt", "2026-03-01T10:00:00.000Z"},
            {"updatedAt", "2026-03-01T10:00:00.000Z"}};
}

// A task as the lists deliver it, with its slot.
QJsonObject taskJson()
{
    // The estimate of 15 differs from the 5 minutes a quick task counts for without one, so a
    // value that was read cannot be mistaken for the fallback. The nested schedule is verified
    // along with the task.
    return {{"id", kTaskId},
            {"userId", kUserId},
            {"title", "Ler"},
            {"group", "Casa"},
            {"type", "quick"},
            {"estimate", 15},
            {"status", "InProgress"},
            {"comment", "cap. 3"},
            {"conclusionDate", QJsonValue::Null},
            {"categoryId", kCategoryId},
            {"category", QJsonObject{{"id", kCategoryId}, {"name", "Casa"}, {"color", "teal"}}},
            {"createdAt", "2026-03-01T10:00:00.000Z"},
            {"updatedAt", "2026-03-01T10:00:00.000Z"},
            {"schedule", scheduleJson()},
            {"priority", "alta"}};
}

// The shorter task that a status change answers with. It has no owner, type or slot, so it fits
// TaskSummary but would fail as a Task, which requires userId.
QJsonObject shortTaskJson()
{
    return {{"id", kTaskId},
            {"title", "Ler"},
            {"group", "Casa"},
            {"estimate", 30},
            {"status", "Completed"},
            {"createdAt", "2026-03-01T10:00:00.000Z"},
            {"updatedAt", "2026-03-02T10:00:00.000Z"}};
}

// QJsonDocument holds only an array or an object at the top, hence the two branches. Anything
// else, such as a plain string, would turn into an empty object here, so texts like that have to
// be written out by the caller.
QByteArray bytes(const QJsonValue &value)
{
    return value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                           : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

// The object is taken by value, so the caller's sample stays whole and calls can be nested to drop
// several keys. Removing a key that is not there changes nothing, so a misspelt key gives back a
// valid record.
QJsonObject without(QJsonObject object, const char *key)
{
    object.remove(QLatin1String(key));
    return object;
}

// Fills in just the title and group and leaves the other fields at the defaults of NewTask, for
// tests that look at the answer and not at the body sent.
NewTask task(const QString &title)
{
    NewTask task;
    task.title = title;
    task.group = QStringLiteral("Casa");
    return task;
}

// Replaces the value when the key exists and adds it otherwise. Passing QJsonValue::Null stores an
// explicit null, which is not the same as `without`: a schedule with a null taskId is accepted,
// while one lacking the key fails with "taskId: Required".
QJsonObject with(QJsonObject object, const char *key, const QJsonValue &value)
{
    object.insert(QLatin1String(key), value);
    return object;
}

} // namespace

// Runs the services over real client code, with only the far end faked. Tests script an answer on
// m_fake, wait for the coroutine through syncWait, then look at the result, the log or the
// recorded requests.
class TestPlanningApi : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeService> m_fake;
    // The order of the members matters when the object is destroyed, since that happens in
    // reverse: the services go first, then the notification and audio objects their callback
    // points to, then the client, and the fake last.
    std::unique_ptr<ApiClient> m_api;
    std::unique_ptr<platform::DesktopNotifier> m_notifier;
    std::unique_ptr<AudioService> m_audio;
    std::unique_ptr<NotificationService> m_notifications;
    // What the completion cue is told when it asks whether the window has the focus. It is read at
    // the moment of the question, so a test can change it after init() has built the services.
    bool m_focused = true;
    // Counts how often the cue asked for the focus. As the question comes once per cue, this tells
    // whether the cue ran, and, read inside an answer handler, whether it ran before the request
    // arrived.
    int m_focusQueries = 0;
    std::unique_ptr<TaskService> m_tasks;
    std::unique_ptr<ScheduleService> m_schedules;
    std::unique_ptr<CategoryService> m_categories;
    std::unique_ptr<GoogleCalendarService> m_google;

    // Describes the task, schedule and category operations for both table-driven tests. The status
    // case uses "InProgress" on purpose of the table's neutrality: "Completed" would also set off
    // the completion cue, which has tests of its own.
    QList<OperationCase> planningCases()
    {
        // The lambdas copy these bare pointers, so a table is good only until the next init()
        // replaces the services. The captures live in the lambda object and not in the coroutine
        // it starts, so the case must also stay alive until its call has finished.
        TaskService *tasks = m_tasks.get();
        ScheduleService *schedules = m_schedules.get();
        CategoryService *categories = m_categories.get();
        // Operations that read a record back need a complete one even where the test looks only at
        // the request, because an incomplete answer would fail the call with a validation issue.
        const QByteArray schedule = bytes(scheduleJson());
        const QByteArray scheduleList = bytes(QJsonArray{scheduleJson()});
        const QByteArray category = bytes(categoryJson());

        // The two empty optionals are sent differently: the missing estimate goes out as an
        // explicit null, while the missing slot leaves no "schedule" key in the body at all, as
        // quickJson spells out.
        NewTask quick{"Ler", "Casa", TaskType::Quick, std::nullopt, TaskStatus::ToDo, std::nullopt};
        // The slot carries no task id, title or type, because the task it belongs to is created by
        // the same request. 09:00 to 09:45 matches the estimate of 45 and is expected as 12:00 to
        // 12:45 UTC.
        NewTask placed{"Correr",           "Saúde",
                       TaskType::Standard, 45,
                       TaskStatus::ToDo,   NewSchedule{{}, {}, {}, saoPaulo(9), saoPaulo(9, 45)}};
        // Two fields changed together must both arrive in one body, and the type must be written
        // as the lower-case "standard".
        TaskChanges estimate;
        estimate.estimate = std::optional<int>(45);
        estimate.type = TaskType::Standard;
        // An optional that is set but empty means "clear this field" and is sent as null. A field
        // that is not touched stays out of the body, so retitling a task cannot wipe its category.
        TaskChanges uncategorised;
        uncategorised.categoryId = std::optional<QString>();
        TaskChanges retitled;
        retitled.title = QStringLiteral("Ler mais");

        // Bodies are compared with the whole object, so the null estimate has to be listed here;
        // leaving the key out would describe a different request.
        const QJsonObject quickJson{{"title", "Ler"},
                                    {"group", "Casa"},
                                    {"type", "quick"},
                                    {"estimate", QJsonValue::Null},
                                    {"status", "ToDo"}};
        // A new slot is written with startTime and endTime, whereas schedules in answers and in
        // date changes use startDate and endDate. Mixing up the two pairs is the easiest mistake
        // to make when adding a case.
        const QJsonObject placedJson{
            {"title", "Correr"},
            {"group", "Saúde"},
            {"type", "standard"},
            {"estimate", 45},
            {"status", "ToDo"},
            {"schedule", QJsonObject{{"startTime", "2026-03-02T12:00:00.000Z"},
                                     {"endTime", "2026-03-02T12:45:00.000Z"}}}};
        const QString taskPath = "/tasks/" + kTaskId;
        // Built here: GCC 12 cannot take braced lists inside these coroutines.
        const QList<NewTask> quickOnly{quick};
        const QList<NewTask> placedOnly{placed};
        // Each entry pairs an id with its changes, and both end up side by side in one flat
        // object: {"id", "title"}, without a nested object for the changes.
        const QList<TaskUpdate> retitledBatch{{kTaskId, retitled}};
        const QStringList bothTasks{kTaskId, kOtherTaskId};
        const QStringList oneSlot{"sch-1"};
        // A slot for a task names the task and has neither title nor type; the standalone one
        // after it is the reverse. Fields left empty are omitted from the body and not sent as
        // null.
        const NewSchedule taskSlot{kTaskId, {}, {}, saoPaulo(9), saoPaulo(9, 30)};
        const NewSchedule dentist{{}, "Dentista", "Saúde", saoPaulo(14), saoPaulo(15)};
        // The starting date is text and not a QDateTime, so it is sent exactly as given. That is
        // also why it has to be checked before sending, which inputIsCheckedBeforeSending covers.
        const DailySchedulesRequest daily{
            {kTaskId}, "manhã livre", true, "2026-03-02T12:00:00.000Z"};
        const QList<NewSchedule> slotBatch{{kTaskId, {}, {}, saoPaulo(9), saoPaulo(10)}};
        // With no new end, the body must hold only the id and startDate. Sending an endDate of
        // null as well would be a different change from moving the start.
        const QList<ScheduleDatesUpdate> moveBatch{{"sch-1", saoPaulo(9), std::nullopt}};

        // A row reads: name, call, HTTP method, path, query, expected body (nullopt for none),
        // scripted answer, the start of the log line on failure, and the message that replaces the
        // error. The order is positional, so a new row has to keep it.
        return {
            {"getTasksWithSchedules",
             [=]() -> QCoro::Task<> { co_await tasks->getTasksWithSchedules(); }, "GET",
             "/tasks/schedules", "", std::nullopt, "[]",
             "Error fetching tasks with schedules:", "Failed to fetch tasks with schedules"},
            {"getTasksWithSchedules pending",
             [=]() -> QCoro::Task<> { co_await tasks->getTasksWithSchedules(true); }, "GET",
             "/tasks/schedules", "pendingOnly=true", std::nullopt, "[]",
             "Error fetching tasks with schedules:", "Failed to fetch tasks with schedules"},
            {"createTasks", [=]() -> QCoro::Task<> { co_await tasks->createTasks(quickOnly); },
             "POST", "/tasks", "", QJsonObject{{"tasks", QJsonArray{quickJson}}},
             R"([{"id":"t-1"}])", "Error creating tasks:", "Failed to create tasks"},
            {"updateTask title",
             [=]() -> QCoro::Task<> { co_await tasks->updateTask(kTaskId, retitled); }, "PUT",
             taskPath, "", QJsonObject{{"title", "Ler mais"}}, "{}",
             "Error updating task:", "Failed to update task"},
            {"updateTask estimate with type",
             [=]() -> QCoro::Task<> { co_await tasks->updateTask(kTaskId, estimate); }, "PUT",
             taskPath, "", QJsonObject{{"estimate", 45}, {"type", "standard"}}, "{}",
             "Error updating task:", "Failed to update task"},
            {"updateTask categoryId cleared",
             [=]() -> QCoro::Task<> { co_await tasks->updateTask(kTaskId, uncategorised); }, "PUT",
             taskPath, "", QJsonObject{{"categoryId", QJsonValue::Null}}, "{}",
             "Error updating task:", "Failed to update task"},
            {"updateTaskStatus",
             [=]() -> QCoro::Task<> { co_await tasks->updateTaskStatus(kTaskId, "InProgress"); },
             "PATCH", taskPath, "", QJsonObject{{"status", "InProgress"}}, bytes(shortTaskJson()),
             "Error updating task status:", "Failed to update task status"},
            {"deleteTask", [=]() -> QCoro::Task<> { co_await tasks->deleteTask(kTaskId); },
             "DELETE", taskPath, "", std::nullopt, "",
             "Error deleting task:", "Failed to delete task"},
            {"getTasks", [=]() -> QCoro::Task<> { co_await tasks->getTasks(); }, "GET", "/tasks",
             "", std::nullopt, "[]", "Error fetching tasks:", "Failed to fetch tasks"},
            {"getTaskGroups", [=]() -> QCoro::Task<> { co_await tasks->getTaskGroups(); }, "GET",
             "/tasks/groups", "", std::nullopt, R"(["Casa","Geral"])",
             "Error fetching task groups:", "Failed to fetch task groups"},
            {"createTasksWithSchedules",
             [=]() -> QCoro::Task<> { co_await tasks->createTasksWithSchedules(placedOnly); },
             "POST", "/tasks/with-schedules", "", QJsonObject{{"tasks", QJsonArray{placedJson}}},
             "[]", "Error creating tasks with schedules:", "Failed to create tasks with schedules"},
            {"updateTasksBatch",
             [=]() -> QCoro::Task<> { co_await tasks->updateTasksBatch(retitledBatch); }, "POST",
             "/tasks/batch/update", "",
             QJsonObject{
                 {"updates", QJsonArray{QJsonObject{{"id", kTaskId}, {"title", "Ler mais"}}}}},
             "[]", "Error updating task batch:", "Failed to update tasks"},
            {"deleteTasksBatch",
             [=]() -> QCoro::Task<> { co_await tasks->deleteTasksBatch(bothTasks); }, "POST",
             "/tasks/batch/delete", "", QJsonObject{{"ids", QJsonArray{kTaskId, kOtherTaskId}}}, "",
             "Error deleting task batch:", "Failed to delete tasks"},

            {"getSchedules", [=]() -> QCoro::Task<> { co_await schedules->getSchedules(); }, "GET",
             "/schedules", "", std::nullopt, scheduleList,
             "Error fetching schedules:", "Failed to fetch schedules"},
            {"createSchedule for a task",
             [=]() -> QCoro::Task<> { co_await schedules->createSchedule(taskSlot); }, "POST",
             "/schedules", "",
             QJsonObject{{"taskId", kTaskId},
                         {"startTime", "2026-03-02T12:00:00.000Z"},
                         {"endTime", "2026-03-02T12:30:00.000Z"}},
             schedule, "Error creating schedule:", "Failed to create schedule"},
            {"createSchedule standalone",
             [=]() -> QCoro::Task<> { co_await schedules->createSchedule(dentist); }, "POST",
             "/schedules", "",
             QJsonObject{{"title", "Dentista"},
                         {"type", "Saúde"},
                         {"startTime", "2026-03-02T17:00:00.000Z"},
                         {"endTime", "2026-03-02T18:00:00.000Z"}},
             schedule, "Error creating schedule:", "Failed to create schedule"},
            {"updateScheduleDates end only",
             [=]() -> QCoro::Task<> {
                 // The start is not given and so must be missing from the body. 10:00 at the fixed
                 // offset is expected as 13:00 UTC.
                 co_await schedules->updateScheduleDates("sch-1", std::nullopt, saoPaulo(10));
             },
             "PUT", "/schedules/sch-1", "", QJsonObject{{"endDate", "2026-03-02T13:00:00.000Z"}},
             "{}", "Error updating schedule dates:", "Failed to update schedule dates"},
            {"updateScheduleDates both",
             [=]() -> QCoro::Task<> {
                 // Both bounds given means both keys sent: 08:00 becomes 11:00 UTC and 10:00
                 // becomes 13:00 UTC.
                 co_await schedules->updateScheduleDates("sch-1", saoPaulo(8), saoPaulo(10));
             },
             "PUT", "/schedules/sch-1", "",
             QJsonObject{{"startDate", "2026-03-02T11:00:00.000Z"},
                         {"endDate", "2026-03-02T13:00:00.000Z"}},
             "{}", "Error updating schedule dates:", "Failed to update schedule dates"},
            {"deleteSchedule",
             [=]() -> QCoro::Task<> { co_await schedules->deleteSchedule("sch-1"); }, "DELETE",
             "/schedules/sch-1", "", std::nullopt, "",
             "Error deleting schedule:", "Failed to delete schedule"},
            {"createDailySchedules",
             [=]() -> QCoro::Task<> { co_await schedules->createDailySchedules(daily); }, "POST",
             "/schedules/agents/invoke", "",
             QJsonObject{{"taskIds", QJsonArray{kTaskId}},
                         {"userPreferences", "manhã livre"},
                         {"cancelOverdueSchedules", true},
                         {"startingDate", "2026-03-02T12:00:00.000Z"}},
             scheduleList, "Error creating daily schedules:", "Failed to create daily schedules"},
            {"createSchedulesBatch",
             [=]() -> QCoro::Task<> { co_await schedules->createSchedulesBatch(slotBatch); },
             "POST", "/schedules/batch", "",
             QJsonObject{
                 {"schedules", QJsonArray{QJsonObject{{"taskId", kTaskId},
                                                      {"startTime", "2026-03-02T12:00:00.000Z"},
                                                      {"endTime", "2026-03-02T13:00:00.000Z"}}}}},
             scheduleList, "Error creating schedule batch:", "Failed to create schedules"},
            {"updateSchedulesBatch",
             [=]() -> QCoro::Task<> { co_await schedules->updateSchedulesBatch(moveBatch); },
             "POST", "/schedules/batch/update", "",
             QJsonObject{
                 {"updates", QJsonArray{QJsonObject{{"id", "sch-1"},
                                                    {"startDate", "2026-03-02T12:00:00.000Z"}}}}},
             scheduleList, "Error updating schedule batch:", "Failed to update schedules"},
            {"deleteSchedulesBatch",
             [=]() -> QCoro::Task<> { co_await schedules->deleteSchedulesBatch(oneSlot); }, "POST",
             "/schedules/batch/delete", "", QJsonObject{{"ids", QJsonArray{"sch-1"}}}, "",
             "Error deleting schedule batch:", "Failed to delete schedules"},

            {"listCategories", [=]() -> QCoro::Task<> { co_await categories->listCategories(); },
             "GET", "/categories", "", std::nullopt, bytes(QJsonArray{categoryJson()}),
             "Error fetching categories:", "Failed to fetch categories"},
            {"createCategory",
             [=]() -> QCoro::Task<> { co_await categories->createCategory("Casa"); }, "POST",
             "/categories", "", QJsonObject{{"name", "Casa"}}, category,
             "Error creating category:", "Failed to create category"},
            {"createCategory with colour",
             [=]() -> QCoro::Task<> {
                 // The colour is optional and adds its key only when given; the case before this
                 // one expects a body with the name alone.
                 co_await categories->createCategory("Casa", QStringLiteral("teal"));
             },
             "POST", "/categories", "", QJsonObject{{"name", "Casa"}, {"color", "teal"}}, category,
             "Error creating category:", "Failed to create category"},
            {"renameCategory",
             [=]() -> QCoro::Task<> { co_await categories->renameCategory(kCategoryId, "Lar"); },
             "PATCH", "/categories/" + kCategoryId, "", QJsonObject{{"name", "Lar"}}, category,
             "Error renaming category:", ""},
            {"setCategoryColor",
             [=]() -> QCoro::Task<> { co_await categories->setCategoryColor(kCategoryId, "pink"); },
             "PATCH", "/categories/" + kCategoryId, "", QJsonObject{{"color", "pink"}}, category,
             "Error updating category color:", ""},
            {"setDefault",
             [=]() -> QCoro::Task<> { co_await categories->setDefault(kCategoryId, true); },
             "PATCH", "/categories/" + kCategoryId, "", QJsonObject{{"isDefault", true}}, category,
             "Error setting default category:", ""},
            {"deleteCategory",
             [=]() -> QCoro::Task<> { co_await categories->deleteCategory(kCategoryId); }, "DELETE",
             "/categories/" + kCategoryId, "", std::nullopt, "", "Error deleting category:", ""},
        };
    }

    // Kept apart from the planning table because the Google operations treat failures differently:
    // they write no log line and hand the error on as it is, which the last two columns of each
    // row state.
    QList<OperationCase> googleCases()
    {
        GoogleCalendarService *google = m_google.get();
        const QStringList calendarIds{"primary", "feriados"};
        return {
            {"connectGoogle", [=]() -> QCoro::Task<> { co_await google->connectGoogle(); }, "GET",
             "/schedules/google/connect", "", std::nullopt,
             "{\"authUrl\":\"https://accounts.example/o\"}", kNotLogged, kPassedOn},
            {"getConnectionStatus",
             [=]() -> QCoro::Task<> { co_await google->getConnectionStatus(); }, "GET",
             "/schedules/google/status", "", std::nullopt, R"({"isConnected":true})", kNotLogged,
             kPassedOn},
            {"getGoogleEvents",
             [=]() -> QCoro::Task<> {
                 // A whole local day falls on two UTC dates: 00:00 on 2 March is 03:00 UTC, and
                 // 23:59 is 02:59 UTC on 3 March. A range built from the UTC date alone would miss
                 // the evening.
                 co_await google->getGoogleEvents(saoPaulo(0), saoPaulo(23, 59));
             },
             "GET", "/schedules/google",
             "startDate=2026-03-02T03:00:00.000Z&endDate=2026-03-03T02:59:00.000Z", std::nullopt,
             "[]", kNotLogged, kPassedOn},
            {"getGoogleEvents end only",
             [=]() -> QCoro::Task<> {
                 // A bound that is not given leaves its parameter out of the query, so the text
                 // starts directly with endDate and has no empty startDate.
                 co_await google->getGoogleEvents(std::nullopt, saoPaulo(23, 59));
             },
             "GET", "/schedules/google", "endDate=2026-03-03T02:59:00.000Z", std::nullopt, "[]",
             kNotLogged, kPassedOn},
            {"listAvailableCalendars",
             [=]() -> QCoro::Task<> { co_await google->listAvailableCalendars(); }, "GET",
             "/schedules/google/calendars", "", std::nullopt, "[]", kNotLogged, kPassedOn},
            {"updateSelectedCalendars",
             [=]() -> QCoro::Task<> { co_await google->updateSelectedCalendars(calendarIds); },
             "PUT", "/schedules/google/calendars", "",
             QJsonObject{{"calendarIds", QJsonArray{"primary", "feriados"}}}, "{}", kNotLogged,
             kPassedOn},
            {"getSelectedCalendars",
             [=]() -> QCoro::Task<> { co_await google->getSelectedCalendars(); }, "GET",
             "/schedules/google/calendars/selected", "", std::nullopt, "[]", kNotLogged, kPassedOn},
            {"disconnectGoogle", [=]() -> QCoro::Task<> { co_await google->disconnectGoogle(); },
             "DELETE", "/schedules/google/disconnect", "", std::nullopt, "", kNotLogged, kPassedOn},
        };
    }

private slots:
    // Switches off only the warning level of that category, once for the whole run. The critical
    // "Error ..." lines still come through, and several tests depend on receiving them.
    void initTestCase()
    {
        // The client's own "Response error:" lines are not what these tests
        // look at.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalo.api.warning=false"));
    }

    // Qt Test calls this before each test function and again before each data row. Tests may
    // therefore count requests from zero and script the same path differently without disturbing
    // one another.
    void init()
    {
        // Built from the bottom up, since each object takes the one before it: the client needs
        // the fake, and the services need the client.
        m_fake = std::make_unique<FakeService>();
        // makeClient returns a bare pointer, which m_api takes ownership of here.
        m_api.reset(makeClient(*m_fake));
        m_notifier = std::make_unique<platform::DesktopNotifier>();
        m_audio = std::make_unique<AudioService>(nullptr);
        m_notifications = std::make_unique<NotificationService>(m_notifier.get());
        // Tests start in the foreground, where completing a task shows no notification. Those that
        // want the background case set the flag to false themselves.
        m_focused = true;
        m_focusQueries = 0;
        // The service calls this when a task is being completed, before it sends the request. The
        // lambda captures `this` and not the values, so it sees the current flag and counter; the
        // inner function is the focus question the cue asks.
        m_tasks = std::make_unique<TaskService>(*m_api, [this] {
            announceTaskCompleted(m_audio.get(), m_notifications.get(), [this] {
                ++m_focusQueries;
                return m_focused;
            });
        });
        m_schedules = std::make_unique<ScheduleService>(*m_api);
        m_categories = std::make_unique<CategoryService>(*m_api);
        m_google = std::make_unique<GoogleCalendarService>(*m_api);
    }

    // Runs each case against its scripted answer and compares method, path, query and body with
    // the row.
    void eachOperationSendsItsRequest()
    {
        checkRequests(*m_fake, planningCases());
        // A failed check inside a helper only leaves that helper, and this function would carry
        // on. Without the test, a failure in the first table would be followed by the results of
        // the second.
        if (QTest::currentTestFailed())
            return;
        checkRequests(*m_fake, googleCases());
    }

    // The same rows, now with calls that fail. What differs between operations is whether the
    // error is logged and whether it is replaced by a general message or reaches the caller
    // unchanged.
    void eachFailureIsLoggedAndReplacedOrPassedOn()
    {
        checkFailures(*m_fake, planningCases());
        if (QTest::currentTestFailed())
            return;
        checkFailures(*m_fake, googleCases());
    }

    void answersAreReadIntoRecords()
    {
        // Only the ids are taken from the created tasks, in the order of the answer, so callers
        // can match them to the tasks they passed in.
        m_fake->on("POST", "/tasks", 201, R"([{"id":"t-1","title":"A"},{"id":"t-2","title":"B"}])");
        QCOMPARE(syncWait(m_tasks->createTasks({task("A"), task("B")})),
                 QStringList({"t-1", "t-2"}));

        // Task lists are verified like the other records; a field the record
        // does not name ("priority") is dropped, and times are read once.
        m_fake->on("GET", "/tasks/schedules", 200,
                   bytes(QJsonArray{taskJson(), with(with(taskJson(), "schedule", QJsonValue::Null),
                                                     "estimate", QJsonValue::Null)}));
        const QList<Task> tasks = syncWait(m_tasks->getTasksWithSchedules());
        // The second entry has a null slot and a null estimate; both must be read as absent and
        // not make the list fail.
        QCOMPARE(tasks.size(), 2);
        QCOMPARE(tasks[0].id, kTaskId);
        QCOMPARE(tasks[0].type, TaskType::Quick);
        QCOMPARE(tasks[0].status, TaskStatus::InProgress);
        QCOMPARE(tasks[0].estimate, std::optional<int>(15));
        QCOMPARE(tasks[0].comment, std::optional<QString>("cap. 3"));
        QCOMPARE(tasks[0].category->color, std::optional<QString>("teal"));
        QVERIFY(!tasks[0].conclusionDate);
        QVERIFY(tasks[0].schedule);
        QCOMPARE(isoTimestamp(tasks[0].schedule->startDate),
                 QStringLiteral("2026-03-02T12:00:00.000Z"));
        // QDateTime compares moments and not their notation, so 12:00 UTC equals 09:00 at -3
        // hours. The text comparison before it checks the UTC form separately.
        QCOMPARE(tasks[0].schedule->startDate, saoPaulo(9));
        QCOMPARE(tasks[1].minutes(), 5); // a quick task without an estimate
        QVERIFY(!tasks[1].schedule);

        m_fake->on("GET", "/schedules", 200, bytes(QJsonArray{scheduleJson()}));
        // Copied into a value because constFirst() refers into the temporary list, which is gone
        // at the end of the statement. A reference here would dangle.
        const Schedule slot = syncWait(m_schedules->getSchedules()).constFirst();
        QCOMPARE(slot.taskId, std::optional<QString>(kTaskId));
        QVERIFY(!slot.title);
        QVERIFY(slot.isCanceled);
        QCOMPARE(slot.category->name, QStringLiteral("Casa"));
        QCOMPARE(slot.startDate, saoPaulo(9));
        // A schedule without the flag counts as not cancelled. The sample has true, so the result
        // can only come from the fallback.
        QVERIFY(!Schedule::fromJson(without(scheduleJson(), "isCanceled")).isCanceled);

        m_fake->on("PATCH", "/tasks/" + kTaskId, 200, bytes(without(shortTaskJson(), "estimate")));
        const TaskSummary summary = syncWait(m_tasks->updateTaskStatus(kTaskId, "ToDo"));
        QCOMPARE(summary.status, TaskStatus::Completed);
        QVERIFY(!summary.estimate);

        // A category without the flag is still valid and reads as not default.
        m_fake->on("GET", "/categories", 200,
                   bytes(QJsonArray{without(categoryJson(), "isDefault")}));
        const Category category = syncWait(m_categories->listCategories()).constFirst();
        QCOMPARE(category.name, QStringLiteral("Casa"));
        QVERIFY(!category.isDefault);

        // The second calendar has no "primary" key and must read as false; the first has no
        // description, which is equally allowed.
        m_fake->on("GET", "/schedules/google/calendars", 200,
                   R"([{"id":"primary","name":"Ana","primary":true,"isSelected":true},
                       {"id":"feriados","name":"Feriados","description":"Brasil","isSelected":false}])");
        const auto calendars = syncWait(m_google->listAvailableCalendars());
        QCOMPARE(calendars.size(), 2);
        QVERIFY(calendars[0].primary && calendars[0].isSelected);
        QVERIFY(!calendars[1].primary);
        QCOMPARE(calendars[1].description, std::optional<QString>("Brasil"));

        // Google events keep their times as text, exactly as received: the end stays "15:00:00Z"
        // without milliseconds, while a schedule's times are turned into QDateTime.
        m_fake->on("GET", "/schedules/google", 200,
                   R"([{"id":"google-1","title":"Voo","startDate":"2026-03-02T12:00:00Z",
                        "endDate":"2026-03-02T15:00:00Z","location":"GRU"}])");
        const auto events = syncWait(m_google->getGoogleEvents(std::nullopt, std::nullopt));
        QCOMPARE(events.size(), 1);
        QCOMPARE(events[0].id, QStringLiteral("google-1"));
        QCOMPARE(events[0].endDate, QStringLiteral("2026-03-02T15:00:00Z"));
    }

    // Each row is a record, its JSON and the first issue the reader must report; rows with no
    // issue text expect the record to be accepted. An issue is written as the path to the field, a
    // colon and the reason.
    void recordsAreVerifiedOnArrival_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("issue");

        const QJsonObject schedule = scheduleJson();
        QTest::newRow("schedule") << "Schedule" << schedule << "";
        // An event of its own: taskId is present but null, and the category and cancelled flag are
        // missing altogether. All of that is allowed together.
        QTest::newRow("schedule standalone, no category")
            << "Schedule"
            << with(with(with(without(without(schedule, "category"), "isCanceled"), "taskId",
                              QJsonValue::Null),
                         "title", "Dentista"),
                    "categoryId", QJsonValue::Null)
            << "";
        // The key may hold null but may not be missing, so an answer that forgot it is not taken
        // for a standalone event.
        QTest::newRow("schedule taskId missing")
            << "Schedule" << without(schedule, "taskId") << "taskId: Required";
        QTest::newRow("schedule start missing")
            << "Schedule" << without(schedule, "startDate") << "startDate: Required";
        QTest::newRow("schedule start not a date")
            << "Schedule" << with(schedule, "startDate", "amanhã") << "startDate: Invalid datetime";
        // Values are not converted: "yes" is not taken for true, nor is the number 1 in the
        // category rows.
        QTest::newRow("schedule canceled as text")
            << "Schedule" << with(schedule, "isCanceled", "yes") << "isCanceled: Expected boolean";
        // An issue inside a nested record is reported with the full path, joined by dots, so the
        // log shows which name is missing.
        QTest::newRow("schedule category without name")
            << "Schedule" << with(schedule, "category", QJsonObject{{"id", kCategoryId}})
            << "category.name: Required";

        const QJsonObject category = categoryJson();
        QTest::newRow("category") << "Category" << category << "";
        // The colour may be any text or null; the reader does not compare it with a list of known
        // colours.
        QTest::newRow("category any colour")
            << "Category" << with(category, "color", "magenta") << "";
        QTest::newRow("category null colour")
            << "Category" << with(category, "color", QJsonValue::Null) << "";
        QTest::newRow("category id not uuid")
            << "Category" << with(category, "id", "cat-1") << "id: Invalid uuid";
        QTest::newRow("category user not uuid")
            << "Category" << with(category, "userId", "u") << "userId: Invalid uuid";
        QTest::newRow("category default as number")
            << "Category" << with(category, "isDefault", 1) << "isDefault: Expected boolean";
        QTest::newRow("category name missing")
            << "Category" << without(category, "name") << "name: Required";

        const QJsonObject listed = taskJson();
        QTest::newRow("task") << "Task" << listed << "";
        // These five keys may be missing altogether, unlike the id, the owner and the timestamps,
        // whose absence is an issue in the rows that follow.
        QTest::newRow("task without slot, estimate, comment or category")
            << "Task"
            << without(without(without(without(without(listed, "schedule"), "estimate"), "comment"),
                               "category"),
                       "categoryId")
            << "";
        // The sample has no "completed" key, so this shows that it is accepted when present. It
        // still has to be a boolean, as the row with "yes" checks.
        QTest::newRow("task flagged completed") << "Task" << with(listed, "completed", true) << "";
        QTest::newRow("task id missing") << "Task" << without(listed, "id") << "id: Required";
        QTest::newRow("task owner missing")
            << "Task" << without(listed, "userId") << "userId: Required";
        QTest::newRow("task title not text")
            << "Task" << with(listed, "title", 7) << "title: Expected string";
        // The message lists the allowed values and the one received, so its text changes whenever
        // a status is added.
        QTest::newRow("task bad status")
            << "Task" << with(listed, "status", "Doing")
            << "status: Invalid enum value. Expected ToDo | InProgress | "
               "Completed, received 'Doing'";
        QTest::newRow("task bad type")
            << "Task" << with(listed, "type", "long")
            << "type: Invalid enum value. Expected standard | quick, received 'long'";
        // Being a number is not enough: 12.5 fails as not whole, while "30" in the next row fails
        // earlier for being text.
        QTest::newRow("task estimate not whole")
            << "Task" << with(listed, "estimate", 12.5) << "estimate: Expected integer";
        QTest::newRow("task estimate as text")
            << "Task" << with(listed, "estimate", "30") << "estimate: Expected number";
        QTest::newRow("task created not a date")
            << "Task" << with(listed, "createdAt", "ontem") << "createdAt: Invalid datetime";
        QTest::newRow("task updated missing")
            << "Task" << without(listed, "updatedAt") << "updatedAt: Required";
        // A date without a time is not a timestamp, even though it is a valid calendar date.
        QTest::newRow("task concluded not a date")
            << "Task" << with(listed, "conclusionDate", "2026-03-01")
            << "conclusionDate: Invalid datetime";
        QTest::newRow("task flag as text")
            << "Task" << with(listed, "completed", "yes") << "completed: Expected boolean";
        // The slot inside a task has to meet the same rules as a schedule on its own, with
        // "schedule." put before the path.
        QTest::newRow("task slot without end")
            << "Task" << with(listed, "schedule", without(scheduleJson(), "endDate"))
            << "schedule.endDate: Required";
        QTest::newRow("task slot as text")
            << "Task" << with(listed, "schedule", "amanhã") << "schedule: Expected object";
        QTest::newRow("task category without name")
            << "Task" << with(listed, "category", QJsonObject{{"id", kCategoryId}})
            << "category.name: Required";

        const QJsonObject task = shortTaskJson();
        QTest::newRow("short task") << "TaskSummary" << task << "";
        QTest::newRow("short task bad status")
            << "TaskSummary" << with(task, "status", "Done")
            << "status: Invalid enum value. Expected ToDo | InProgress | "
               "Completed, received 'Done'";
        // In a summary the estimate may be missing but not null, whereas a listed task accepts
        // both. The two readers must not be merged without keeping this difference.
        QTest::newRow("short task null estimate")
            << "TaskSummary" << with(task, "estimate", QJsonValue::Null)
            << "estimate: Expected number";
        // "temp-1" has the form of a placeholder id and must not come back from the service as a
        // real one.
        QTest::newRow("short task id not uuid")
            << "TaskSummary" << with(task, "id", "temp-1") << "id: Invalid uuid";
        QTest::newRow("short task title missing")
            << "TaskSummary" << without(task, "title") << "title: Required";
    }

    // Hands the row's JSON to the reader it names and compares the first issue reported. Any name
    // other than the first three goes to TaskSummary, so a new kind of record needs a branch of
    // its own.
    void recordsAreVerifiedOnArrival()
    {
        QFETCH(QString, record);
        QFETCH(QJsonObject, json);
        QFETCH(QString, issue);
        const QString found = firstIssue([&] {
            if (record == u"Schedule")
                Schedule::fromJson(json);
            else if (record == u"Category")
                Category::fromJson(json);
            else if (record == u"Task")
                Task::fromJson(json);
            else
                TaskSummary::fromJson(json);
        });
        QCOMPARE(found, issue);
    }

    // Covers answers that arrive with a success status but have the wrong shape. Depending on the
    // operation, the caller gets a general message or the validation issue itself.
    void anAnswerThatDoesNotFitFailsTheCall()
    {
        // Replacing operations: logged with the first issue, then their own message.
        m_fake->on("GET", "/schedules", 200,
                   bytes(QJsonArray{scheduleJson(), without(scheduleJson(), "endDate")}));
        // Must be set before the call, and the test fails if the line never appears. List
        // positions count from zero, so "1.endDate" is the end of the second schedule.
        QTest::ignoreMessage(QtCriticalMsg, "Error fetching schedules: 1.endDate: Required");
        try {
            syncWait(m_schedules->getSchedules());
            QFAIL("expected a failure");
        } catch (const OperationError &error) {
            // The caller sees only the general message; the exact field is found in the log line
            // expected above.
            QCOMPARE(error.message(), QStringLiteral("Failed to fetch schedules"));
        }

        // The second entry lacks its id and also has a number for a title. Only the missing id is
        // reported, since reading stops at the first issue.
        m_fake->on("GET", "/tasks/schedules", 200,
                   bytes(QJsonArray{taskJson(), QJsonObject{{"title", 7}}}));
        QTest::ignoreMessage(QtCriticalMsg, "Error fetching tasks with schedules: 1.id: Required");
        QVERIFY_THROWS_EXCEPTION(OperationError, syncWait(m_tasks->getTasksWithSchedules()));

        // An element of a plain list has no field name, so its path is just the position.
        m_fake->on("GET", "/tasks/groups", 200, R"(["Casa", 3])");
        QTest::ignoreMessage(QtCriticalMsg, "Error fetching task groups: 1: Expected string");
        QVERIFY_THROWS_EXCEPTION(OperationError, syncWait(m_tasks->getTaskGroups()));

        m_fake->on("POST", "/tasks", 201, R"([{"title":"sem id"}])");
        QTest::ignoreMessage(QtCriticalMsg, "Error creating tasks: 0.id: Required");
        QVERIFY_THROWS_EXCEPTION(OperationError, syncWait(m_tasks->createTasks({task("A")})));

        // When the answer as a whole has the wrong type there is no path, and the issue starts
        // directly with the reason.
        m_fake->on("GET", "/tasks", 200, R"({"tasks":[]})");
        QTest::ignoreMessage(QtCriticalMsg, "Error fetching tasks: Expected array");
        QVERIFY_THROWS_EXCEPTION(OperationError, syncWait(m_tasks->getTasks()));

        // Passing operations hand the mismatch itself on.
        m_fake->on("PATCH", "/categories/" + kCategoryId, 200,
                   bytes(with(categoryJson(), "id", "x")));
        QTest::ignoreMessage(QtCriticalMsg, "Error renaming category: id: Invalid uuid");
        try {
            syncWait(m_categories->renameCategory(kCategoryId, "Lar"));
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), QStringLiteral("id: Invalid uuid"));
        }

        // The Google link neither logs nor replaces.
        m_fake->on("GET", "/schedules/google/status", 200, R"({"isConnected":"yes"})");
        try {
            syncWait(m_google->getConnectionStatus());
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), QStringLiteral("isConnected: Expected boolean"));
        }
        // An id alone does not make a calendar, and the list operation passes on the
        // ValidationError just as the status operation does.
        m_fake->on("GET", "/schedules/google/calendars", 200, R"([{"id":"primary"}])");
        QVERIFY_THROWS_EXCEPTION(ValidationError, syncWait(m_google->listAvailableCalendars()));
    }

    // Rows for createDailySchedules, whose input is checked on the client. The first id in the
    // second row is valid, so the issue has to name position 1.
    void inputIsCheckedBeforeSending_data()
    {
        QTest::addColumn<QStringList>("taskIds");
        QTest::addColumn<QString>("startingDate");
        QTest::addColumn<QString>("issue");
        QTest::newRow("no task") << QStringList() << ""
                                 << "At least one task ID is required";
        QTest::newRow("placeholder id") << QStringList{kTaskId, "temp-1"} << ""
                                        << "taskIds.1: Invalid uuid";
        QTest::newRow("starting date not a timestamp") << QStringList{kTaskId} << "segunda"
                                                       << "startingDate: Invalid datetime";
    }

    void inputIsCheckedBeforeSending()
    {
        QFETCH(QStringList, taskIds);
        QFETCH(QString, startingDate);
        QFETCH(QString, issue);
        DailySchedulesRequest request;
        request.taskIds = taskIds;
        // An empty cell leaves the field unset instead of sending empty text, so those rows fail
        // on their ids and not on the date.
        if (!startingDate.isEmpty())
            request.startingDate = startingDate;
        QTest::ignoreMessage(QtCriticalMsg, qPrintable("Error creating daily schedules: " + issue));
        try {
            // Faulty input keeps its own message and type, although failures of the request itself
            // are replaced by "Failed to create daily schedules". The caller can thus tell what to
            // correct.
            syncWait(m_schedules->createDailySchedules(request));
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QCOMPARE(error.message(), issue);
        }
        // The check must come before the network: the fake has recorded no request at all.
        QVERIFY(m_fake->received().isEmpty());
    }

    // The status is passed as text, so an unknown one can only be caught when the call runs. It
    // must stop there, before the request and before the completion cue.
    void aStatusOutsideTheThreeIsNotSent()
    {
        QTest::ignoreMessage(QtCriticalMsg,
                             "Error updating task status: status: Invalid enum value. Expected "
                             "ToDo | InProgress | Completed, received 'Done'");
        try {
            syncWait(m_tasks->updateTaskStatus(kTaskId, "Done"));
            QFAIL("expected a failure");
        } catch (const ValidationError &error) {
            QVERIFY(error.message().startsWith("status: "));
        }
        QVERIFY(m_fake->received().isEmpty());
        QCOMPARE(m_focusQueries, 0);
    }

    // The cue comes first and does not wait for the service, so it is given even though the
    // request then fails. Moving it after the answer would break this test.
    void completingInTheBackgroundNotifiesBeforeSendingEvenWhenItFails()
    {
        m_focused = false;
        // Starts at -1 so that a handler that never ran can be told from one that ran before the
        // focus question, which would leave 0.
        int focusQueriesWhenSent = -1;
        m_fake->on("PATCH", "/tasks/" + kTaskId, [&](const FakeService::Received &) {
            focusQueriesWhenSent = m_focusQueries;
            return FakeService::Answer{500, R"({"message":"falhou"})"};
        });
        // The pattern accepts either true or false at the end, so the test passes whatever result
        // the desktop gives, as long as the title and text are right.
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(R"(^\[notificationService\] notify "Tarefa conclu\S+da" )"
                                          R"("Mais uma fora da lista\." (true|false)$)"));
        // The log takes the status code and not the "falhou" message from the body of the answer.
        QTest::ignoreMessage(QtCriticalMsg,
                             "Error updating task status: Request failed with status code 500");
        QVERIFY_THROWS_EXCEPTION(OperationError,
                                 syncWait(m_tasks->updateTaskStatus(kTaskId, "Completed")));
        // Exactly 1 means the cue had already asked for the focus, once, when the request reached
        // the fake.
        QCOMPARE(focusQueriesWhenSent, 1);
        // The permission changes from "unknown" only after events have been processed, so this
        // keeps checking for a while instead of comparing once.
        QTRY_VERIFY(m_notifications->permission() != u"unknown");
    }

    // With the focus on the window, the cue still runs and asks once, but no notification goes
    // out, which shows in the permission staying "unknown".
    void completingInTheForegroundOnlySounds()
    {
        m_fake->on("PATCH", "/tasks/" + kTaskId, 200, bytes(shortTaskJson()));
        syncWait(m_tasks->updateTaskStatus(kTaskId, "Completed"));
        QCOMPARE(m_focusQueries, 1);
        QCOMPARE(m_notifications->permission(), QStringLiteral("unknown"));

        // Other statuses go out without the cue.
        m_focused = false;
        // The window is now in the background, where a cue would notify. The counter staying at 1
        // therefore shows that these two statuses do not start it.
        syncWait(m_tasks->updateTaskStatus(kTaskId, "ToDo"));
        syncWait(m_tasks->updateTaskStatus(kTaskId, "InProgress"));
        QCOMPARE(m_focusQueries, 1);
        // Lets pending events run once, so that a notification already under way would show up
        // before the permission is compared.
        QTest::qWait(0);
        QCOMPARE(m_notifications->permission(), QStringLiteral("unknown"));
        QCOMPARE(m_fake->received().size(), 3);
    }

    // An id is data and must not be able to change the address. Sent unescaped, "a/../categories"
    // would give /tasks/a/../categories, which resolves to /tasks/categories; with each slash
    // written as %2F it stays one segment.
    void anIdentityStaysOnePathSegment()
    {
        m_fake->on("DELETE", "/tasks/a%2F..%2Fcategories", 204, "");
        syncWait(m_tasks->deleteTask("a/../categories"));
        QCOMPARE(m_fake->received().constFirst().path,
                 QStringLiteral("/tasks/a%2F..%2Fcategories"));
    }
};

// Provides main() with an application object, whose event loop the waiting calls need. The moc
// file is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestPlanningApi)
#include "tst_planningapi.moc"
