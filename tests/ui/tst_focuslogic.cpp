/*
 * Checks the countdown's rules without a window, a service or any waiting: how milliseconds become
 * text, how a JSON record becomes time left, how pausing, resuming, restarting, extending and
 * completing change a record, and which task or calendar item comes up. Functions that depend on
 * the time take the moment as an argument, so a test moves the clock by passing kNow plus an
 * offset. Small builders make records, tasks and items around kNow, and a slot ending in _data
 * supplies the rows for the slot of the same name.
 */
#include "ui/api/planningrecords.h"
#include "ui/api/servicesupport.h"
#include "ui/timer/countdown.h"
#include "ui/timer/currentitem.h"

#include <QJsonDocument>
#include <QTest>

using namespace orvalo::ui;

// QTest carries data columns in QVariant, so addColumn and QFETCH need the enum registered as a
// metatype. The macro must stand outside any namespace, hence the full name.
Q_DECLARE_METATYPE(orvalo::ui::SecondsDisplay)

namespace {

const QDateTime kNow(QDate(2026, 3, 2), QTime(10, 20), Qt::UTC);

// The 64-bit type carries into products such as 25 * kMinute, which a qint64 data column needs:
// QTest checks a row value's type against its column and converts nothing.
constexpr qint64 kMinute = 60000;

// Makes a running record that ends leftMs after kNow and began a full length before that end.
// running(25, 20 * kMinute) begins at 10:15 and ends at 10:40.
ActiveTaskRecord running(int totalMinutes, qint64 leftMs)
{
    ActiveTaskRecord record;
    record.id = "t1";
    record.title = "Escrever";
    record.totalDuration = totalMinutes;
    record.timeRemaining = int(leftMs / kMinute);
    record.startTime = kNow.addMSecs(leftMs - totalMinutes * kMinute);
    record.endTime = kNow.addMSecs(leftMs);
    // The full length, not leftMs: while a record runs, its time left comes from endTime, so code
    // that read this field instead would show 25 minutes where 20 are left.
    record.remainingMs = totalMinutes * kMinute;
    return record;
}

Task scheduledTask(const QString &id, const QDateTime &start, int minutes,
                   const QString &status = "ToDo")
{
    Task task;
    task.id = id;
    task.title = "Tarefa " + id;
    task.status = statusNamed(status).value();
    Schedule slot;
    slot.id = "s-" + id;
    slot.taskId = id;
    slot.startDate = start;
    slot.endDate = start.addSecs(minutes * 60);
    task.schedule = slot;
    return task;
}

CalendarItem item(const QString &id, const QDateTime &start, int minutes,
                  const QString &status = "ToDo")
{
    CalendarItem it;
    it.id = id;
    it.title = "Item " + id;
    it.start = start;
    it.end = start.addSecs(minutes * 60);
    it.status = statusNamed(status).value_or(TaskStatus::ToDo); // "": never given one
    it.type = "Trabalho";
    return it;
}

} // namespace

// The task window's arithmetic and texts, and the main window's choice of
// the item in progress: pure functions of a record, a list and the clock.
class TestFocusLogic : public QObject
{
    Q_OBJECT

private slots:
    // The rows pin the rounding. Last5 cuts to whole seconds before it compares with five minutes:
    // 300999 ms is 300 s and reads 05:00, while 301000 ms is 301 s and reads as minutes. Minutes
    // round up, so 61 s is 2 min and 59 s is 1 min; seconds round down, so 999 ms is 00:00.
    void timeTextInEachMode_data()
    {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<SecondsDisplay>("mode");
        QTest::addColumn<QString>("text");
        using M = SecondsDisplay;
        QTest::newRow("25 min, last5") << 25 * kMinute << M::Last5 << "25 min";
        QTest::newRow("just over 5 min reads whole minutes") << 301000LL << M::Last5 << "6 min";
        QTest::newRow("5 min, last5 shows seconds") << 300999LL << M::Last5 << "05:00";
        QTest::newRow("paused at 2 min, last5") << 2 * kMinute << M::Last5 << "02:00";
        QTest::newRow("paused at 2 min, never") << 2 * kMinute << M::Never << "2 min";
        QTest::newRow("last minute, never") << 59000LL << M::Never << "1 min";
        QTest::newRow("61 s, never rounds up") << 61000LL << M::Never << "2 min";
        QTest::newRow("the end, never") << 0LL << M::Never << "0 min";
        QTest::newRow("the end, last5") << 999LL << M::Last5 << "00:00";
        QTest::newRow("90 min, always") << 90 * kMinute << M::Always << "1:30:00";
        QTest::newRow("90 min, last5") << 90 * kMinute << M::Last5 << "1h 30m";
        QTest::newRow("whole hours, never") << 120 * kMinute << M::Never << "2h";
        QTest::newRow("under an hour, always") << 3599000LL << M::Always << "59:59";
        QTest::newRow("negative reads as nothing") << -5000LL << M::Always << "00:00";
    }
    void timeTextInEachMode()
    {
        QFETCH(qint64, ms);
        QFETCH(SecondsDisplay, mode);
        QFETCH(QString, text);
        QCOMPARE(timeText(ms, mode), text);
    }

    void secondsSettingFallsBackToLast5()
    {
        QCOMPARE(secondsDisplayFrom(QString("never")), SecondsDisplay::Never);
        QCOMPARE(secondsDisplayFrom(QString("always")), SecondsDisplay::Always);
        QCOMPARE(secondsDisplayFrom(QString("last5")), SecondsDisplay::Last5);
        // The match is exact, case included: the capitalised name is unknown and lands on the same
        // default as a missing setting.
        QCOMPARE(secondsDisplayFrom(QString("Always")), SecondsDisplay::Last5);
        QCOMPARE(secondsDisplayFrom(std::nullopt), SecondsDisplay::Last5);
    }

    // END in a row stands for 10:45 UTC, filled in by the test, which gives 25 minutes at kNow.
    // The rows go from the normal case to input that has to be clamped or passed over.
    void remainingComesFromTheRecordAndTheClock_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("left");
        QTest::newRow("running") << R"({"id":"a","total_duration":25,"end_time":"END"})" << kNow
                                 << 25 * kMinute;
        QTest::newRow("running, a second later")
            << R"({"id":"a","total_duration":25,"end_time":"END"})" << kNow.addSecs(1)
            << 25 * kMinute - 1000;
        QTest::newRow("paused does not move")
            << R"({"id":"a","total_duration":25,"end_time":"END","paused":true,"remaining_ms":120000})"
            << kNow.addSecs(3600) << 2 * kMinute;
        QTest::newRow("past the end")
            << R"({"id":"a","total_duration":25,"end_time":"END"})" << kNow.addSecs(3600) << 0LL;
        QTest::newRow("clock set back: never more than the full length")
            << R"({"id":"a","total_duration":25,"end_time":"END"})" << kNow.addDays(-1)
            << 25 * kMinute;
        // 24 minutes later it is 10:44, one minute before the end. The time left is worked out
        // from the clock and not counted down, so time slept through comes off at once.
        QTest::newRow("clock jumped ahead (sleep)")
            << R"({"id":"a","total_duration":25,"end_time":"END"})" << kNow.addSecs(24 * 60)
            << kMinute;
        QTest::newRow("no end: the minutes written")
            << R"({"id":"a","total_duration":25,"time_remaining":12})" << kNow << 12 * kMinute;
        QTest::newRow("end years ahead, no length: a day at most")
            << R"({"id":"a","end_time":"2031-01-01T00:00:00.000Z"})" << kNow << 1440 * kMinute;
        QTest::newRow("negative frozen time")
            << R"({"id":"a","total_duration":25,"paused":true,"remaining_ms":-500})" << kNow << 0LL;
        // 1e300 fits no integer type, so the value has to be limited while it is still a
        // floating-point number. With no length given, the limit is the same 1440 minutes as for
        // an end years ahead.
        QTest::newRow("huge frozen time")
            << R"({"id":"a","paused":true,"remaining_ms":1e300})" << kNow << 1440 * kMinute;
        // Only a JSON boolean pauses a record, so remaining_ms 5 is passed over and the end time
        // counts.
        QTest::newRow("paused given as text is running")
            << R"({"id":"a","total_duration":25,"end_time":"END","paused":"true","remaining_ms":5})"
            << kNow << 25 * kMinute;
        QTest::newRow("end time not a time: the minutes written")
            << R"({"id":"a","total_duration":25,"end_time":"soon","time_remaining":3})" << kNow
            << 3 * kMinute;
        // The text "25" is not read as a number, which leaves no length to cap with; the 25
        // minutes come from the end time alone.
        QTest::newRow("minutes as text count as none")
            << R"({"id":"a","total_duration":"25","end_time":"END"})" << kNow << 25 * kMinute;
    }
    void remainingComesFromTheRecordAndTheClock()
    {
        QFETCH(QString, json);
        QFETCH(QDateTime, now);
        QFETCH(qint64, left);
        // The replacement is case-sensitive, so the key end_time stays as it is.
        const auto document =
            QJsonDocument::fromJson(json.replace("END", "2026-03-02T10:45:00.000Z").toUtf8());
        const auto record = ActiveTaskRecord::fromJson(document.object());
        QVERIFY(record);
        QCOMPARE(remainingMs(*record, now), left);
        // What is written back reads the same.
        const auto again = ActiveTaskRecord::fromJson(record->toJson());
        QVERIFY(again);
        QCOMPARE(remainingMs(*again, now), left);
    }

    void notARecordIsNone_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("no id") << R"({"title":"x","total_duration":25})";
        QTest::newRow("id not text") << R"({"id":5})";
        QTest::newRow("empty id") << R"({"id":""})";
    }
    void notARecordIsNone()
    {
        QFETCH(QString, json);
        QVERIFY(!ActiveTaskRecord::fromJson(QJsonDocument::fromJson(json.toUtf8()).object()));
    }

    void damagedFieldsAreDroppedOrClamped()
    {
        const auto record = ActiveTaskRecord::fromJson(
            QJsonDocument::fromJson(R"({"id":"a","title":7,"progress":250,"status":"Done",
                "category_id":3,"total_duration":-4,"completed_at":"ontem"})")
                .object());
        QVERIFY(record);
        QCOMPARE(record->title, QString());
        QCOMPARE(record->progress, 100);
        QCOMPARE(record->status, TaskStatus::ToDo);
        QCOMPARE(record->categoryId, std::nullopt);
        QCOMPARE(record->totalDuration, 0);
        QVERIFY(!record->completedAt);
        // Dividing by a length of 0 has no useful result; the ring is empty instead.
        QCOMPARE(ringFraction(kMinute, record->totalDuration), 0.0);
        QVERIFY(!record->toJson().contains("end_time"));
    }

    // Each control returns a changed copy and leaves its argument alone, so start and paused serve
    // again as starting points further down.
    void controlsChangeTheRecord()
    {
        // 25 minutes, 20 left at 10:20.
        const ActiveTaskRecord start = running(25, 20 * kMinute);
        const ActiveTaskRecord paused = pausedAt(start, kNow.addSecs(5 * 60));
        QVERIFY(paused.paused);
        QCOMPARE(paused.remainingMs, 15 * kMinute);
        QCOMPARE(remainingMs(paused, kNow.addSecs(3600)), 15 * kMinute);
        // Pausing twice keeps the first frozen time.
        QCOMPARE(pausedAt(paused, kNow.addSecs(3600)).remainingMs, 15 * kMinute);

        const ActiveTaskRecord resumed = resumedAt(paused, kNow.addSecs(30 * 60));
        QVERIFY(!resumed.paused);
        // Resuming at 10:50 puts the end the 15 frozen minutes later, at 11:05; the time spent
        // paused costs nothing.
        QCOMPARE(resumed.endTime, kNow.addSecs(45 * 60));
        QCOMPARE(remainingMs(resumed, kNow.addSecs(31 * 60)), 14 * kMinute);
        // Resuming a running timer changes nothing.
        QCOMPARE(resumedAt(start, kNow.addSecs(60)).endTime, start.endTime);

        // A paused timer restarts paused, at the full length.
        const ActiveTaskRecord restarted = restartedAt(paused, kNow.addSecs(40 * 60));
        QVERIFY(restarted.paused);
        QCOMPARE(remainingMs(restarted, kNow.addSecs(50 * 60)), 25 * kMinute);
        // Restarted at 11:00, the end is 11:25, written even though the record is paused.
        QCOMPARE(restarted.endTime, kNow.addSecs(65 * 60));

        // More time after the end: the ring is full again, of the new length.
        const ActiveTaskRecord extended = extendedAt(paused, 15, kNow.addSecs(3600));
        QVERIFY(!extended.paused);
        // The new length is the 15 minutes added, not 25 + 15; otherwise the ring would begin at
        // 15/40 instead of full.
        QCOMPARE(extended.totalDuration, 15);
        QCOMPARE(extended.startTime, kNow.addSecs(3600));
        QCOMPARE(remainingMs(extended, kNow.addSecs(3600)), 15 * kMinute);
        QCOMPARE(ringFraction(remainingMs(extended, kNow.addSecs(3600)), 15), 1.0);
        QCOMPARE(ringFraction(remainingMs(extended, kNow.addSecs(3600 + 450)), 15), 0.5);

        const ActiveTaskRecord done = completedAt(start, kNow);
        QCOMPARE(done.status, TaskStatus::Completed);
        QCOMPARE(done.progress, 100);
        QCOMPARE(done.completedAt, std::optional(kNow));
        QCOMPARE(ActiveTaskRecord::fromJson(done.toJson())->completedAt, std::optional(kNow));
    }

    void nextTaskOfTheDay_data()
    {
        QTest::addColumn<QList<Task>>("tasks");
        QTest::addColumn<QString>("next");
        QTest::addColumn<int>("minutes");
        const Task later = scheduledTask("later", kNow.addSecs(2 * 3600), 30);
        // 30 s away is expected as 1 minute: the wait rounds up, so 0 is kept for a task that has
        // begun.
        const Task soon = scheduledTask("soon", kNow.addSecs(30), 30);
        const Task underWay = scheduledTask("underway", kNow.addSecs(-600), 30);
        const Task over = scheduledTask("over", kNow.addSecs(-3600), 30);
        Task flagged = scheduledTask("flagged", kNow.addSecs(60), 30);
        flagged.completed = true;
        // The day ends at local midnight, so the date is taken after conversion to local time; the
        // UTC date can differ.
        const QDateTime midnight(kNow.toLocalTime().date().addDays(1), QTime(0, 0));
        const Task tomorrow = scheduledTask("tomorrow", midnight, 30);
        Task unscheduled;
        unscheduled.id = "free";
        unscheduled.status = TaskStatus::ToDo;
        QTest::newRow("the earliest start wins") << QList{later, soon} << "soon" << 1;
        QTest::newRow("one under way starts now") << QList{later, underWay} << "underway" << 0;
        QTest::newRow("ended, done, flagged, tomorrow or unscheduled: none")
            << QList{over, scheduledTask("done", kNow.addSecs(60), 30, "Completed"), flagged,
                     tomorrow, unscheduled}
            << "" << 0;
        // The id t1 is what nextTaskOfTheDay passes as the task just completed. It would win with
        // its start at 10:21, so leaving it out is what brings up the other one, 120 minutes away.
        QTest::newRow("never the task just completed")
            << QList{scheduledTask("t1", kNow.addSecs(60), 30), later} << "later" << 120;
    }
    void nextTaskOfTheDay()
    {
        QFETCH(QList<Task>, tasks);
        QFETCH(QString, next);
        QFETCH(int, minutes);
        const auto chosen = chooseNextTask(tasks, "t1", kNow);
        QCOMPARE(chosen ? chosen->id : QString(), next);
        if (chosen)
            QCOMPARE(chosen->minutesUntilStart, minutes);
    }

    void nextTaskTexts()
    {
        QCOMPARE(startsText(0), QStringLiteral("começa agora"));
        QCOMPARE(startsText(12), QStringLiteral("começa em 12 min"));
    }

    void startingTheNextTask()
    {
        const Task task = scheduledTask("n", kNow.addSecs(-20 * 60), 60);
        // The task has its own times, 11:20 to 12:20, apart from the slot's 10:00 to 11:00, so the
        // results show which of the two was used.
        const NextTask next{"n", "Revisar", kNow.addSecs(3600), kNow.addSecs(7200), 60};
        // Inside its slot (10:00–11:00 at 10:20): what is left of it.
        ActiveTaskRecord record = recordForNextTask(next, task.schedule, kNow);
        QCOMPARE(record.timeRemaining, 40);
        QCOMPARE(record.totalDuration, 60);
        QCOMPARE(record.endTime, kNow.addSecs(40 * 60));
        QCOMPARE(record.eventType, QStringLiteral("work"));
        QCOMPARE(record.remainingMs, 60 * kMinute);
        QCOMPARE(record.status, TaskStatus::ToDo);
        // Outside it: its length from now.
        record = recordForNextTask(next, task.schedule, kNow.addSecs(-3600));
        QCOMPARE(record.timeRemaining, 60);
        QCOMPARE(record.endTime, kNow);
        // Without a slot on the service: the task's own start and end.
        record = recordForNextTask(next, std::nullopt, kNow);
        QCOMPARE(record.totalDuration, 60);
        // Counted from 10:20, the hour ends at 11:20; the task's own end, 12:20, serves only to
        // give the length.
        QCOMPARE(record.endTime, kNow.addSecs(3600));
    }

    void itemInProgress_data()
    {
        QTest::addColumn<QList<CalendarItem>>("items");
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("progress");
        const QDateTime ten = kNow.addSecs(-20 * 60);
        QTest::newRow("10:00–11:00 at 10:20") << QList{item("a", ten, 60)} << "a" << 40 << 33;
        // Item b runs 10:10 to 10:40 and a began before it, so the list's order decides and not
        // the start. 10 of 30 minutes gone is 33 percent, as 20 of 60 is in the row above.
        QTest::newRow("first in the list's order")
            << QList{item("b", ten.addSecs(600), 30), item("a", ten, 60)} << "b" << 20 << 33;
        QTest::newRow("completed items and items elsewhere are skipped")
            << QList{item("done", ten, 60, "Completed"), item("later", kNow.addSecs(60), 30),
                     item("absent", ten, 60, "")}
            << "absent" << 40 << 33;
        // The end belongs to the slot: at 10:20 an item ending at 10:20 is still current, with
        // nothing left.
        QTest::newRow("ends exactly now") << QList{item("a", ten, 20)} << "a" << 0 << 100;
        QTest::newRow("nothing under way")
            << QList{item("x", kNow.addSecs(60), 30)} << "" << 0 << 0;
    }
    void itemInProgress()
    {
        QFETCH(QList<CalendarItem>, items);
        QFETCH(QString, current);
        QFETCH(int, remaining);
        QFETCH(int, progress);
        const auto found = findCurrentItem(items, kNow);
        QCOMPARE(found ? found->item.id : QString(), current);
        if (found) {
            QCOMPARE(found->remainingMinutes, remaining);
            QCOMPARE(found->progress, progress);
        }
    }

    void theItemInProgressTakesTheRecordOver()
    {
        CalendarItem meeting = item("m", kNow.toLocalTime().addSecs(-20 * 60), 60);
        meeting.start.setTime(QTime(meeting.start.time().hour(), meeting.start.time().minute()));
        meeting.categoryColor = "lilac";
        const CurrentItem current = *findCurrentItem({meeting}, meeting.start.addSecs(20 * 60));
        QCOMPARE(startNoticeBody(meeting),
                 "Agora às " + meeting.start.toLocalTime().toString("HH:mm"));

        // Another task was running: replaced by the item, from its slot.
        ActiveTaskRecord other = running(25, 10 * kMinute);
        ActiveTaskRecord synced = syncedRecord(other, current);
        QCOMPARE(synced.id, QStringLiteral("m"));
        QCOMPARE(synced.timeRemaining, 40);
        QCOMPARE(synced.totalDuration, 60);
        QCOMPARE(synced.endTime, meeting.end);
        QCOMPARE(synced.startTime, meeting.start);
        QCOMPARE(synced.remainingMs, 60 * kMinute);
        QCOMPARE(synced.progress, 33);
        QCOMPARE(synced.eventType, QStringLiteral("Trabalho"));
        QCOMPARE(synced.categoryColor, std::optional<QString>("lilac"));
        QVERIFY(!synced.paused);
        // Having no earlier record gives the same JSON as having another task's, so nothing of the
        // replaced task leaks into the new record.
        QCOMPARE(syncedRecord(std::nullopt, current).toJson(), synced.toJson());

        // The same item keeps what the task window did to it.
        ActiveTaskRecord mine = pausedAt(synced, meeting.start.addSecs(25 * 60));
        mine.totalDuration = 75;
        meeting.title = "Reunião (nova sala)";
        // 10 and 90 do not follow from the slot. With the same id, title and progress come from
        // the item, while the pause, the frozen time and the length stay the record's.
        const ActiveTaskRecord kept = syncedRecord(mine, CurrentItem{meeting, 10, 90});
        QVERIFY(kept.paused);
        QCOMPARE(kept.remainingMs, mine.remainingMs);
        QCOMPARE(kept.totalDuration, 75);
        QCOMPARE(kept.title, QStringLiteral("Reunião (nova sala)"));
        QCOMPARE(kept.progress, 90);
    }
};

QTEST_GUILESS_MAIN(TestFocusLogic)
#include "tst_focuslogic.moc"
