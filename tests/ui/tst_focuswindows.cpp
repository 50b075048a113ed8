/*
 * Runs the main window, the task window and the embedded service together and checks what one does
 * through what the others see. Tests seed tasks on the service, let the main window's store fetch
 * them and start one from its list; the timer picks up the record from the settings, and its
 * changes travel back through the settings and the event bus. A fake notification server on the
 * session bus collects the notices. init() builds a new service, database and windows for each
 * test, and cleanup() takes them down. Much arrives by events, so results are polled and absences
 * checked after a short wait.
 */
#include "fakenotificationserver.h"
#include "platform/localsettings.h"
#include "service/embeddedservice.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/planner/calendarpagecontroller.h"
#include "ui/planner/tasklist/tasklistcontroller.h"
#include "ui/timer/currentitemwatcher.h"
#include "ui/timer/tasktimer.h"
#include "windowharness.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace orvalo;
using namespace orvalo::ui;

// The two windows of the app, each with its own user interface, meeting
// only where they meet in the product: the shell's task window, the local
// settings store, the event bus and the planning service (real, embedded).
class TestFocusWindows : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<service::EmbeddedService> m_service;
    std::unique_ptr<WindowHarness> m_main;
    std::unique_ptr<WindowContext> m_task;
    std::unique_ptr<CalendarPageController> m_page;
    std::unique_ptr<TaskListController> m_list;
    std::unique_ptr<TaskTimer> m_timer;
    // Registered on the bus once for the whole run, so it is a plain member that outlives the
    // windows of each test; init() empties its list.
    FakeNotificationServer m_desktop;
    // The events as the main window receives them, payloads included.
    QList<QPair<QString, QJsonObject>> m_received;
    std::vector<EventService::Unsubscribe> m_stops;

    platform::LocalSettings &settings() { return m_main->context().windowServices()->settings(); }
    // Reads the settings afresh on each call, so a test sees what was written and not what a timer
    // holds. Tests that dereference the result count on a record being there.
    std::optional<ActiveTaskRecord> stored() { return ActiveTaskRecord::read(settings()); }
    ServiceTables &services() { return m_main->services(); }

    // Goes straight to the service, past the main window: its store has to be refetched with
    // reload() before the task can be started from the list.
    QString seedTask(const QString &title, int estimate = 30)
    {
        NewTask task;
        task.title = title;
        task.group = "Trabalho";
        task.estimate = estimate;
        return syncWait(services().task.createTasks({task})).first();
    }
    void seedSlot(const QString &taskId, const QString &title, const QDateTime &start, int minutes)
    {
        syncWait(services().schedule.createSchedule(
            NewSchedule{taskId, title, "Trabalho", start, start.addSecs(minutes * 60)}));
    }
    std::optional<Task> serviceTask(const QString &id)
    {
        for (const Task &task : syncWait(services().task.getTasksWithSchedules()))
            if (task.id == id)
                return task;
        return std::nullopt;
    }
    void reload()
    {
        syncWait(m_main->store().refetchTasks());
        QTRY_VERIFY(m_page->items()->count() >= 0);
    }
    // Comparing the whole list of bodies catches a repeated notice as well as a missing one.
    QStringList shown(const QString &summary) const
    {
        QStringList bodies;
        for (const auto &note : m_desktop.shown)
            if (note.summary == summary)
                bodies << note.body;
        return bodies;
    }
    int received(const QString &name) const
    {
        return int(std::count_if(m_received.begin(), m_received.end(),
                                 [&name](const auto &event) { return event.first == name; }));
    }
    // Starts the task from the main window's task list, as its play button does.
    void startFromList(const QString &taskId)
    {
        m_list->edits()->startTask(taskId);
        QTRY_VERIFY(m_main->taskWindow().isVisible());
        // The window may be visible before the timer has read the record; until then record() is
        // empty, hence the guard.
        QTRY_COMPARE(m_timer->record() ? m_timer->record()->id : QString(), taskId);
    }

private slots:
    void initTestCase()
    {
        QLoggingCategory::setFilterRules(
            QStringLiteral("orvalo.api.warning=false\norvalo.service.*.info=false\n"
                           "orvalo.notifications.info=false"));
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "run under dbus-run-session");
        // The object goes up before the name, so a client that finds the name also finds the
        // object behind it.
        QVERIFY(QDBusConnection::sessionBus().registerObject(
            "/org/freedesktop/Notifications", &m_desktop, QDBusConnection::ExportAllSlots));
        // Fails if another notification server owns the name, which is why the run needs a session
        // bus of its own.
        QVERIFY(QDBusConnection::sessionBus().registerService("org.freedesktop.Notifications"));
    }

    void init()
    {
        // Gives each test its own file, focus1.sqlite, focus2.sqlite and so on, so the same
        // account can be signed up again in an empty database.
        static int run = 0;
        m_service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl =
            "sqlite:" + m_dir.path() + QStringLiteral("/focus%1.sqlite").arg(++run);
        QString error;
        QVERIFY2(m_service->start(options, &error), qPrintable(error));
        const QString base = m_service->baseUrl().toString();
        m_main = std::make_unique<WindowHarness>(base);
        m_main->signUpAndIn("Ana Souza", "ana@orvalo.test", "segredo1");
        // A record or a seconds setting left by an earlier test would change what the new timer
        // shows.
        settings().removeItem(kActiveTaskKey);
        settings().removeItem(kSecondsDisplayKey);
        m_desktop.shown.clear();

        m_page = std::make_unique<CalendarPageController>(*m_main->context().windowServices());
        // The list works on the page's items, so the page is made first and goes last of the two.
        m_list = std::make_unique<TaskListController>(*m_main->context().windowServices(),
                                                      *m_page->items());
        QTRY_VERIFY(m_main->store().hasLoadedTasks());

        EventService &events = m_main->context().windowServices()->events();
        m_received.clear();
        for (const QString &name : {kTaskCompleted, kTaskStatusChanged, kActiveTaskChanged})
            m_stops.push_back(
                events
                    .subscribe(name,
                               EventService::callback([this, name](const QJsonObject &payload) {
                                   // The name is captured by value because the callback outlives
                                   // the loop.
                                   m_received.append({name, payload});
                               }),
                               name)
                    .unsubscribe);

        // The task window's own interface, signed in through the same shell.
        m_task =
            std::make_unique<WindowContext>(WindowContext::Window{"/task-window", base, {}, {}});
        QTRY_VERIFY(m_task->authProvider()->isAuthenticated());
        m_timer = std::make_unique<TaskTimer>();
        // The timer gets the task window's services, not the main window's, so what it tells the
        // main window has to cross between the two contexts.
        m_timer->setServices(m_task->windowServices());
        m_timer->setAudio(m_task->audioService());
        m_timer->setNotifications(m_task->notificationService());
        QQuickWindow *window = &m_main->taskWindow();
        // The window belongs to the main window's shell while the timer stands alone here, so its
        // visibility has to be passed on by a connection.
        connect(window, &QWindow::visibleChanged, m_timer.get(), &TaskTimer::setWindowShown);
    }

    void cleanup()
    {
        // The callbacks write to this object, so they go first. Then each user goes before what it
        // uses: the timer before its window context, the list before the page, the windows before
        // the service.
        for (const auto &stop : m_stops)
            stop();
        m_stops.clear();
        m_timer.reset();
        m_task.reset();
        m_list.reset();
        m_page.reset();
        m_main.reset();
        m_service.reset();
    }

    void aTaskFromTheListToItsCompletion()
    {
        const QString id = seedTask("Escrever relatório", 30);
        reload();
        startFromList(id);

        // The record both windows read.
        const ActiveTaskRecord record = *stored();
        QCOMPARE(record.title, QStringLiteral("Escrever relatório"));
        QCOMPARE(record.totalDuration, 30);
        QCOMPARE(record.timeRemaining, 30);
        QCOMPARE(record.eventType, QStringLiteral("Trabalho"));
        QVERIFY(!record.paused);
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Running);
        QCOMPARE(m_timer->timeText(), QStringLiteral("30 min"));
        QCOMPARE(m_timer->title(), QStringLiteral("Escrever relatório"));
        // A shown timer looks again within a second, plus the 15 ms that the hidden case in
        // theEndIsAnnouncedOncePerCountdown has too.
        QVERIFY(m_timer->nextTickMs() && *m_timer->nextTickMs() <= 1015);
        QCOMPARE(received(kActiveTaskChanged), 1);

        // Pausing in the task window is written for the main window, and
        // told to it.
        m_timer->togglePause();
        QVERIFY(stored()->paused);
        QVERIFY(stored()->remainingMs > 29 * 60000);
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Paused);
        QVERIFY(!m_timer->nextTickMs()); // nothing to count
        QTRY_COMPARE(received(kActiveTaskChanged), 2);
        m_timer->togglePause();
        QVERIFY(!stored()->paused);
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Running);

        // Completing: at once on the service and in the record, the events
        // 600 ms later, then (nothing else today) the window closes.
        QElapsedTimer clock;
        clock.start();
        // The flag, the record and the phase are checked before anything is waited for: the call
        // has to change them before it first yields.
        auto completing = m_timer->completeTask();
        QVERIFY(m_timer->completing());
        QCOMPARE(stored()->status, TaskStatus::Completed);
        QCOMPARE(stored()->progress, 100);
        QVERIFY(stored()->completedAt);
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Completed);
        QTRY_COMPARE(serviceTask(id)->status, TaskStatus::Completed);
        QTRY_COMPARE(received(kTaskStatusChanged), 1);
        // The clock started before the call, so this measures the whole delay from the press to
        // the event.
        QVERIFY(clock.elapsed() >= TaskTimer::kHandOffMs);
        syncWait(std::move(completing));
        QCOMPARE(received(kTaskCompleted), 1);
        // The start, the pause and the resume make the three.
        QCOMPARE(received(kActiveTaskChanged), 3); // not for the completion
        // The change event carries nothing, as its news is in the stored record. The two
        // completion events name the task and its status, and the key of their timestamp differs.
        for (const auto &[name, payload] : m_received) {
            if (name == kActiveTaskChanged) {
                QVERIFY(payload.isEmpty());
                continue;
            }
            QCOMPARE(payload.value("taskId").toString(), id);
            QCOMPARE(payload.value("taskTitle").toString(), QStringLiteral("Escrever relatório"));
            QCOMPARE(payload.value("status").toString(), QStringLiteral("Completed"));
            const QString at = name == kTaskCompleted ? "completedAt" : "changedAt";
            QVERIFY(isTimestamp(payload.value(at).toString()));
        }
        QTRY_VERIFY(!m_main->taskWindow().isVisible());
        QVERIFY(!m_timer->completing());
        // The main window's lists follow the task window.
        QTRY_COMPARE(m_main->store().task(id)->status, TaskStatus::Completed);
        // The completion was announced by the window that made it.
        QCOMPARE(shown("Tarefa concluída"), QStringList{"Mais uma fora da lista."});
    }

    void theNextTaskOfTheDay()
    {
        // The task window's clock reads 09:00 today; the next task is at 10:00.
        const QDateTime nine(QDate::currentDate(), QTime(9, 0));
        m_timer->setClock([nine] { return nine; });
        const QString first = seedTask("Responder e-mails", 15);
        const QString next = seedTask("Revisar contrato", 45);
        seedSlot(next, "Revisar contrato", nine.addSecs(3600), 45);
        reload();
        startFromList(first);

        syncWait(m_timer->completeTask());
        QVERIFY(m_timer->nextTaskShown());
        QCOMPARE(m_timer->nextTaskTitle(), QStringLiteral("Revisar contrato"));
        QCOMPARE(m_timer->nextTaskStarts(), QStringLiteral("começa em 60 min"));
        // An offer keeps the window open, where the test above, with nothing left for the day, saw
        // it close.
        QVERIFY(m_main->taskWindow().isVisible());

        // Two quick presses start it once; the main window is not told.
        const int told = received(kActiveTaskChanged);
        auto once = m_timer->startNextTask();
        // Already set while the first start is under way, which is when the second press comes.
        QVERIFY(m_timer->startingNext());
        auto twice = m_timer->startNextTask();
        syncWait(std::move(once));
        syncWait(std::move(twice));
        QVERIFY(!m_timer->nextTaskShown());
        const ActiveTaskRecord record = *stored();
        QCOMPARE(record.id, next);
        QCOMPARE(record.eventType, QStringLiteral("work"));
        QCOMPARE(record.totalDuration, 45); // before its slot: its length from now
        // The end is 09:45, not the slot's 10:45.
        QCOMPARE(record.endTime, nine.addSecs(45 * 60));
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Running);
        QCOMPARE(received(kActiveTaskChanged), told);

        // Completing twice in a row sends one status change.
        m_desktop.shown.clear();
        auto a = m_timer->completeTask();
        // The second call comes while the first is still under way; the single notice counted
        // below shows that the completion was not carried out again.
        auto b = m_timer->completeTask();
        syncWait(std::move(a));
        syncWait(std::move(b));
        QTRY_COMPARE(serviceTask(next)->status, TaskStatus::Completed);
        QCOMPARE(shown("Tarefa concluída").size(), 1);
        QTRY_VERIFY(!m_main->taskWindow().isVisible());
    }

    void completingWithTheServiceGone()
    {
        const QString id = seedTask("Pagar contas", 20);
        reload();
        startFromList(id);
        // Stopped after the start, so the record and the loaded list exist and only the completion
        // meets a dead service.
        m_service->stop();
        // Each call excuses one message, and one that does not arrive fails the test: the status
        // update, the search for a next task and the main window's refetch each have to report
        // their failure.
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error updating task status:"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("^Error finding next task:"));
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(".*")); // the list's refetch
        syncWait(m_timer->completeTask());
        // Kept as completed here; the window still hands the completion
        // over and closes.
        QCOMPARE(stored()->status, TaskStatus::Completed);
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Completed);
        QCOMPARE(received(kTaskCompleted), 1);
        QTRY_VERIFY(!m_main->taskWindow().isVisible());
        // Nothing is lost: the main window still holds the task.
        QVERIFY(m_main->store().task(id));
    }

    void theEndIsAnnouncedOncePerCountdown()
    {
        QDateTime now(QDate::currentDate(), QTime(14, 0));
        m_timer->setClock([&now] { return now; });
        // Written by hand, not started from the list: 25 minutes that began at 13:35:10 and end at
        // 14:00:10. The real task window stays closed, so the test itself tells the timer whether
        // it is shown.
        ActiveTaskRecord record;
        record.id = "t-end";
        record.title = "Meditar";
        record.totalDuration = 25;
        record.startTime = now.addSecs(-25 * 60 + 10);
        record.endTime = now.addSecs(10);
        record.write(settings());
        m_main->context().windowServices()->events().emitActiveTaskChanged();
        m_timer->setWindowShown(true);
        QTRY_COMPARE(m_timer->timeText(), QStringLiteral("00:10"));

        // Hidden, it wakes only for the end.
        m_timer->setWindowShown(false);
        // 10 s to the end and 15 ms more, so that the wake falls after the end and not just before
        // it.
        QCOMPARE(m_timer->nextTickMs(), std::optional(10000 + 15));
        now = now.addSecs(11);
        m_timer->tick();
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::TimeUp);
        QCOMPARE(m_timer->caption(), QStringLiteral("tempo esgotado"));
        QVERIFY(!m_timer->nextTickMs());
        QTRY_COMPARE(shown("Tempo esgotado"), QStringList{"Meditar"});
        m_timer->setWindowShown(true);
        // Neither showing the window nor another tick may announce this end again; a repeat would
        // turn up in the list of two below.
        m_timer->tick();

        // A window opened on an expired record stays quiet.
        {
            TaskTimer reopened;
            reopened.setClock([&now] { return now; });
            reopened.setNotifications(m_task->notificationService());
            // The services come last. The phase is right at once after this call, so the record is
            // read here, and by then the clock must be the test's.
            reopened.setServices(m_task->windowServices());
            QCOMPARE(reopened.phase(), TaskTimer::Phase::TimeUp);
        }

        // More time: the ring is full again and its end is news again.
        m_timer->extend(15);
        QCOMPARE(stored()->totalDuration, 15);
        QCOMPARE(m_timer->ring(), 1.0);
        // The jump from empty to full is eased; the small steps of a tick are not, as the next
        // test checks.
        QVERIFY(m_timer->ringEases());
        QCOMPARE(m_timer->timeText(), QStringLiteral("15 min"));
        now = now.addSecs(15 * 60 + 1);
        m_timer->tick();
        QTRY_COMPARE(shown("Tempo esgotado"), QStringList({"Meditar", "Meditar"}));
        // Gives a late third notice time to arrive before the final count.
        QTest::qWait(200);
        QCOMPARE(shown("Tempo esgotado").size(), 2);
    }

    void aTickChangesOnlyWhatIsSeen()
    {
        QDateTime now(QDate::currentDate(), QTime(14, 0));
        m_timer->setClock([&now] { return now; });
        m_timer->setWindowShown(true);
        ActiveTaskRecord record;
        record.id = "t-quiet";
        record.title = "Estudar";
        record.totalDuration = 25;
        record.startTime = now.addSecs(-5 * 60);
        record.endTime = now.addSecs(20 * 60);
        record.write(settings());
        m_timer->tick();
        QCOMPARE(m_timer->timeText(), QStringLiteral("20 min"));

        QSignalSpy text(m_timer.get(), &TaskTimer::timeTextChanged);
        QSignalSpy ring(m_timer.get(), &TaskTimer::ringChanged);
        QSignalSpy phase(m_timer.get(), &TaskTimer::phaseChanged);
        for (int second = 1; second <= 10; ++second) {
            now = now.addSecs(1);
            m_timer->tick();
        }
        // From 20:00 to 19:50 left, rounding up keeps the text at 20 min.
        QCOMPARE(text.size(), 0);
        QCOMPARE(phase.size(), 0);
        // The arc moves by whole pixels: about one every three seconds here.
        QVERIFY2(ring.size() >= 2 && ring.size() <= 4, qPrintable(QString::number(ring.size())));
        QVERIFY(!m_timer->ringEases());

        // The other window's choice of seconds shows at once.
        settings().setItem(kSecondsDisplayKey, "always");
        // No tick and no event is sent by hand: the change in the settings is enough. 20 minutes
        // less the ten seconds is 19:50.
        QTRY_COMPARE(m_timer->timeText(), QStringLiteral("19:50"));
        QCOMPARE(text.size(), 1);

        // Restart while paused: paused at the full length.
        m_timer->togglePause();
        m_timer->restart();
        QCOMPARE(m_timer->phase(), TaskTimer::Phase::Paused);
        // With seconds on, 25 minutes reads 25:00; the 19:50 frozen by the pause is gone.
        QCOMPARE(m_timer->timeText(), QStringLiteral("25:00"));
        QVERIFY(!m_timer->nextTickMs());

        // A damaged record leaves the screen as it was.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Error parsing task data:"));
        settings().setItem(kActiveTaskKey, "{\"title\":");
        // The event makes the timer read the cut-off JSON. The wait after it is a fixed one, since
        // nothing on the screen will change that could be polled for.
        m_main->context().windowServices()->events().emitActiveTaskChanged();
        QTest::qWait(50);
        QCOMPARE(m_timer->timeText(), QStringLiteral("25:00"));
        QCOMPARE(m_timer->title(), QStringLiteral("Estudar"));
    }

    void theBusHearsTheCountdownInSteps()
    {
        QDateTime now(QDate::currentDate(), QTime(14, 0));
        m_timer->setClock([&now] { return now; });
        m_timer->setWindowShown(true);
        settings().setItem(kSecondsDisplayKey, "always");
        ActiveTaskRecord record;
        record.id = "t-spoken";
        record.title = "Ler";
        record.totalDuration = 5;
        record.startTime = now;
        record.endTime = now.addSecs(5 * 60);
        record.write(settings());
        m_main->context().windowServices()->events().emitActiveTaskChanged();
        QTRY_COMPARE(m_timer->timeText(), QStringLiteral("05:00"));
        QCOMPARE(m_timer->spokenTime(), QStringLiteral("05:00"));

        QSignalSpy spoken(m_timer.get(), &TaskTimer::spokenTimeChanged);
        QStringList heard;
        // 25 ticks from 05:00 pass 04:50 and 04:40 and stop at 04:35, between two steps: the
        // screen follows each second, the spoken text only the tens.
        for (int second = 1; second <= 25; ++second) {
            now = now.addSecs(1);
            m_timer->tick();
            // More signals than entries means that this tick changed the spoken text, so the new
            // one is noted.
            if (!spoken.isEmpty() && heard.size() < spoken.size())
                heard.append(m_timer->spokenTime());
        }
        QCOMPARE(heard, QStringList({"04:50", "04:40"}));
        QCOMPARE(m_timer->timeText(), QStringLiteral("04:35"));

        // A pause is said at once, and so is what follows it.
        m_timer->togglePause();
        QCOMPARE(m_timer->spokenTime(), QStringLiteral("04:35"));
        m_timer->extend(15);
        QCOMPARE(m_timer->spokenTime(), m_timer->timeText());
    }

    void theMainWindowKeepsTheTaskWindowOnTheItemInProgress()
    {
        QDateTime now = QDateTime::currentDateTime();
        // Cut to the minute, because the slots are set from this value and the notice below is
        // compared as hours and minutes.
        now.setTime(QTime(now.time().hour(), now.time().minute()));
        const QString meeting = seedTask("Reunião de equipe", 60);
        // From 20 minutes ago to 40 minutes ahead. The review starts five minutes after that, and
        // the article gets no slot, which leaves two calendar items.
        seedSlot(meeting, "Reunião de equipe", now.addSecs(-20 * 60), 60);
        const QString review = seedTask("Revisão", 30);
        seedSlot(review, "Revisão", now.addSecs(45 * 60), 30);
        const QString byHand = seedTask("Ler artigo", 15);
        reload();
        QTRY_VERIFY(m_page->items()->count() == 2);
        startFromList(byHand);

        // Made with the task window open and the meeting already under way. Both matter: the open
        // window lets the record be written, and the earlier beginning keeps the meeting from
        // being announced.
        CurrentItemWatcher watcher(*m_page->items(), *m_main->context().windowServices(),
                                   [&now] { return now; });
        QVERIFY(watcher.started());

        // The meeting under way takes the open window over, at once.
        QTRY_COMPARE(stored()->id, meeting);
        QCOMPARE(stored()->timeRemaining, 40);
        QCOMPARE(stored()->totalDuration, 60);
        QCOMPARE(stored()->progress, 33);
        QTRY_COMPARE(m_timer->title(), QStringLiteral("Reunião de equipe"));
        // ...but it was already under way when the page opened: no notice.
        QTest::qWait(100);
        QVERIFY(shown("Reunião de equipe").isEmpty());

        // A pause made in the task window survives the next look.
        m_timer->togglePause();
        const qint64 frozen = stored()->remainingMs;
        now = now.addSecs(10);
        // The same item is still current, so the pause in the record wins over the time passing in
        // the slot.
        syncWait(watcher.evaluate());
        QVERIFY(stored()->paused);
        QCOMPARE(stored()->remainingMs, frozen);

        // The next item beginning is news.
        now = now.addSecs(45 * 60);
        syncWait(watcher.evaluate());
        // The clock is now 45 min 10 s past its first value, ten seconds into the review; taking
        // them off gives the start that the notice names.
        QTRY_COMPARE(shown("Revisão"),
                     QStringList{"Agora às " + now.addSecs(-10).toString("HH:mm")});
        QCOMPARE(stored()->id, review);
        QVERIFY(!stored()->paused);

        // Completing it in the main window leaves the record alone.
        const ActiveTaskRecord before = *stored();
        QVERIFY(syncWait(m_list->edits()->setCompleted(review, true)));
        QCOMPARE(stored()->toJson(), before.toJson());

        // With the task window closed nothing is written.
        syncWait(m_main->context().windowServices()->taskWindow().closeTaskWindow());
        settings().removeItem(kActiveTaskKey);
        // Back to about 15 minutes after the first value, inside the meeting's slot, so there is a
        // current item and only the closed window keeps the record from being written.
        now = now.addSecs(-30 * 60);
        syncWait(watcher.evaluate());
        QVERIFY(!stored());
        // The meeting is current again, but it began before the page
        // opened: still no notice for it.
        QTest::qWait(100);
        QVERIFY(shown("Reunião de equipe").isEmpty());
    }

    void signingOutClosesTheTaskWindow()
    {
        const QString id = seedTask("Planejar semana", 30);
        reload();
        startFromList(id);
        // It is counting before the sign-out, so its silence afterwards is the sign-out's doing.
        QVERIFY(m_timer->nextTickMs());
        syncWait(m_main->auth().logout());
        QVERIFY(!stored());
        QTRY_VERIFY(!m_main->taskWindow().isVisible());
        // Nothing is counted down, nor announced, for the one who left.
        QTRY_COMPARE(m_timer->phase(), TaskTimer::Phase::Empty);
        QVERIFY(!m_timer->nextTickMs());
        QCOMPARE(m_timer->timeText(), QStringLiteral("--:--"));
    }

    void theWindowFollowsThePanel()
    {
        // The height rounds up, 301.2 to 302, so the panel is not cut off; the width stays at 260
        // throughout.
        m_timer->reportPanelHeight(301.2);
        QTRY_COMPARE(m_main->taskWindow().size(), QSize(260, 302));
        m_timer->reportPanelHeight(303); // under 2 px: not worth a resize
        QTest::qWait(100);
        QCOMPARE(m_main->taskWindow().size(), QSize(260, 302));
        m_timer->reportPanelHeight(160);
        QTRY_COMPARE(m_main->taskWindow().size(), QSize(260, 160));
    }
};

QTEST_MAIN(TestFocusWindows)
#include "tst_focuswindows.moc"
