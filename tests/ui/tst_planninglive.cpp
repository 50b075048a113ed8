/*
 * Runs the client-side planning services against an embedded service that keeps its data in an
 * SQLite file in a temporary directory. Setup starts the service, points a window harness at its
 * base URL, signs one account up and in, and borrows pointers to the harness's service objects.
 * The test slots then run in the order they are declared and share that account and database, so a
 * record one slot leaves behind is still there for the next. syncWait turns each asynchronous call
 * into a plain result or a thrown error.
 */
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/apiclient.h"
#include "ui/api/apierror.h"
#include "ui/api/categoryservice.h"
#include "ui/api/googlecalendarservice.h"
#include "ui/api/recordreader.h"
#include "ui/api/routineservice.h"
#include "ui/api/scheduleservice.h"
#include "ui/api/servicesupport.h"
#include "ui/api/taskservice.h"
#include "windowharness.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace orvalo;
using namespace orvalo::ui;

namespace {

// Times are in UTC in April 2030, so at(2, 12, 30) is 12:30 on 2 April. Fixed dates keep the
// comparisons independent of the machine's time zone and of the day of the run.
QDateTime at(int day, int hour, int minute = 0)
{
    return QDateTime(QDate(2030, 4, day), QTime(hour, minute), QTimeZone::utc());
}

// Leaving out the estimate gives 30 minutes' worth as the number 30, while passing std::nullopt
// gives a task with no estimate at all.
NewTask newTask(const QString &title, const QString &group, std::optional<int> estimate = 30)
{
    NewTask task;
    task.title = title;
    task.group = group;
    task.estimate = estimate;
    return task;
}

// Gives 0 when the call succeeds, the status of a thrown ApiError, or -1 when that error carries
// none, so a comparison with 409 fails in both other cases. Other exceptions pass through. The
// syncWait must be inside the lambda, or the error would be thrown outside the try block.
template <typename Call> int failureStatus(Call call)
{
    try {
        call();
    } catch (const ApiError &error) {
        return error.status().value_or(-1);
    }
    return 0;
}

} // namespace

// The service tables against the real planning service: what it answers must
// pass the checks the records make on arrival.
class TestPlanningLive : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared after m_dir because members are destroyed in reverse order: the service goes before
    // the directory that holds its database file.
    service::EmbeddedService m_service;
    std::unique_ptr<WindowHarness> m_window;
    TaskService *m_tasks = nullptr;
    ScheduleService *m_schedules = nullptr;
    CategoryService *m_categories = nullptr;
    RoutineService *m_routines = nullptr;

private slots:
    void initTestCase()
    {
        // The rule switches off only this category's warnings. Critical messages still come
        // through, and the slots below match them with ignoreMessage.
        QLoggingCategory::setFilterRules(QStringLiteral("orvalo.api.warning=false"));
        service::ServiceOptions options;
        // A new directory for each run means an empty database, which the exact record counts
        // below depend on.
        options.databaseUrl = "sqlite:" + m_dir.path() + "/planning.sqlite";
        QString error;
        QVERIFY2(m_service.start(options, &error), qPrintable(error));
        // The base URL is read only after start has succeeded, so the harness is built last.
        m_window = std::make_unique<WindowHarness>(m_service.baseUrl().toString());
        m_window->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        ServiceTables &services = m_window->services();
        m_tasks = &services.task;
        m_schedules = &services.schedule;
        m_categories = &services.category;
        m_routines = &services.routine;
    }

    // Destroys the harness while the service is still running. The borrowed service pointers are
    // dangling from here on.
    void cleanupTestCase() { m_window.reset(); }

    void categories()
    {
        const Category home =
            syncWait(m_categories->createCategory("Casa", QStringLiteral("teal")));
        QVERIFY(isUuid(home.id));
        QCOMPARE(home.color, std::optional<QString>("teal"));
        const Category work = syncWait(m_categories->createCategory("Trabalho"));
        QVERIFY(!work.color);

        // Must be registered before the call that logs the message. Qt Test also fails the slot if
        // the message never arrives, so this checks the logging as well.
        QTest::ignoreMessage(QtCriticalMsg,
                             QRegularExpression("^Error renaming category: Request failed with "
                                                "status code 409$"));
        // "Casa" is already the name of the first category, so the rename is refused; the next
        // one, to a free name, goes through.
        QCOMPARE(failureStatus([&] { syncWait(m_categories->renameCategory(work.id, "Casa")); }),
                 409);
        QCOMPARE(syncWait(m_categories->renameCategory(work.id, "Escritório")).name,
                 QStringLiteral("Escritório"));
        QCOMPARE(syncWait(m_categories->setCategoryColor(work.id, "indigo")).color,
                 std::optional<QString>("indigo"));
        QVERIFY(syncWait(m_categories->setDefault(home.id, true)).isDefault);

        const QList<Category> all = syncWait(m_categories->listCategories());
        QCOMPARE(all.size(), 2);
        // Only one of the two categories was made the default, so the count over the whole list
        // must be exactly 1.
        int defaults = 0;
        for (const Category &category : all)
            defaults += category.isDefault ? 1 : 0;
        QCOMPARE(defaults, 1);
    }

    void tasksAndSlots()
    {
        const QStringList ids = syncWait(m_tasks->createTasks(
            {newTask("Lavar louça", "Casa"), newTask("Ler", "Casa", std::nullopt)}));
        QCOMPARE(ids.size(), 2);
        QVERIFY(isUuid(ids[0]) && isUuid(ids[1]));

        // The first value is the task id and the last two are start and end. A slot for a task
        // leaves the texts between them empty, while the event below has no task id and brings its
        // own title.
        const Schedule slot =
            syncWait(m_schedules->createSchedule({ids[0], {}, {}, at(2, 12), at(2, 12, 30)}));
        QCOMPARE(slot.taskId, std::optional<QString>(ids[0]));
        QVERIFY(!slot.isCanceled);
        QCOMPARE(slot.startDate, at(2, 12));
        const Schedule event =
            syncWait(m_schedules->createSchedule({{}, "Dentista", "Saúde", at(2, 15), at(2, 16)}));
        QVERIFY(!event.taskId);
        QCOMPARE(event.title, std::optional<QString>("Dentista"));

        // Passing std::nullopt for the start gives only the end a new value: 12:30 becomes 13:00.
        syncWait(m_schedules->updateScheduleDates(slot.id, std::nullopt, at(2, 13)));
        const QList<Schedule> placedSlots = syncWait(m_schedules->getSchedules());
        QCOMPARE(placedSlots.size(), 2);
        // Reading entry 0 as the task's slot requires the list to put 12:00 ahead of the event at
        // 15:00.
        QCOMPARE(placedSlots[0].endDate, at(2, 13));

        QList<Task> tasks = syncWait(m_tasks->getTasksWithSchedules());
        QCOMPARE(tasks.size(), 2);
        // Picks the task by id, so the order of the answer does not matter. The reference points
        // into tasks and must not be used after that list is reassigned below.
        const Task &washing = tasks[0].id == ids[0] ? tasks[0] : tasks[1];
        QVERIFY(washing.schedule);
        QCOMPARE(washing.schedule->id, slot.id);
        QCOMPARE(washing.category->name, QStringLiteral("Casa"));

        TaskChanges retitled;
        retitled.title = QStringLiteral("Ler dois capítulos");
        syncWait(m_tasks->updateTask(ids[1], retitled));
        // A task without an estimate is answered without one.
        const TaskSummary done = syncWait(m_tasks->updateTaskStatus(ids[1], "Completed"));
        QCOMPARE(done.status, TaskStatus::Completed);
        QCOMPARE(done.title, QStringLiteral("Ler dois capítulos"));
        QVERIFY(!done.estimate);
        QCOMPARE(syncWait(m_tasks->updateTaskStatus(ids[0], "InProgress")).estimate,
                 std::optional<double>(30));

        // With true, the task just marked Completed is left out and only ids[0] remains; the plain
        // getTasks below still returns both.
        tasks = syncWait(m_tasks->getTasksWithSchedules(true));
        QCOMPARE(tasks.size(), 1);
        QCOMPARE(tasks[0].id, ids[0]);
        QVERIFY(syncWait(m_tasks->getTaskGroups()).contains("Casa"));
        QCOMPARE(syncWait(m_tasks->getTasks()).size(), 2);

        const Category home = syncWait(m_categories->listCategories()).constFirst();
        QTest::ignoreMessage(QtCriticalMsg,
                             "Error deleting category: Request failed with status code 409");
        QCOMPARE(failureStatus([&] { syncWait(m_categories->deleteCategory(home.id)); }), 409);

        syncWait(m_schedules->deleteSchedule(event.id));
        syncWait(m_tasks->deleteTask(ids[1]));
        // The task ids[0] and its slot stay in the database, so later slots cannot assume an empty
        // task list.
        QCOMPARE(syncWait(m_tasks->getTasks()).size(), 1);
    }

    void batchesAndDailyPlanning()
    {
        NewTask placed = newTask("Correr", "Saúde", 45);
        // The task does not exist yet and has no id to give, so the nested schedule's first field
        // stays empty.
        placed.schedule = NewSchedule{{}, {}, {}, at(3, 10), at(3, 10, 45)};
        syncWait(m_tasks->createTasksWithSchedules({placed}));

        const QStringList ids =
            syncWait(m_tasks->createTasks({newTask("A", "Lote"), newTask("B", "Lote")}));
        TaskChanges quick;
        quick.type = TaskType::Quick;
        quick.estimate = std::optional<int>();
        syncWait(m_tasks->updateTasksBatch({{ids[0], quick}, {ids[1], quick}}));

        const QList<Schedule> created = syncWait(
            m_schedules->createSchedulesBatch({{ids[0], {}, {}, at(4, 9), at(4, 9, 5)},
                                               {{}, "Reunião", "Trabalho", at(4, 10), at(4, 11)}}));
        QCOMPARE(created.size(), 2);
        // Moves the slot from 9:00 to 8:00 on 4 April. The list in created keeps the old times and
        // is used afterwards only for its ids.
        const QList<Schedule> moved =
            syncWait(m_schedules->updateSchedulesBatch({{created[0].id, at(4, 8), at(4, 8, 5)}}));
        QCOMPARE(moved.constFirst().startDate, at(4, 8));
        syncWait(m_schedules->deleteSchedulesBatch({created[0].id, created[1].id}));

        // Only the tasks and the starting day are given; the service chooses the times, so the
        // checks cover the number of slots and their task ids, not when they fall.
        DailySchedulesRequest plan;
        plan.taskIds = ids;
        plan.startingDate = isoTimestamp(at(5, 0));
        const QList<Schedule> planned = syncWait(m_schedules->createDailySchedules(plan));
        QCOMPARE(planned.size(), 2);
        // A slot without a task id becomes an empty string here, which is not among the ids, so it
        // fails the check.
        for (const Schedule &slot : planned)
            QVERIFY(ids.contains(slot.taskId.value_or(QString())));

        syncWait(m_tasks->deleteTasksBatch(ids));
    }

    void routinesMappingsAndOnboarding()
    {
        RoutineFields lunch{
            "Almoço", QStringLiteral("12:00"), QStringLiteral("13:00"), "blocked", {1, 2, 3, 4, 5}};
        const Routine created = syncWait(m_routines->create(lunch));
        QCOMPARE(created.daysOfWeek, QList<int>({1, 2, 3, 4, 5}));
        // The same fields are changed and sent again: an empty day list must come back empty, not
        // as the earlier five days. The onboarding call below reuses this edited version.
        lunch.daysOfWeek.clear();
        lunch.startTime = QStringLiteral("11:30");
        const Routine updated = syncWait(m_routines->update(created.id, lunch));
        QVERIFY(updated.daysOfWeek.isEmpty());
        QCOMPARE(updated.startTime, std::optional<QString>("11:30"));

        // The spaces, slash and accented letter must survive the trip to the service, both when
        // the mapping is set and when it is removed by name.
        const QString group = QStringLiteral("Casa / Jardím");
        const GroupRoutineMapping mapping = syncWait(m_routines->setMapping(group, created.id));
        QCOMPARE(mapping.groupName, group);
        QCOMPARE(syncWait(m_routines->listMappings()).size(), 1);
        syncWait(m_routines->removeMapping(group));
        QVERIFY(syncWait(m_routines->listMappings()).isEmpty());

        syncWait(m_routines->remove(created.id));
        QVERIFY(syncWait(m_routines->list()).isEmpty());

        OnboardingRequest onboarding{
            QStringLiteral("08:00"), QStringLiteral("18:00"), {}, false, false};
        QJsonObject answer = syncWait(m_routines->completeOnboarding(onboarding)).toObject();
        // A missing key would give an undefined value, for which isNull() is false, so the answer
        // must contain the key with an explicit null.
        QVERIFY(answer.value("onboardingCompletedAt").isNull());
        onboarding.routines = {lunch};
        onboarding.markComplete = true;
        answer = syncWait(m_routines->completeOnboarding(onboarding)).toObject();
        QVERIFY(isTimestamp(answer.value("onboardingCompletedAt").toString()));
        // The earlier routine was removed above, so the one left is the routine sent with
        // onboarding.
        QCOMPARE(syncWait(m_routines->list()).size(), 1);
    }

    void googleLinkState()
    {
        GoogleCalendarService &google = m_window->services().google;
        QVERIFY(!syncWait(google.getConnectionStatus()).isConnected);
    }
};

QTEST_MAIN(TestPlanningLive)
#include "tst_planninglive.moc"
