#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/planner/calendarpagecontroller.h"
#include "ui/planner/eventcard/eventcard.h"
#include "ui/planner/eventcard/neweventdraft.h"
#include "ui/planner/grid/weeklycalendarcontroller.h"
#include "windowharness.h"

#include <QCursor>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

// The time grid's gestures, the event card and the new-event form, driven
// the way their views drive them, against the real planning service.
class TestGridActions : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Declared in dependency order: the window talks to the service, the page uses the window's
    // store, and the grid uses the page. The temporary directory comes first, so it outlives the
    // service whose database lies in it.
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_window;
    std::unique_ptr<CalendarPageController> m_page;
    std::unique_ptr<WeeklyCalendarController> m_grid;
    // Borrowed from the window, so it is usable only between init() and cleanup().
    CalendarDataProvider *m_store = nullptr;
    // A day of the shown week such that neither it nor the day after is today,
    // so no slot search or focus depends on the clock.
    QDate m_day;

    ServiceTables &services() { return m_window->services(); }
    std::optional<Task> serviceTask(const QString &title)
    {
        for (const Task &task : syncWait(services().task.getTasksWithSchedules()))
            if (task.title == title)
                return task;
        return std::nullopt;
    }
    std::pair<QDateTime, QDateTime> slotOf(const Task &task)
    {
        return {task.schedule->startDate, task.schedule->endDate};
    }
    QDateTime at(int hour, int minute = 0) const { return QDateTime(m_day, QTime(hour, minute)); }
    // The grid's x for the middle of the day's column (columns 100 px wide).
    qreal columnX() const
    {
        return grid::kTimeColumnWidth + m_grid->days().indexOf(m_day) * 100 + 50;
    }
    std::optional<grid::Card> card(const QString &itemId)
    {
        for (const grid::Card &card : m_grid->cards()->records())
            if (card.itemId == itemId)
                return card;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false"));
    }

    void init()
    {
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
        m_page->chooseDayCount(7);
        m_grid = std::make_unique<WeeklyCalendarController>(*m_page->view());
        m_grid->setGridWidth(grid::kTimeColumnWidth + m_grid->dayCount() * 100);
        const QDate today = QDate::currentDate();
        const QList<QDate> days = m_grid->days();
        m_day = *std::find_if(days.begin(), days.end() - 1,
                              [&](QDate day) { return day != today && day.addDays(1) != today; });
        QTRY_VERIFY(m_store->hasLoadedTasks());
    }

    void cleanup()
    {
        // Users go before what they use: the grid points to the page, the page to the window's
        // store, and the window to the service.
        m_grid.reset();
        m_page.reset();
        m_window.reset();
        m_service.reset();
    }

    void aSelectedRangeBecomesATaskThatIsMovedEditedCompletedAndDeleted()
    {
        // A click at 10:00 selects 10:00–10:30 and opens the form there.
        QSignalSpy ranges(m_grid.get(), &WeeklyCalendarController::rangeSelected);
        m_grid->press(columnX(), 10 * 72 + 2);
        m_grid->release(columnX(), 10 * 72 + 2);
        QCOMPARE(ranges.size(), 1);
        NewEventDraft draft(*m_page->view());
        draft.setTitle("Título antigo");
        draft.openAt(ranges.first().at(0).toDateTime(), ranges.first().at(1).toDateTime(), 300,
                     200);
        QCOMPARE(draft.category(), QStringLiteral("Geral"));
        QVERIFY(draft.asTask());
        QCOMPARE(draft.title(), QStringLiteral("Título antigo")); // kept from before
        draft.applyEnd("10:45");
        draft.applyStart("não é hora");
        QCOMPARE(draft.startText(), QStringLiteral("10:00"));
        draft.setTitle("Revisar contrato");
        QVERIFY(draft.create());
        QVERIFY(!draft.isOpen());
        QCOMPARE(draft.title(), QString());
        QTRY_VERIFY(serviceTask("Revisar contrato") && serviceTask("Revisar contrato")->schedule);
        Task task = *serviceTask("Revisar contrato");
        QCOMPARE(task.estimate, std::optional(45));
        QCOMPARE(slotOf(task), std::pair(at(10), at(10, 45)));
        QTRY_VERIFY(card(task.id));

        // The pointer on its completion circle: the grid knows it, and what
        // the tooltip says follows the task's state.
        const grid::Card shown = *card(task.id);
        const QPointF circle(shown.x + shown.width - 4 - shown.circleSize / 2.0,
                             shown.y + 4 + shown.circleSize / 2.0);
        m_grid->hoverAt(circle.x(), circle.y());
        QCOMPARE(m_grid->circleAt(circle.x(), circle.y()), task.id);
        QCOMPARE(m_grid->circleAt(shown.x + 10, circle.y()), QString());
        QCOMPARE(m_grid->hoveredCircle(), task.id);
        QVERIFY(m_grid->hoveredCircleRect().contains(circle));
        QVERIFY(!m_grid->hoveredCircleCompleted());
        m_page->view()->edits()->toggleCompletion(task.id);
        QTRY_VERIFY(m_grid->hoveredCircleCompleted());
        QTRY_COMPARE(serviceTask("Revisar contrato")->status, TaskStatus::Completed);
        m_page->view()->edits()->toggleCompletion(task.id);
        QTRY_VERIFY(!m_grid->hoveredCircleCompleted());
        QTRY_VERIFY(serviceTask("Revisar contrato")->status != TaskStatus::Completed);
        m_grid->hoverAt(-1, -1);
        QCOMPARE(m_grid->hoveredCircle(), QString());

        // Dragged 72 px down: an hour later, saved on release.
        const grid::Card placed = *card(task.id);
        const qreal x = placed.x + 20;
        const qreal y = placed.y + 20;
        QCOMPARE(m_grid->press(x, y), WeeklyCalendarController::Press::Card);
        for (int step = 1; step <= 4; ++step)
            m_grid->drag(x, y + 18 * step);
        QCOMPARE(m_grid->tooltipText(), QStringLiteral("11:00 - 11:45"));
        QCOMPARE(m_grid->release(x, y + 72), QString());
        QTRY_COMPARE(slotOf(*serviceTask("Revisar contrato")), std::pair(at(11), at(11, 45)));

        // The card: a typed start keeps the length; an end before the start is refused.
        EventCardController eventCard(*m_page->view());
        eventCard.setItemId(task.id);
        QVERIFY(eventCard.canEditTimes() && eventCard.isTask());
        QVERIFY(!eventCard.commitEnd("08:00"));
        QVERIFY(eventCard.commitStart("13:30"));
        QTRY_COMPARE(slotOf(*serviceTask("Revisar contrato")), std::pair(at(13, 30), at(14, 15)));
        QVERIFY(eventCard.commitTitle("  Revisar contrato novo "));
        QCOMPARE(eventCard.title(), QStringLiteral("Revisar contrato novo"));
        QTRY_VERIFY(serviceTask("Revisar contrato novo"));

        // Reschedule: the card hears back whatever the outcome.
        QSignalSpy done(&eventCard, &EventCardController::rescheduleDone);
        eventCard.reschedule(m_day.addDays(1));
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(slotOf(*serviceTask("Revisar contrato novo")).first.date(), m_day.addDays(1));

        // Completion, then the task and its slot go.
        eventCard.markAsCompleted();
        QTRY_COMPARE(serviceTask("Revisar contrato novo")->status, TaskStatus::Completed);
        QTRY_VERIFY(!eventCard.canComplete());
        QVERIFY(eventCard.canDelete() && !eventCard.canReschedule());
        eventCard.removeEventAndTask();
        QTRY_VERIFY(!serviceTask("Revisar contrato novo"));
        QTRY_VERIFY(!eventCard.valid());
        QVERIFY(m_window->errorNotices().isEmpty());
    }

    void aStandaloneEventAndATaskDroppedFromTheList()
    {
        NewEventDraft draft(*m_page->view());
        draft.openAt(at(8), at(8, 30), 0, 0);
        draft.setTitle("Dentista");
        draft.setAsTask(false);
        QVERIFY(draft.create());
        QTRY_COMPARE(syncWait(services().schedule.getSchedules()).size(), 1);
        QTRY_COMPARE(m_store->schedulesWithoutTasks().size(), 1);

        NewTask seed;
        seed.title = "Ler";
        seed.estimate = 20;
        const QString taskId = syncWait(services().task.createTasks({seed})).first();
        syncWait(m_store->refetchTasks());
        DraggedTask dragged;
        dragged.id = taskId;
        dragged.title = "Ler";
        dragged.estimateMinutes = 20;
        QVERIFY(m_grid->drop(columnX(), 9 * 72 + 30, dragged));
        QTRY_VERIFY(serviceTask("Ler")->schedule);
        QCOMPARE(slotOf(*serviceTask("Ler")), std::pair(at(9, 15), at(9, 35)));

        // An event's "Excluir" deletes it at once.
        QTRY_VERIFY(!m_store->schedulesWithoutTasks().first().id.startsWith("temp-"));
        EventCardController eventCard(*m_page->view());
        eventCard.setItemId(m_store->schedulesWithoutTasks().first().id);
        QVERIFY(!eventCard.isTask() && eventCard.canDelete() && !eventCard.canComplete());
        QCOMPARE(eventCard.categoryLabel(), QStringLiteral("Geral"));
        eventCard.removeEvent();
        auto standalone = [this] {
            int count = 0;
            for (const Schedule &schedule : syncWait(services().schedule.getSchedules()))
                count += !schedule.taskId.has_value();
            return count;
        };
        QTRY_COMPARE(standalone(), 0);
    }

    void aMoveTheServiceRefusesGoesBack()
    {
        NewTask seed;
        seed.title = "Correr";
        const QString taskId = syncWait(services().task.createTasks({seed})).first();
        NewSchedule slot;
        slot.taskId = taskId;
        slot.start = at(7);
        slot.end = at(8);
        syncWait(services().schedule.createSchedule(slot));
        syncWait(m_store->refetchTasks());
        QTRY_VERIFY(card(taskId));
        // With the service stopped, the save that follows the drag must fail.
        m_service->stop();
        m_window->clearNotices();
        // Expects one critical message of any text; the test fails if none is logged.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*"));

        const grid::Card placed = *card(taskId);
        m_grid->press(placed.x + 10, placed.y + 30);
        m_grid->drag(placed.x + 10, placed.y + 30 + 36);
        // The page shows the new start during the drag, before anything is saved: 36 px is half an
        // hour.
        QCOMPARE(m_page->items()->item(taskId)->start, at(7, 30));
        m_grid->leave(); // the pointer left the grid: saved as it stands
        QTRY_COMPARE(m_window->errorNotices(), QStringList{"Não foi possível mover o evento."});
        QTRY_COMPARE(m_page->items()->item(taskId)->start, at(7));
        QTRY_COMPARE(card(taskId)->y, 7 * 72.0);
    }

    // A task card moved out of the grid turns into a task drag (for the
    // list's "Sem data"); an event's card stays a move.
    // A click that brings the window forward, and the tail of a double-click
    // that closed a panel over the grid, are no gestures: held presses select
    // nothing, and only where (and while) they are held.
    void heldPressesAreNoGestures()
    {
        m_grid->holdPresses(60000, true);
        QVERIFY(m_grid->pressHeld(0, 0));
        QVERIFY(m_grid->pressHeld(900, 700));
        m_grid->holdPresses(60000, false);
        const QPoint cursor = QCursor::pos();
        QVERIFY(m_grid->pressHeld(cursor.x() + 2, cursor.y() - 2));
        QVERIFY(!m_grid->pressHeld(cursor.x() + 60, cursor.y()));
        m_grid->holdPresses(0, true);
        QVERIFY(!m_grid->pressHeld(cursor.x(), cursor.y()));
        QCOMPARE(m_grid->press(columnX(), 10 * 72 + 2), WeeklyCalendarController::Press::Selection);
    }

    void aTaskCardLeavingTheGridIsHandedOff()
    {
        NewTask seed;
        seed.title = "Ler contrato";
        const QString taskId = syncWait(services().task.createTasks({seed})).first();
        NewSchedule slot;
        slot.taskId = taskId;
        slot.start = at(9);
        slot.end = at(10, 30);
        syncWait(services().schedule.createSchedule(slot));
        syncWait(m_store->refetchTasks());
        QTRY_VERIFY(card(taskId));
        const QDateTime updatedAt = serviceTask("Ler contrato")->schedule->updatedAt;

        QCOMPARE(m_grid->handOff().id, QString()); // nothing pressed
        const grid::Card placed = *card(taskId);
        m_grid->press(placed.x + 10, placed.y + 30);
        m_grid->drag(placed.x + 10, placed.y + 30 + 72);
        QCOMPARE(m_page->items()->item(taskId)->start, at(10));
        const DraggedTask dragged = m_grid->handOff();
        QCOMPARE(dragged.id, taskId);
        QVERIFY(!dragged.scheduleId.isEmpty());
        QCOMPARE(dragged.scheduleDurationMs, 90 * 60 * 1000.0);
        QCOMPARE(m_page->items()->item(taskId)->start, at(9));
        QVERIFY(m_grid->tooltipText().isEmpty());
        // The press is over: a release saves nothing.
        QCOMPARE(m_grid->release(placed.x + 10, placed.y + 30 + 72), QString());
        QCOMPARE(serviceTask("Ler contrato")->schedule->updatedAt, updatedAt);
    }

    // Only cards near the view are made: scrolling makes and drops them,
    // the keyboard's card stays wherever it goes, and the pointer's shape
    // comes from every card, made or not.
    void onlyCardsNearTheViewAreMade()
    {
        QStringList ids;
        for (int hour : {1, 12, 22}) {
            NewSchedule slot;
            slot.title = QStringLiteral("Evento %1h").arg(hour);
            slot.start = at(hour);
            slot.end = at(hour, 30);
            ids.append(syncWait(services().schedule.createSchedule(slot)).id);
        }
        syncWait(m_store->refetchSchedulesWithoutTasks());
        QTRY_VERIFY(card(ids.at(0)) && card(ids.at(1)) && card(ids.at(2))); // no view yet: all
        // Gives the made cards as indexes into ids, so "0 2" would mean the 01:00 and 22:00
        // events.
        const auto made = [&] {
            QStringList shown;
            for (const QString &id : ids)
                if (card(id))
                    shown.append(QString::number(ids.indexOf(id)));
            return shown.join(QLatin1Char(' '));
        };
        constexpr qreal hour = 2 * grid::kRowHeight;
        const struct
        {
            qreal top;
            qreal height;
            QString made;
        } views[] = {
            {0, 5 * hour, "0"},         // 00:00–05:00, and a band after it
            {10 * hour, 4 * hour, "1"}, // 10:00–14:00
            {20 * hour, 4 * hour, "2"}, // the evening
            {0, 24 * hour, "0 1 2"},    // the whole day
            {11 * hour, 0, "1"},        // a view with no height yet
        };
        for (const auto &view : views) {
            m_grid->setViewTop(view.top);
            m_grid->setViewHeight(view.height);
            QCOMPARE(made(), view.made);
        }

        // The focused card stays made, also moved by the keyboard far off.
        m_grid->setViewTop(0);
        m_grid->setViewHeight(5 * hour);
        QCOMPARE(made(), QStringLiteral("0"));
        QSignalSpy reveal(m_grid.get(), &WeeklyCalendarController::revealRequested);
        // Focus comes before the move: 16 * 60 minutes takes the 01:00 event to 17:00, far below
        // the five hours in view, and only focus keeps its card.
        m_grid->setFocusedId(ids.at(0));
        m_grid->nudge(ids.at(0), 16 * 60, 0); // to 17:00
        QTRY_COMPARE(made(), QStringLiteral("0"));
        QCOMPARE(card(ids.at(0))->y, 17 * hour);
        QCOMPARE(reveal.size(), 1);
        QCOMPARE(reveal.first().at(0).toReal(), 17 * hour);
        // Without focus nothing holds the card at 17:00, and no other event is near the view, so
        // none remain.
        m_grid->setFocusedId(QString());
        QTRY_COMPARE(made(), QString());

        // Ends stretch, the middle moves, nothing elsewhere.
        const grid::Card noon = m_grid->layout().at(
            std::find_if(m_grid->layout().cbegin(), m_grid->layout().cend(),
                         [&](const grid::Card &c) { return c.itemId == ids.at(1); }) -
            m_grid->layout().cbegin());
        const qreal x = noon.x + 10;
        QCOMPARE(m_grid->cursorAt(x, noon.y + 1), int(Qt::SizeVerCursor));
        QCOMPARE(m_grid->cursorAt(x, noon.y + noon.height / 2), int(Qt::SizeAllCursor));
        QCOMPARE(m_grid->cursorAt(x, noon.y + noon.height - 1), int(Qt::SizeVerCursor));
        QCOMPARE(m_grid->cursorAt(x, noon.y - 30), int(Qt::ArrowCursor));
    }
};

// Supplies main() with an application object. The .moc include is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_MAIN(TestGridActions)
#include "tst_gridactions.moc"
