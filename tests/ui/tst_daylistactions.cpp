/*
 * Exercises a day list controller end to end: adding, editing, dragging and fitting tasks, then
 * reading the outcome back from an embedded planning service. The fixtures stack up as service,
 * window, page and list, and are rebuilt for each test on a new SQLite file. Seeding goes straight
 * to the service, so the window's store learns of it only when reload() refetches; edits run the
 * other way, from the list to the service. They finish after the call returns, so results are
 * mostly polled with the QTRY macros. The last test stops the service and expects the edits to be
 * rolled back.
 */
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/bridge/eventservice.h"
#include "ui/planner/calendarpagecontroller.h"
#include "ui/planner/daylist/daylistcontroller.h"
#include "ui/state/taskdragprovider.h"
#include "ui/state/userprovider.h"
#include "ui/store/planningcommands.h"
#include "windowharness.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

namespace {
using Slot = std::pair<QTime, QTime>;
}

// The day list's gestures, made through its controller and the page the
// way the view makes them, against the real planning service.
class TestDayListActions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // The owned fixtures depend on each other in this order: the window talks to the service, the
    // page uses the window's services and the list is built on the page's view.
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<CalendarPageController> m_page;
    // Borrowed from the window's context, like m_store below from the window, so neither may be
    // used once m_window is reset.
    TaskDragProvider *m_drag = nullptr;
    std::unique_ptr<DayListController> m_list;
    CalendarDataProvider *m_store = nullptr;
    // A day ahead, so that the real clock never reaches into it.
    const QDate m_day = QDate::currentDate().addDays(3);

    ServiceTables &services() { return m_window->services(); }
    QDateTime at(int hour, int minute = 0) const { return QDateTime(m_day, QTime(hour, minute)); }
    QString key() const { return m_day.toString(Qt::ISODate); }

    // Asks the service again on each call, so it shows what was saved and not what the window
    // shows ahead of the answer. The first task with the title wins, so titles must be unique
    // within a test.
    std::optional<Task> serviceTask(const QString &title)
    {
        for (const Task &task : syncWait(services().task.getTasksWithSchedules()))
            if (task.title == title)
                return task;
        return std::nullopt;
    }
    // The task's slot on the service, as local times of m_day; none
    // without a slot.
    std::optional<Slot> serviceSlot(const QString &title)
    {
        const auto task = serviceTask(title);
        if (!task || !task->schedule)
            return std::nullopt;
        const QDateTime start = task->schedule->startDate;
        const QDateTime end = task->schedule->endDate;
        // A slot on another day gives a pair of invalid times. That matches neither an expected
        // slot nor "no slot", so a task that landed on the wrong day fails the comparison.
        if (start.date() != m_day)
            return Slot{};
        return Slot{start.time(), end.time()};
    }
    // Looks in the window's store, not on the service: the result is empty until the store holds
    // the title, and can be a provisional id while a create is under way.
    QString idOf(const QString &title)
    {
        for (const Task &task : m_store->tasks())
            if (task.title == title)
                return task.id;
        return {};
    }
    // Creates a task directly on the service and returns its id; call reload() afterwards to make
    // the window see it. Hours are written as HHMM numbers, so 1030 splits into 1030 / 100 = 10
    // and 1030 % 100 = 30. The estimate does not set the slot's length; only the two hours do.
    QString seed(const QString &title, std::optional<std::pair<int, int>> hours = std::nullopt,
                 int estimate = 30, const QString &status = "ToDo")
    {
        NewTask task;
        task.title = title;
        task.group = "Casa";
        task.estimate = estimate;
        const QString id = syncWait(services().task.createTasks({task})).first();
        if (status != u"ToDo")
            syncWait(services().task.updateTaskStatus(id, status));
        if (hours) {
            NewSchedule slot;
            slot.taskId = id;
            slot.start = at(hours->first / 100, hours->first % 100);
            slot.end = at(hours->second / 100, hours->second % 100);
            syncWait(services().schedule.createSchedule(slot));
        }
        return id;
    }
    // Brings the window level with the service. The refetch fills the store, but the page and the
    // list follow later, so it waits until the page has as many items as the store has scheduled
    // tasks. That count covers all dates, so seeded slots must lie on the shown day, and the page
    // must still be in its one-day layout.
    void reload()
    {
        syncWait(m_store->refetchTasks());
        int scheduled = 0;
        for (const Task &task : m_store->tasks())
            scheduled += task.schedule.has_value();
        QTRY_COMPARE(m_page->items()->count(), scheduled);
        QTRY_COMPARE(m_list->dayCount(), 1);
    }
    // Moves the bounds between which tasks may be placed. It needs a signed-in user, which is why
    // init() waits for hasUser() first. Narrowing the window can leave a period without any room,
    // as the 17:00 cases rely on.
    void setDayWindow(const QString &start, const QString &end)
    {
        UserProvider *users = m_window->context().userProvider();
        auto profile = users->user();
        QVERIFY(profile);
        profile->startTime = start;
        profile->endTime = end;
        users->setUser(profile);
    }
    // The rows of the shown day, as "id:kind".
    QList<DayListRow> rows() { return m_list->columnList().first().rows->records(); }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false"));
    }

    // The order matters: the service must run before its base URL can be given to the window, and
    // the user must be there before the day window is set.
    void init()
    {
        // Counts across tests, so each one opens its own database file in the shared directory and
        // finds none of the tasks of the test before.
        static int run = 0;
        m_service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl =
            "sqlite:" + m_dir.path() + QStringLiteral("/daylist%1.sqlite").arg(++run);
        QString error;
        QVERIFY2(m_service->start(options, &error), qPrintable(error));
        m_window = std::make_unique<WindowHarness>(m_service->baseUrl().toString());
        m_window->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        QTRY_VERIFY(m_window->context().userProvider()->hasUser());
        setDayWindow("08:00", "20:00");
        m_store = &m_window->store();
        m_page = std::make_unique<CalendarPageController>(*m_window->context().windowServices());
        m_page->setToday(m_day);
        m_page->chooseDayCount(1); // the count is a setting that outlives a test
        m_drag = m_window->context().taskDrag();
        m_list = std::make_unique<DayListController>(*m_page->view());
        // 06:00 lies before the 08:00 start of the day window, so the current time does not push
        // any placement until a test moves it.
        m_list->setNow(at(6));
        QTRY_VERIFY(m_store->hasLoadedTasks());
    }

    // Tears down in the reverse order of init(), so that nothing outlives what it was built on.
    // m_drag is only cleared, because the window's context provides it.
    void cleanup()
    {
        m_list.reset();
        m_drag = nullptr;
        m_page.reset();
        m_window.reset();
        m_service.reset();
    }

    void quickAddFillsPeriodsAndChains()
    {
        reload();
        QVERIFY(m_list->blankDay());
        // In a period: its first free quarter hour, and the entry stays.
        m_list->openEntryInPeriod(key(), DayListController::Afternoon);
        // A title of spaces alone is refused, and the entry can still be used: the next call
        // creates without opening it again.
        QVERIFY(!m_list->createFromEntry("   ", true));
        QVERIFY(m_list->createFromEntry("Almoço", true));
        QTRY_COMPARE(serviceSlot("Almoço"), Slot({12, 0}, {12, 30}));
        QTRY_VERIFY(!m_list->blankDay());
        QVERIFY(m_list->entryOpen());
        // The second argument keeps the entry open for another task. With 12:00 to 12:30 now taken
        // by "Almoço", the same period gives 12:30 as its next free start.
        QVERIFY(m_list->createFromEntry("Café", true));
        QTRY_COMPARE(serviceSlot("Café"), Slot({12, 30}, {13, 0}));
        // Losing focus with a title creates and closes the entry.
        m_list->openEntryInPeriod(key(), DayListController::Evening);
        // The chosen length holds for this entry only: once it closes, entryMinutes() is back at
        // the default of 30.
        m_list->setEntryDuration(60);
        QVERIFY(m_list->createFromEntry("Jantar", false));
        QTRY_COMPARE(serviceSlot("Jantar"), Slot({18, 0}, {19, 0}));
        QCOMPARE(serviceTask("Jantar")->estimate, std::optional(60));
        QVERIFY(!m_list->entryOpen());
        QCOMPARE(m_list->entryMinutes(), 30);
        // A quick task.
        m_list->openEntryInPeriod(key(), DayListController::Morning);
        // Five minutes make the task a quick one. The morning starts at 08:00 here because the
        // user's window does.
        m_list->setEntryDuration(5);
        QVERIFY(m_list->createFromEntry("Água", false));
        QTRY_COMPARE(serviceSlot("Água"), Slot({8, 0}, {8, 5}));
        QCOMPARE(serviceTask("Água")->type, TaskType::Quick);

        // The evening is outside a day that ends at 17:00.
        setDayWindow("08:00", "17:00");
        // The evening starts at 18:00, as "Jantar" showed, so a window ending at 17:00 leaves it
        // no room. The refusal is the return value, and no task is created.
        m_list->openEntryInPeriod(key(), DayListController::Evening);
        QVERIFY(!m_list->createFromEntry("Cinema", true));
        QVERIFY(!serviceTask("Cinema"));

        // After an item: from its end, each new task after the last.
        const QString gym = seed("Ginástica", std::pair(900, 930));
        reload();
        m_list->openEntryAfter(gym);
        QVERIFY(m_list->createFromEntry("Banho", true));
        QTRY_COMPARE(serviceSlot("Banho"), Slot({9, 30}, {10, 0}));
        // Right after the create, the entry points at the new task by a provisional id. Wait until
        // the service's id has replaced it, or the comparison with idOf() could see the two ids at
        // different stages.
        QTRY_VERIFY(!PlanningCommands::isProvisional(m_list->entrySpot()->afterItemId));
        QCOMPARE(m_list->entrySpot()->afterItemId, idOf("Banho"));
        QVERIFY(m_list->createFromEntry("Café da manhã", true));
        QTRY_COMPARE(serviceSlot("Café da manhã"), Slot({10, 0}, {10, 30}));
        // The entry sits right under the last one made.
        QTRY_COMPARE(m_list->entrySpot()->afterItemId, idOf("Café da manhã"));
        const QList<DayListRow> shown = rows();
        // The entry follows an item, so a row always precedes it and i - 1 is a valid index.
        for (int i = 0; i < shown.size(); ++i)
            if (shown.at(i).kind == DayListRow::Kind::Entry)
                QCOMPARE(shown.at(i - 1).item.title, QStringLiteral("Café da manhã"));
        // The blank title and the evening without room were refused quietly: neither raised an
        // error notice.
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    // Lunch, set in the onboarding, is a window in which nothing is placed:
    // adding into "Tarde" and after an item go around it.
    void placementsLeaveThePausesFree()
    {
        RoutineFields lunch;
        lunch.name = QStringLiteral("Almoço");
        lunch.startTime = QStringLiteral("12:00");
        lunch.endTime = QStringLiteral("13:00");
        // The pause is created on the service behind the window's back, so the store has to
        // refetch it before any placement can respect it.
        syncWait(services().routine.create(lunch));
        syncWait(m_store->refetchPauses());
        QCOMPARE(m_store->pauses().size(), 1);
        reload();
        // Without the pause the first start would be 12:00, as in the quick-add test; the pause
        // moves it to 13:00.
        m_list->openEntryInPeriod(key(), DayListController::Afternoon);
        QVERIFY(m_list->createFromEntry("Reunião", true));
        QTRY_COMPARE(serviceSlot("Reunião"), Slot({13, 0}, {13, 30}));
        QVERIFY(m_list->createFromEntry("Relatório", false));
        QTRY_COMPARE(serviceSlot("Relatório"), Slot({13, 30}, {14, 0}));
        const QString calls = seed("Ligações", std::pair(1100, 1145));
        reload();
        m_list->openEntryAfter(calls);
        QVERIFY(m_list->createFromEntry("E-mails", false));
        // Starting at 11:45, half an hour would end at 12:15, inside the pause, so the start moves
        // to 13:00. "Reunião" already holds that slot: after an item, the pause pushes the new
        // task on, but the task already there does not.
        QTRY_COMPARE(serviceSlot("E-mails"), Slot({13, 0}, {13, 30}));
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    void rowEdits()
    {
        const QString id = seed("Ler", std::pair(900, 1000));
        reload();
        // The spaces around the new title are trimmed, since the service is then searched for the
        // exact text.
        m_list->renameItem(id, "  Ler livro ");
        QTRY_VERIFY(serviceTask("Ler livro"));

        // A new start keeps the length; a bad or unchanged time does nothing.
        QVERIFY(m_list->commitStartTime(id, "13:30"));
        QTRY_COMPARE(serviceSlot("Ler livro"), Slot({13, 30}, {14, 30}));
        // The page must show the new start before the next calls, which expect 13:30 to count as
        // unchanged.
        QTRY_COMPARE(m_page->items()->item(id)->start, at(13, 30));
        QVERIFY(!m_list->commitStartTime(id, "13:30"));
        // Three more refusals: a time not in the expected form, an end before the 13:30 start, and
        // an end equal to it, which would leave an empty slot.
        QVERIFY(!m_list->commitStartTime(id, "9:5"));
        QVERIFY(!m_list->commitEndTime(id, "08:00"));
        QVERIFY(!m_list->commitEndTime(id, "13:30"));
        // A new end leaves the start alone, so the slot grows from 60 to 90 minutes.
        QVERIFY(m_list->commitEndTime(id, "15:00"));
        QTRY_COMPARE(serviceSlot("Ler livro"), Slot({13, 30}, {15, 0}));

        m_list->changeItemCategory(id, "Trabalho");
        QTRY_COMPARE(serviceTask("Ler livro")->group, QStringLiteral("Trabalho"));

        // Off the day, and back in the backlog the blank day offers.
        QVERIFY(syncWait(m_page->view()->edits()->remove(id)));
        QVERIFY(serviceTask("Ler livro"));
        QVERIFY(!serviceTask("Ler livro")->schedule);
        QTRY_VERIFY(m_list->blankDay());
        QCOMPARE(m_list->offers().size(), 1);
        QCOMPARE(m_list->offers().first().taskId, id);
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    void dropsLandBetweenTheirNeighbours()
    {
        const QString early = seed("Cedo", std::pair(900, 1000));
        seed("Reunião", std::pair(1100, 1200));
        const QString late = seed("Tarde", std::pair(1400, 1430));
        const QString loose = seed("Solta", std::nullopt, 45);
        reload();

        // A row from later in the day fills the gap from its bottom.
        m_list->beginRowDrag(late);
        QCOMPARE(m_list->draggedRowId(), late);
        QVERIFY(m_drag->dragging());
        // The index counts the rows within the period, and the flag picks the side: true is above
        // the row, false below it. Row 1 of the morning is "Reunião", so this points at the gap
        // from 10:00 to 11:00, and a task of 30 minutes set against its bottom starts at 10:30.
        m_list->hoverRow(key(), DayListController::Morning, 1, true);
        QCOMPARE(m_list->dropIndex(), 1);
        QCOMPARE(m_list->plannedDrop(), std::optional(TimeSpan{at(10, 30), at(11)}));
        m_list->dropAtIndicator();
        // A row drag is known both to the list and to the window's drag provider, so the drop has
        // to clear both, along with the indicator.
        QVERIFY(!m_drag->dragging());
        QVERIFY(m_list->draggedRowId().isEmpty());
        QCOMPARE(m_list->dropIndex(), -1);
        QTRY_COMPARE(serviceSlot("Tarde"), Slot({10, 30}, {11, 0}));

        // The first row dropped under the last: its old place does not count.
        QTRY_COMPARE(m_page->items()->item(late)->start, at(10, 30));
        m_list->beginRowDrag(early);
        m_list->hoverRow(key(), DayListController::Morning, 2, false);
        // The row under the pointer, "Reunião", ends at 12:00, and "Cedo" keeps its hour. The drop
        // may therefore run past the morning it was aimed at.
        QCOMPARE(m_list->plannedDrop(), std::optional(TimeSpan{at(12), at(13)}));
        m_list->dropAtIndicator();
        QTRY_COMPARE(serviceSlot("Cedo"), Slot({12, 0}, {13, 0}));

        // An unscheduled task from the task list gets a slot.
        DraggedTask dragged;
        dragged.id = loose;
        dragged.title = "Solta";
        dragged.estimateMinutes = 45;
        // A drag from outside the list has no row, so it is announced through the provider alone,
        // and its estimate gives the length of the slot: 18:00 plus 45 minutes.
        m_drag->setDraggingTask(std::optional(dragged));
        m_list->hoverEmptyPeriod(key(), DayListController::Evening);
        m_list->dropAtIndicator();
        QTRY_COMPARE(serviceSlot("Solta"), Slot({18, 0}, {18, 45}));

        // Without an indicator, or a period window, nothing moves.
        QTRY_VERIFY(m_page->items()->item(loose));
        m_list->beginRowDrag(loose);
        m_list->dropAtIndicator();
        setDayWindow("08:00", "17:00");
        m_list->beginRowDrag(loose);
        m_list->hoverRow(key(), DayListController::Evening, 0, true);
        m_list->dropAtIndicator();
        // The indicator goes with the drag.
        m_list->beginRowDrag(loose);
        m_list->hoverRow(key(), DayListController::Morning, 0, true);
        QCOMPARE(m_list->dropIndex(), 0);
        // Ending the drag is the way out without an edit: it drops the indicator and plans
        // nothing. The slot check below covers this drag and the two before it.
        m_list->endRowDrag();
        QCOMPARE(m_list->dropIndex(), -1);
        QCOMPARE(serviceSlot("Solta"), Slot({18, 0}, {18, 45}));
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    void theBlankDayFitsTheBacklog()
    {
        const QString first = seed("Primeira", std::nullopt, 45);
        const QString second = seed("Segunda", std::nullopt, 30);
        // A completed task is not part of the backlog, so only two of the three seeded tasks are
        // offered.
        seed("Feita", std::nullopt, 30, "Completed");
        reload();
        QVERIFY(m_list->blankDay());
        QTRY_COMPARE(m_list->offers().size(), 2);
        QStringList offered;
        for (const BacklogOffer &offer : m_list->offers())
            offered << offer.title;
        offered.sort();
        QCOMPARE(offered, QStringList({"Primeira", "Segunda"}));

        // Cancelled within the 6 s: nothing is made.
        m_list->fit(first);
        QVERIFY(m_list->fitPending(first));
        m_list->cancelFit(first);
        QVERIFY(!m_list->fitPending(first));
        QVERIFY(!serviceTask("Primeira")->schedule);

        // The day's first free quarter hour of the user's window.
        m_list->fit(first);
        m_list->fit(second);
        m_list->fitNow(first);
        QTRY_COMPARE(serviceSlot("Primeira"), Slot({8, 0}, {8, 45}));
        QTRY_VERIFY(m_page->items()->item(first));
        // Still blank while another fit waits.
        QVERIFY(m_list->blankDay());
        // On today, from now.
        m_list->setNow(at(10, 7));
        m_list->fitNow(second);
        QTRY_COMPARE(serviceSlot("Segunda"), Slot({10, 15}, {10, 45}));
        QTRY_VERIFY(!m_list->blankDay());

        // A provisional task waits for its identity.
        m_list->fit(PlanningCommands::provisionalId());
        QCOMPARE(m_list->offers().size(), 0);

        // The request to plan the day leaves the list as one window event: its name first, then an
        // empty JSON object.
        QSignalSpy asked(m_window->context().events(), &EventService::windowEvent);
        m_list->planWithMavi();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first().at(0).toString(), QStringLiteral("mavi:chat"));
        QVERIFY(asked.first().at(1).toJsonObject().isEmpty());
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    void threeDaysAroundTheFocus()
    {
        seed("Hoje", std::pair(900, 1000));
        reload();
        // The spy has to be in place before the day count changes, or the signal could pass
        // unseen.
        QSignalSpy shape(m_list.get(), &DayListController::daysChanged);
        m_page->chooseDayCount(3);
        QTRY_COMPARE(m_list->dayCount(), 3);
        QVERIFY(shape.count() > 0);
        QCOMPARE(m_list->columnList().size(), 3);
        QCOMPARE(m_list->columnList().at(0).date, m_day.addDays(-1));
        QCOMPARE(m_list->columnList().at(1).date, m_day);
        QVERIFY(!m_list->blankDay());
        // This index runs over the whole column, where another row comes before the first item,
        // unlike the index of hoverRow(), which starts anew in each period.
        QCOMPARE(m_list->columnList().at(1).rows->records().at(1).item.title,
                 QStringLiteral("Hoje"));
    }

    void theClockRunsOnlyWhileShown()
    {
        QVERIFY(!m_list->clockRunning());
        m_list->setActive(true);
        QVERIFY(m_list->clockRunning());
        m_list->setActive(false);
        QVERIFY(!m_list->clockRunning());
    }

    // The edits show in the window before the service answers, so with the service gone each must
    // raise one notice and put the old state back. The edits run one at a time, and the number of
    // notices tells when the latest has failed.
    void aServiceThatIsGoneUndoesEveryEdit()
    {
        const QString id = seed("Ler", std::pair(900, 1000));
        const QString other = seed("Depois", std::pair(1030, 1100));
        const QString loose = seed("Solta");
        reload();
        // Stop only after reload(), which needs the service to answer. The notices are then
        // cleared so that the counts below start from zero.
        m_service->stop();
        m_window->clearNotices();
        // Expects one critical message with any text; QtTest also fails the test if none arrives.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));
        auto noticesAfter = [this, id](int count) {
            QTRY_COMPARE(m_window->errorNotices().size(), count);
            QTRY_COMPARE(m_page->items()->item(id)->start, at(9));
        };

        m_list->openEntryInPeriod(key(), DayListController::Afternoon);
        // True means that the entry was accepted, not that the task was saved: the failure arrives
        // later, as a notice.
        QVERIFY(m_list->createFromEntry("Nova", false));
        noticesAfter(1);
        m_list->renameItem(id, "Ler muito");
        noticesAfter(2);
        QTRY_COMPARE(m_page->items()->item(id)->title, QStringLiteral("Ler"));
        m_list->changeItemCategory(id, "Trabalho");
        noticesAfter(3);
        QVERIFY(m_list->commitStartTime(id, "13:00"));
        noticesAfter(4);
        m_list->beginRowDrag(id);
        // Below row 1, "Depois", the task would start at 11:00, so finding it at 09:00 again shows
        // that the move was undone.
        m_list->hoverRow(key(), DayListController::Morning, 1, false);
        m_list->dropAtIndicator();
        noticesAfter(5);
        DraggedTask dragged;
        dragged.id = loose;
        m_drag->setDraggingTask(std::optional(dragged));
        m_list->hoverEmptyPeriod(key(), DayListController::Evening);
        m_list->dropAtIndicator();
        noticesAfter(6);
        QVERIFY(!m_store->task(loose)->schedule);
        m_list->fit(loose);
        m_list->fitNow(loose);
        noticesAfter(7);
        QVERIFY(!syncWait(m_page->view()->edits()->remove(other)));
        noticesAfter(8);
        QTRY_VERIFY(m_page->items()->item(other));

        // The sentences come in the order of the edits above. Dropping a task that had no slot has
        // its own sentence, apart from moving a scheduled row.
        QCOMPARE(
            m_window->errorNotices(),
            QStringList({"Não foi possível criar a tarefa.", "Não foi possível renomear a tarefa.",
                         "Não foi possível mudar a categoria da tarefa.",
                         "Não foi possível mudar o horário da tarefa.",
                         "Não foi possível mover a tarefa.", "Não foi possível agendar a tarefa.",
                         "Não foi possível encaixar a tarefa.",
                         "Não foi possível remover o agendamento."}));
    }
};

QTEST_MAIN(TestDayListActions)
#include "tst_daylistactions.moc"
