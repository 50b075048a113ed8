/*
 * Drives the planner's controllers through whole sequences of edits and compares three places: the
 * service's data, the window's store and the notices shown to the user. init() builds a service
 * with an empty database, a signed-in window and the controllers for each test, and cleanup()
 * takes them down in reverse. Tasks seeded through the API reach the store and the page through
 * reload(). The last test brings its own window and a scripted service, because it needs a failure
 * between two requests that belong to one edit.
 */
#include "fakeservice.h"
#include "platform/localsettings.h"
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/planner/calendarpagecontroller.h"
#include "ui/planner/categories/categoryactions.h"
#include "ui/planner/tasklist/tasklistcontroller.h"
#include "ui/state/windowservices.h"
#include "ui/store/planningcommands.h"
#include "windowharness.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

// The planner's edits, made the way the page makes them, against the real
// planning service: what they change must reach it, and what it refuses (or
// a service that is gone) must be undone with the page's sentence.
class TestPlannerActions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared in order of dependence: the window talks to the service, and the controllers work
    // on the window's services. m_store points into m_window, so it may be used between init() and
    // cleanup() only.
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<CalendarPageController> m_page;
    std::unique_ptr<TaskListController> m_list;
    std::unique_ptr<CategoryActions> m_categories;
    CalendarDataProvider *m_store = nullptr;

    ServiceTables &services() { return m_window->services(); }

    // Asks the service itself, so a check made with it cannot be met by a change that exists only
    // in the window's store.
    QList<Task> serviceTasks() { return syncWait(services().task.getTasksWithSchedules()); }
    std::optional<Task> serviceTask(const QString &title)
    {
        for (const Task &task : serviceTasks())
            if (task.title == title)
                return task;
        return std::nullopt;
    }
    // The store's counterpart of serviceTask(). A miss gives a default Task with an empty id,
    // which is how a test sees that a provisional task was taken away again.
    Task storeTask(const QString &title)
    {
        for (const Task &task : m_store->tasks())
            if (task.title == title)
                return task;
        return {};
    }
    // Creates the task through the API, past the store, and returns its id. Call reload() before
    // editing it through the controllers.
    QString seedTask(const QString &title, const QString &group = "Casa", int estimate = 30)
    {
        NewTask task;
        task.title = title;
        task.group = group;
        task.estimate = estimate;
        return syncWait(services().task.createTasks({task})).first();
    }
    // Brings the store and the page level with the service. The page's item list may follow the
    // store a little later, so this waits until the counts agree.
    void reload()
    {
        syncWait(m_store->refetchTasks());
        syncWait(m_store->refetchCategories());
        syncWait(m_store->refetchSchedulesWithoutTasks());
        QTRY_COMPARE(m_page->items()->count(), itemCount());
    }
    // The number of items the calendar should show: each schedule without a task plus each task
    // that has a slot. One event, one scheduled task and two loose tasks give 2. Google events are
    // not counted.
    int itemCount() const
    {
        int count = int(m_store->schedulesWithoutTasks().size());
        for (const Task &task : m_store->tasks())
            count += task.schedule.has_value();
        return count;
    }

private slots:
    void initTestCase()
    {
        // Keeps the expected request failures and the service's information lines out of the log.
        // Critical messages still come through, so tests that provoke them register them.
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false"));
    }

    void init()
    {
        // Grows with each init(), data rows included, so each run opens a new database file and
        // can register the same e-mail address again.
        static int run = 0;
        m_service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl =
            "sqlite:" + m_dir.path() + QStringLiteral("/planning%1.sqlite").arg(++run);
        QString error;
        QVERIFY2(m_service->start(options, &error), qPrintable(error));
        m_window = std::make_unique<WindowHarness>(m_service->baseUrl().toString());
        m_window->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        m_store = &m_window->store();
        m_page = std::make_unique<CalendarPageController>(*m_window->context().windowServices());
        m_list = std::make_unique<TaskListController>(*m_window->context().windowServices(),
                                                      *m_page->items());
        m_categories = std::make_unique<CategoryActions>(*m_window->context().windowServices());
        QTRY_VERIFY(m_store->hasLoadedTasks());
    }

    void cleanup()
    {
        // Users go before what they use: m_list was built on m_page's items, the controllers on
        // the window's services, and the window on the running service.
        m_categories.reset();
        m_list.reset();
        m_page.reset();
        m_window.reset();
        m_service.reset();
    }

    void aTaskFromCreationToDeletion()
    {
        // A blank title is refused without a request.
        QVERIFY(!m_list->edits()->createTask("   "));
        // Applies to the next task created: 45 becomes its estimate, and the entry then falls back
        // to 5.
        m_list->setEntryDuration(45);
        const auto created = syncWait(m_list->edits()->create("  Estudar inglês  "));
        QVERIFY(created && !PlanningCommands::isProvisional(*created));
        QCOMPARE(m_list->entryMinutes(), 5); // ready for the next one
        QCOMPARE(serviceTask("Estudar inglês")->estimate, std::optional(45));
        QCOMPARE(serviceTask("Estudar inglês")->group, QStringLiteral("Geral"));

        // renameTask(), changeDuration() and deleteTask() are not waited on here, so their effect
        // is polled; the edits wrapped in syncWait() can be checked at once.
        m_list->edits()->renameTask(*created, "Estudar inglês 30 min");
        QTRY_VERIFY(serviceTask("Estudar inglês 30 min"));
        m_list->edits()->changeDuration(*created, 90);
        QTRY_COMPARE(serviceTask("Estudar inglês 30 min")->estimate, std::optional(90));

        // Scheduled for today within the day window; the panel shows it no
        // more under "Sem data".
        QVERIFY(syncWait(m_list->edits()->schedule(*created, QDate::currentDate().addDays(1))));
        // Tomorrow is empty, so the slot starts with the day window at 08:00 and takes the 90
        // minutes set above, to 09:30. Using tomorrow keeps the result independent of the hour at
        // which the test runs.
        const Task placed = *serviceTask("Estudar inglês 30 min");
        QVERIFY(placed.schedule);
        const QDateTime start = placed.schedule->startDate;
        QCOMPARE(start.date(), QDate::currentDate().addDays(1));
        QCOMPARE(start.time(), QTime(8, 0));
        QCOMPARE(placed.schedule->startDate.secsTo(placed.schedule->endDate), 90 * 60);
        // A task that has a slot is not scheduled twice.
        QVERIFY(!syncWait(m_list->edits()->schedule(*created, QDate::currentDate().addDays(2))));

        QVERIFY(syncWait(m_list->edits()->setCompleted(*created, true)));
        QCOMPARE(serviceTask("Estudar inglês 30 min")->status, TaskStatus::Completed);
        QVERIFY(syncWait(m_list->edits()->setCompleted(*created, false)));
        QCOMPARE(serviceTask("Estudar inglês 30 min")->status, TaskStatus::ToDo);

        m_list->edits()->deleteTask(*created);
        QTRY_VERIFY(!serviceTask("Estudar inglês 30 min"));
    }

    void aServiceThatIsGoneUndoesEveryEdit()
    {
        // The task has to be seeded and loaded while the service is still up. Notices are cleared
        // after the stop, so the counts below start from zero.
        const QString id = seedTask("Ler", "Casa", 30);
        reload();
        m_service->stop();
        m_window->clearNotices();
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));

        m_list->edits()->renameTask(id, "Ler muito");
        // The notice marks the end of the failed request. Checking the store before it could still
        // meet the new title.
        QTRY_COMPARE(m_window->errorNotices().size(), 1);
        QCOMPARE(storeTask("Ler").id, id);
        m_list->edits()->changeDuration(id, 60);
        QTRY_COMPARE(m_window->errorNotices().size(), 2);
        QCOMPARE(storeTask("Ler").estimate, std::optional(30));
        QVERIFY(!syncWait(m_list->edits()->setCompleted(id, true)));
        QCOMPARE(storeTask("Ler").status, TaskStatus::ToDo);
        QVERIFY(!syncWait(m_list->edits()->schedule(id, QDate::currentDate().addDays(1))));
        QVERIFY(!storeTask("Ler").schedule);
        m_list->edits()->deleteTask(id);
        // Counts are cumulative: renaming, duration, completion, scheduling and deletion have each
        // failed once by now. Creation below adds the sixth.
        QTRY_COMPARE(m_window->errorNotices().size(), 5);
        QCOMPARE(storeTask("Ler").id, id);
        QVERIFY(!syncWait(m_list->edits()->create("Nova")));
        QVERIFY(storeTask("Nova").id.isEmpty());

        QCOMPARE(
            m_window->errorNotices(),
            QStringList(
                {"Não foi possível renomear a tarefa.", "Não foi possível atualizar a duração.",
                 "Não foi possível concluir a tarefa.", "Não foi possível agendar a tarefa.",
                 "Não foi possível excluir a tarefa.", "Não foi possível criar a tarefa."}));
    }

    void categoriesAcrossTheirEdits()
    {
        const auto work = syncWait(m_categories->commitCreate(" Trabalho ", "teal", true));
        QVERIFY(work && !PlanningCommands::isProvisional(work->id));
        QVERIFY(m_store->category(work->id)->isDefault);
        QCOMPARE(m_list->entryCategory(), QStringLiteral("Trabalho")); // follows the default
        // The same name in other letters is the same category.
        QCOMPARE(syncWait(m_categories->commitCreate("trabalho", std::nullopt, false))->id,
                 work->id);
        const auto home = syncWait(m_categories->commitCreate("Casa", std::nullopt, false));
        QVERIFY(home);

        // Tasks under the category follow its rename; the service refuses
        // a name that is taken, and the group heading says so.
        const QString task = seedTask("Relatório", "Trabalho");
        reload();
        // Counts across both renames: the refused one raises it to 1, and the accepted one must
        // leave it there.
        QSignalSpy failed(m_list.get(), &TaskListController::groupRenameFailed);
        syncWait(m_list->edits()->renameCategory(TaskListController::Backlog, work->id, "Casa"));
        QCOMPARE(failed.size(), 1);
        QCOMPARE(failed.first().at(3).toString(),
                 QStringLiteral("Já existe uma categoria com esse nome."));
        QCOMPARE(m_store->category(work->id)->name, QStringLiteral("Trabalho"));
        QCOMPARE(storeTask("Relatório").group, QStringLiteral("Trabalho"));
        QVERIFY(m_window->errorNotices().isEmpty()); // reported beside the name only
        syncWait(
            m_list->edits()->renameCategory(TaskListController::Backlog, work->id, "Escritório"));
        QCOMPARE(failed.size(), 1);
        QTRY_COMPARE(serviceTask("Relatório")->group, QStringLiteral("Escritório"));

        QVERIFY(syncWait(m_categories->commitColor(home->id, "pink")));
        QCOMPARE(m_store->category(home->id)->color, std::optional<QString>("pink"));
        // Choosing the colour the category already has is reported as no change, so false here
        // does not mean a failure.
        QVERIFY(!syncWait(m_categories->commitColor(home->id, "pink"))); // already so

        // A category still in use stays, with the sentence that says why.
        QVERIFY(!syncWait(m_categories->commitDelete(work->id)));
        QTRY_VERIFY(m_store->category(work->id));
        QCOMPARE(m_window->errorNotices(),
                 QStringList({"Essa categoria ainda está em uso por tarefas ou agendamentos."}));
        // Deleting the one task under the category is what frees it. The wait makes sure the
        // service has dropped the task before the category is deleted again.
        m_list->edits()->deleteTask(task);
        QTRY_VERIFY(!serviceTask("Relatório"));
        QVERIFY(syncWait(m_categories->commitDelete(work->id)));
        QVERIFY(!m_store->category(work->id));
    }

    // A stored day count is used if its view accepts it: 3 passes in both, while 4 in the grid
    // falls back to 7 and 5 in the list to 1. The mode's letter case matters, so "Grid" means the
    // list.
    void pageSettingsFallBack_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("gridDays");
        QTest::addColumn<QString>("listDays");
        QTest::addColumn<bool>("grid");
        QTest::addColumn<int>("gridCount");
        QTest::addColumn<int>("listCount");
        QTest::newRow("stored values") << "grid"
                                       << "3"
                                       << "3" << true << 3 << 3;
        QTest::newRow("anything but grid is the list") << "Grid"
                                                       << "4"
                                                       << "5" << false << 7 << 1;
        QTest::newRow("nothing stored") << ""
                                        << ""
                                        << "" << false << 7 << 1;
    }

    void pageSettingsFallBack()
    {
        QFETCH(QString, mode);
        QFETCH(QString, gridDays);
        QFETCH(QString, listDays);
        QFETCH(bool, grid);
        QFETCH(int, gridCount);
        QFETCH(int, listCount);
        platform::LocalSettings &settings = m_window->context().windowServices()->settings();
        // An empty cell removes the key, so the last row tests settings that are absent, not ones
        // stored as empty text.
        auto put = [&settings](const QString &key, const QString &value) {
            if (value.isEmpty())
                settings.removeItem(key);
            else
                settings.setItem(key, value);
        };
        put(CalendarPageController::kViewModeKey, mode);
        put(CalendarPageController::kGridDaysKey, gridDays);
        put(CalendarPageController::kListDaysKey, listDays);
        const QDate later = QDate::currentDate().addDays(3);
        // Written in UTC but read as a local day. At UTC+10, 09:00 on the 20th is stored as 23:00
        // on the 19th and must still give the 20th.
        put(CalendarPageController::kFocusDateKey,
            QDateTime(later, QTime(9, 0)).toUTC().toString(Qt::ISODateWithMs));

        // The stored values are picked up by a controller built after they were written; m_page
        // already existed by then.
        CalendarPageController page(*m_window->context().windowServices());
        QCOMPARE(page.viewMode() == CalendarPageController::ViewMode::Grid, grid);
        QCOMPARE(page.gridDayCount(), gridCount);
        QCOMPARE(page.listDayCount(), listCount);
        // The onboarding's day is read once, then forgotten.
        QCOMPARE(page.focusDate(), later);
        QVERIFY(!settings.item(CalendarPageController::kFocusDateKey));
        CalendarPageController next(*m_window->context().windowServices());
        QCOMPARE(next.focusDate(), QDate::currentDate());
    }

    void pageEditsOfCalendarItems()
    {
        // The flag passed to create() decides what is made: true gives a task with a slot, false
        // an event with no task. The task's estimate follows the range, so 10:00 to 10:12 gives
        // 12.
        const QDate day = QDate::currentDate().addDays(1);
        // A task with its slot, from a selected range.
        QVERIFY(syncWait(m_page->view()->edits()->create("Reunião de equipe", "Trabalho", true,
                                                         QDateTime(day, QTime(10, 0)),
                                                         QDateTime(day, QTime(10, 12)))));
        Task meeting = *serviceTask("Reunião de equipe");
        QCOMPARE(meeting.estimate, std::optional(12));
        QVERIFY(meeting.schedule);
        reload();

        // Shrinking a 12-minute card by 10 minutes keeps a 2-minute slot and
        // an estimate of 5.
        QVERIFY(syncWait(m_page->view()->edits()->saveTimes(
            meeting.id, QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(10, 2)))));
        meeting = *serviceTask("Reunião de equipe");
        QCOMPARE(meeting.estimate, std::optional(5));
        QCOMPARE(meeting.schedule->startDate.secsTo(meeting.schedule->endDate), 2 * 60);
        reload();

        // Rescheduling looks for at least 15 minutes on the chosen day.
        QVERIFY(syncWait(m_page->view()->edits()->create("Bloqueio", "Trabalho", false,
                                                         QDateTime(day.addDays(1), QTime(8, 0)),
                                                         QDateTime(day.addDays(1), QTime(8, 10)))));
        reload();
        QVERIFY(syncWait(m_page->view()->edits()->reschedule(meeting.id, day.addDays(1))));
        meeting = *serviceTask("Reunião de equipe");
        // The block ends at 08:10 and the search moves on to the next quarter hour, 08:15. The
        // 2-minute slot is raised to the 15-minute minimum, so it ends at 08:30.
        QCOMPARE(meeting.schedule->startDate, QDateTime(day.addDays(1), QTime(8, 15)));
        QCOMPARE(meeting.schedule->startDate.secsTo(meeting.schedule->endDate), 15 * 60);

        // Removing a task item takes it off the calendar; removing an event deletes it.
        reload();
        QVERIFY(syncWait(m_page->view()->edits()->remove(meeting.id)));
        QVERIFY(!serviceTask("Reunião de equipe")->schedule);
        // "Bloqueio" is the one schedule without a task here. Its item goes by the schedule's id,
        // while the meeting's goes by the task's id.
        const QString event = m_store->schedulesWithoutTasks().first().id;
        QVERIFY(syncWait(m_page->view()->edits()->remove(event)));
        QVERIFY(syncWait(services().schedule.getSchedules()).isEmpty());
    }

    void aTaskWhoseSlotIsRefusedComesBackWithoutIt()
    {
        // A scripted service makes the task and refuses its slot.
        FakeService fake;
        WindowHarness window(fake.baseUrl());
        const QString user = QStringLiteral("5b0f7d3c-8a41-4a57-9a55-2f0c4a6f9e01");
        const QString task = QStringLiteral("aaaaaaaa-bbbb-4ccc-8ddd-eeeeeeeeeeee");
        const QByteArray answer =
            QStringLiteral(R"([{"id":"%1","userId":"%2","title":"Revisar","group":"Casa",)"
                           R"("type":"standard","estimate":60,"status":"ToDo","comment":null,)"
                           R"("conclusionDate":null,"createdAt":"2026-03-01T10:00:00.000Z",)"
                           R"("updatedAt":"2026-03-01T10:00:00.000Z","schedule":null}])")
                .arg(task, user)
                .toUtf8();
        // The replies for the first load are in place before signIn(). The task list starts empty,
        // so the task cannot come from that load.
        fake.on("GET", "/tasks/schedules", 200, "[]");
        fake.on("GET", "/schedules", 200, "[]");
        fake.on("GET", "/categories", 200, "[]");
        fake.on("GET", "/schedules/google/status", 200, R"({"isConnected":false})");
        fake.on("POST", "/tasks", 201, QStringLiteral(R"([{"id":"%1"}])").arg(task).toUtf8());
        // Together with the reply above this makes the half-done state: the task is accepted and
        // given an id, then its slot fails.
        fake.on("POST", "/schedules", 500, R"({"message":"falhou"})");
        window.signIn(user);
        CalendarPageController page(*window.context().windowServices());
        QTRY_VERIFY(window.store().hasLoadedTasks());

        // Set after the first load and before the edit, so that the reload following the failure
        // finds the task, with a null schedule.
        fake.on("GET", "/tasks/schedules", 200, answer);
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));
        const QDate day = QDate::currentDate().addDays(1);
        QVERIFY(!syncWait(page.view()->edits()->create(
            "Revisar", "Casa", true, QDateTime(day, QTime(10, 0)), QDateTime(day, QTime(11, 0)))));
        QCOMPARE(window.errorNotices(), QStringList({"Não foi possível criar a tarefa."}));
        // The reload brings the task back, without a slot.
        QTRY_VERIFY(window.store().task(task));
        QVERIFY(!window.store().task(task)->schedule);
        // Exactly one task: no provisional entry is left beside the real one.
        QCOMPARE(window.store().tasks().size(), 1);
    }
};

QTEST_MAIN(TestPlannerActions)
#include "tst_planneractions.moc"
