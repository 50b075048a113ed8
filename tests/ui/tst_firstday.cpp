/*
 * Checks how a new user's first day is put together and handed to the calendar. The first tests
 * feed hand-made tasks to plain functions that turn them into rows, day groups and the day to open
 * on. The later ones run the stateful parts against an embedded service: a building state that
 * watches the store until it settles, and the onboarding answers that are saved and read back.
 * Dates hang on a fixed Tuesday, which keeps the weekday headings stable, while clock times are in
 * the system's time zone.
 */
#include "platform/localsettings.h"
#include "service/embeddedservice.h"
#include "storeedits.h"
#include "syncwait.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/onboarding/buildingrows.h"
#include "ui/onboarding/buildingstate.h"
#include "ui/onboarding/onboardinganswers.h"
#include "ui/planner/calendarpagecontroller.h"
#include "windowharness.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace orvalo;
using namespace orvalo::ui;

namespace {

// Tuesday.
const QDate kToday(2027, 1, 5);

// Writes a local clock time as a timestamp string, which task() parses back. Going through the
// system's zone lets the tests expect "09:30" on any machine.
QString at(const QDate &day, int hour, int minute = 0)
{
    return isoTimestamp(QDateTime(day, QTime(hour, minute), QTimeZone::systemTimeZone()));
}

// Builds an open task without touching the service. Without a start it has no slot, and the
// minutes are then ignored; the creation time matters for ordering such tasks.
Task task(const QString &id, const QString &title, std::optional<QString> start = {},
          int minutes = 30, const QString &created = "2027-01-01T10:00:00.000Z")
{
    Task t;
    t.id = id;
    t.title = title;
    t.group = QStringLiteral("Trabalho");
    t.type = TaskType::Standard;
    t.status = TaskStatus::ToDo;
    t.createdAt = parseTimestamp(created);
    if (start) {
        Schedule slot;
        slot.id = "s-" + id;
        slot.taskId = id;
        slot.startDate = parseTimestamp(*start);
        // The length becomes seconds: 95 minutes are 5700.
        slot.endDate = slot.startDate.addSecs(minutes * 60);
        t.schedule = slot;
    }
    return t;
}

QStringList titles(const QList<building::Row> &rows)
{
    QStringList list;
    for (const building::Row &row : rows)
        list << row.title;
    return list;
}

} // namespace

// The built first day: its rows, their days, where the calendar opens, and
// the final save against the real planning service.
class TestFirstDay : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Starts a service on a database file of its own, numbered by a counter that lives across
    // tests. The caller owns it, and resetting the pointer takes the service away. A failed start
    // aborts the run through qFatal, since QVERIFY2 returns without a value and cannot be used in
    // a function that has to return one.
    std::unique_ptr<service::EmbeddedService> startService()
    {
        static int run = 0;
        auto service = std::make_unique<service::EmbeddedService>();
        service::ServiceOptions options;
        options.databaseUrl =
            "sqlite:" + m_dir.path() + QStringLiteral("/planning%1.sqlite").arg(++run);
        QString error;
        if (!service->start(options, &error))
            qFatal("%s", qPrintable(error));
        return service;
    }

private slots:
    // Scheduled tasks come first, by start, then the unscheduled ones by creation time. "Ler",
    // created on the 1st, thus precedes "Ligar", created on the 2nd, although it is passed in
    // last. The completed task is dropped even though its 08:00 slot is the earliest.
    void rowsAreOpenTasksInDayOrder()
    {
        Task done = task("d", "Feito", at(kToday, 8));
        done.status = TaskStatus::Completed;
        Task quick = task("q", "Ligar", std::nullopt, 30, "2027-01-02T10:00:00.000Z");
        quick.type = TaskType::Quick;
        Task estimated = task("e", "Ler", std::nullopt, 30, "2027-01-01T09:00:00.000Z");
        estimated.estimate = 50;
        const QList<building::Row> rows =
            building::rowsOf({quick, task("b", "Tarde", at(kToday, 14), 95), done,
                              task("a", "Manhã", at(kToday, 9, 30), 45), estimated},
                             {});

        QCOMPARE(titles(rows), (QStringList{"Manhã", "Tarde", "Ler", "Ligar"}));
        QCOMPARE(rows[0].minutes, 45); // the slot's length
        QCOMPARE(rows[1].minutes, 95);
        QCOMPARE(rows[2].minutes, 50); // the estimate
        // Without a slot or an estimate, the type decides; the 30 passed to task() has no effect
        // here, as there is no start.
        QCOMPARE(rows[3].minutes, 5);  // a quick one
        QCOMPARE(building::details(rows[0]), QStringLiteral("09:30 · Trabalho · 45min"));
        // From an hour on, the length splits into hours and minutes: 95 is 1h 35. A row without a
        // slot has no time in front.
        QCOMPARE(building::details(rows[1]), QStringLiteral("14:00 · Trabalho · 1h 35"));
        QCOMPARE(building::details(rows[2]), QStringLiteral("Trabalho · 50min"));
    }

    // Today and tomorrow get a word of their own, later days only their weekday and date, and
    // tasks without a slot close the list. The 7th has no tasks and so no group.
    void groupsByDay()
    {
        const QList<building::Row> rows = building::rowsOf(
            {task("u", "Sem hora"), task("f", "Sexta", at(kToday.addDays(3), 8)),
             task("t2", "Hoje tarde", at(kToday, 15)),
             task("m", "Amanhã", at(kToday.addDays(1), 9)), task("t1", "Hoje cedo", at(kToday, 7))},
            {});
        const QList<building::Group> groups = building::grouped(rows, kToday);
        QStringList headings;
        // Folds each group into "heading:count", so one comparison covers the headings, their
        // order and their sizes.
        for (const building::Group &group : groups)
            headings << group.heading + ":" + QString::number(group.rows.size());
        QCOMPARE(headings, (QStringList{"Hoje · terça-feira, 5 de janeiro:2",
                                        "Amanhã · quarta-feira, 6 de janeiro:1",
                                        "Sexta-feira, 8 de janeiro:1", "sem data definida:1"}));
        QCOMPARE(building::loaderText(0), QStringLiteral("preparando seu dia"));
        QCOMPARE(building::loaderText(1), QStringLiteral("encaixando 1 tarefa no seu dia"));
        QCOMPARE(building::loaderText(4), QStringLiteral("encaixando 4 tarefas no seu dia"));
    }

    // Any task today keeps the calendar on today with one day shown, even one at 22:00 beside an
    // earlier-listed later day. With tasks only on later days, the earliest of them gets the focus
    // and three days are shown. Unscheduled tasks do not count, so with nothing else the focus
    // stays on today.
    void handOverPicksTheDay_data()
    {
        QTest::addColumn<QList<Task>>("tasks");
        QTest::addColumn<QDate>("focus");
        QTest::addColumn<int>("days");
        QTest::newRow("nothing") << QList<Task>{} << kToday << 1;
        QTest::newRow("only unscheduled") << QList<Task>{task("u", "U")} << kToday << 1;
        QTest::newRow("all tomorrow") << QList<Task>{task("a", "A", at(kToday.addDays(1), 9)),
                                                     task("b", "B", at(kToday.addDays(1), 11))}
                                      << kToday.addDays(1) << 3;
        QTest::newRow("today among others")
            << QList<Task>{task("a", "A", at(kToday.addDays(2), 9)), task("b", "B", at(kToday, 22))}
            << kToday << 1;
        QTest::newRow("earliest of later days")
            << QList<Task>{task("a", "A", at(kToday.addDays(4), 9)),
                           task("b", "B", at(kToday.addDays(2), 9)), task("u", "U")}
            << kToday.addDays(2) << 3;
    }

    void handOverPicksTheDay()
    {
        QFETCH(QList<Task>, tasks);
        QFETCH(QDate, focus);
        QFETCH(int, days);
        const building::HandOver handOver = building::handOver(building::rowsOf(tasks, {}), kToday);
        QCOMPARE(handOver.focus, focus);
        QCOMPARE(handOver.days, days);
    }

    // The loader waits for the store to be still, then freezes what it holds.
    void revealFreezesTheSettledStore()
    {
        auto service = startService();
        WindowHarness window(service->baseUrl().toString());
        window.signUpAndIn("ana", "ana@orvalo.test", "segredo1");
        CalendarDataProvider &store = window.store();
        StoreEdits{store}.setTasks(QList<Task>{});

        BuildingState building;
        building.setToday(kToday);
        building.setTimings(60, 40, 5000);
        building.setStore(&store);
        QCOMPARE(building.loaderText(), QStringLiteral("preparando seu dia"));
        // Connected before start(), so that the reveal cannot slip by uncounted.
        QSignalSpy revealed(&building, &BuildingState::revealedChanged);
        building.start();
        // Added after start() but before the event loop runs in wait(), so the reveal has not
        // happened yet and the loader's text still follows the store.
        StoreEdits{store}.addTaskLocal(task("a", "Consulta", at(kToday.addDays(1), 10)));
        QCOMPARE(building.loaderText(), QStringLiteral("encaixando 1 tarefa no seu dia"));
        QVERIFY(revealed.wait());
        QCOMPARE(building.taskCount(), 1);
        QCOMPARE(building.entries()->rowCount(), 2); // the day's heading and the task

        // A task that arrives after the reveal changes neither the count nor the entries, so the
        // list does not shift under the user.
        StoreEdits{store}.addTaskLocal(task("b", "Depois", at(kToday, 10)));
        QCOMPARE(building.taskCount(), 1);
        QCOMPARE(building.entries()->rowCount(), 2);
    }

    // "Entrar no meu dia": the calendar's keys, then the completing save; a
    // failed save keeps the keys and lets the user try again.
    void enteringTheDayCompletesTheOnboarding()
    {
        auto service = startService();
        WindowHarness window(service->baseUrl().toString());
        window.signUpAndIn("ana", "ana@orvalo.test", "segredo1");
        WindowServices *services = window.context().windowServices();
        UserProvider *user = window.context().userProvider();
        QTRY_VERIFY(user->user());

        OnboardingAnswers answers;
        answers.setServices(services);
        answers.setUser(user);
        StoreEdits{window.store()}.setTasks(
            QList<Task>{task("a", "Consulta", at(kToday.addDays(1), 10))});
        BuildingState building;
        building.setToday(kToday);
        building.setTimings(0, 0, 5000);
        building.setServices(services);
        building.setStore(&window.store());
        building.setAnswers(&answers);
        QSignalSpy revealed(&building, &BuildingState::revealedChanged);
        building.start();
        QVERIFY(revealed.wait());

        // finish() delivers an error sentence, and an empty one means success.
        QString error = syncWait(building.finish());
        QCOMPARE(error, QString());
        platform::LocalSettings &settings = services->settings();
        QCOMPARE(settings.value(CalendarPageController::kViewModeKey), QStringLiteral("list"));
        // The only task is tomorrow, so the hand-over picks three days with the focus on tomorrow,
        // as in the "all tomorrow" row above.
        QCOMPARE(settings.value(CalendarPageController::kListDaysKey), QStringLiteral("3"));
        const QDateTime focus =
            parseTimestamp(settings.value(CalendarPageController::kFocusDateKey));
        // The focus is saved as a timestamp of local midnight, so it is brought back to local time
        // before comparing.
        QCOMPARE(focus.toLocalTime(),
                 QDateTime(kToday.addDays(1), QTime(0, 0), QTimeZone::systemTimeZone()));
        QVERIFY(user->user()->onboardingCompletedAt);
        // No pause was entered in this test, yet one routine was saved: the answers start out with
        // a default pause.
        QCOMPARE(syncWait(window.services().routine.list()).size(), 1); // "Almoço"

        // The service goes away: the sentence comes back and nothing is lost.
        settings.removeItem(CalendarPageController::kViewModeKey);
        service.reset();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(".*"));
        error = syncWait(building.finish());
        QVERIFY(!error.isEmpty());
        // The state must leave "finishing" after a failure too, or the user could not try again.
        QVERIFY(!building.finishing());
        QCOMPARE(settings.value(CalendarPageController::kViewModeKey), QStringLiteral("list"));
    }

    // A user who left half-way finds what the service holds, not the defaults.
    void resumingShowsWhatWasSaved()
    {
        auto service = startService();
        WindowHarness window(service->baseUrl().toString());
        window.signUpAndIn("ana", "ana@orvalo.test", "segredo1");
        WindowServices *services = window.context().windowServices();
        UserProvider *user = window.context().userProvider();
        QTRY_VERIFY(user->user());

        // Three sets of answers take turns over the same user and services: one before anything is
        // saved, one that saves, and one that must find the saved values. What the last shows can
        // therefore not come from its own edits.
        OnboardingAnswers fresh;
        fresh.setServices(services);
        fresh.setUser(user);
        fresh.resume();
        syncWait(fresh.loadSavedPauses());
        // The account's name is its e-mail's: no first name was given yet.
        QCOMPARE(fresh.property("firstName").toString(), QString());
        // Nothing is saved yet, so the default pause is shown.
        QCOMPARE(fresh.pauses()->pauses().size(), 1);

        OnboardingAnswers first;
        first.setServices(services);
        first.setUser(user);
        first.setProperty("firstName", "Ana");
        first.saveName();
        first.setPhone("31988887777");
        first.savePhone();
        first.setProperty("dayStart", "08:30");
        // The default pause sits at index 0, so the added one is at index 1.
        first.pauses()->add();
        first.pauses()->setName(1, "Academia");
        QCOMPARE(syncWait(first.save(false)), QString());
        // The name and the phone are saved by calls of their own that return at once, so their
        // arrival in the profile is awaited.
        QTRY_COMPARE(user->user()->phone, std::optional<QString>("31988887777"));
        QTRY_COMPARE(user->user()->name, QStringLiteral("Ana"));

        OnboardingAnswers again;
        again.setServices(services);
        again.setUser(user);
        again.resume();
        syncWait(again.loadSavedPauses());
        QCOMPARE(again.property("firstName").toString(), QStringLiteral("Ana"));
        QCOMPARE(again.phone(), QStringLiteral("31988887777"));
        QCOMPARE(again.property("dayStart").toString(), QStringLiteral("08:30"));
        QStringList names;
        for (const PauseListModel::Pause &pause : again.pauses()->pauses())
            names << pause.name;
        // Sorted, because the order in which the pauses come back is not part of the check.
        names.sort();
        QCOMPARE(names, (QStringList{"Academia", "Almoço"}));

        // Skipped pauses stay skipped.
        first.savePauses(true);
        QTRY_VERIFY(!first.saving());
        OnboardingAnswers skipped;
        skipped.setServices(services);
        skipped.setUser(user);
        skipped.resume();
        syncWait(skipped.loadSavedPauses());
        // Having skipped is different from never having answered: the list stays empty here, while
        // the fresh answers above showed the default pause.
        QCOMPARE(skipped.pauses()->pauses().size(), 0);
    }
};

QTEST_MAIN(TestFirstDay)
#include "tst_firstday.moc"
