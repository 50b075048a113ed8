/*
 * Checks the planner's calculations without a service or a window: free slots, category colours,
 * panel rows, calendar items, page titles and the record of a started task. Small builders make
 * the input around one fixed day, and the current time is passed in where a result depends on it,
 * so the outcome does not change with the date of the run. For the task panel, written() flattens
 * the rows into one line of text, which lets a single comparison cover order, grouping and counts.
 */
#include "ui/planner/categories/categorychoices.h"
#include "ui/planner/categories/palette.h"
#include "ui/planner/items/calendarview.h"
#include "ui/planner/pageformat.h"
#include "ui/planner/tasklist/freeslot.h"
#include "ui/planner/tasklist/taskformat.h"
#include "ui/planner/tasklist/tasklistcontroller.h"
#include "ui/planner/tasklist/taskpanelrows.h"
#include "ui/store/calendaritem.h"
#include "ui/timer/activetask.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace orvalo::ui;

namespace {

// Other expected dates rest on this one: its week starts on Sunday the 13th, and its Monday is the
// 14th.
const QDate kToday(2026, 12, 16); // a Wednesday
QDateTime at(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

Schedule slot(const QString &id, const QString &taskId, const QDateTime &start,
              const QDateTime &end)
{
    Schedule schedule;
    schedule.id = id;
    schedule.taskId = taskId;
    schedule.startDate = start;
    schedule.endDate = end;
    return schedule;
}

// type has to be a name that typeNamed() recognises, because the result is unpacked without a
// check.
Task task(const QString &id, const QString &title, const QString &group = QStringLiteral("Casa"),
          const QString &type = QStringLiteral("standard"), std::optional<int> estimate = 30)
{
    Task t;
    t.id = id;
    t.title = title;
    t.group = group;
    t.type = typeNamed(type).value();
    t.estimate = estimate;
    t.status = TaskStatus::ToDo;
    return t;
}

Category category(const QString &id, const QString &name, std::optional<QString> color = {})
{
    Category c;
    c.id = id;
    c.name = name;
    c.color = color;
    return c;
}

// The rows as "kind:text" words: §section(count), #group(done/total),
// task titles, + for a quick-add row and _ for the footer.
QString written(const QList<PanelRow> &rows)
{
    QStringList out;
    for (const PanelRow &row : rows) {
        switch (row.kind) {
        case PanelRow::Kind::SectionHeader:
            out << QStringLiteral("§%1(%2)")
                       .arg(row.section == PanelRow::Section::Backlog ? "sem-data" : "atrasadas")
                       .arg(row.count);
            break;
        case PanelRow::Kind::GroupHeader:
            out << QStringLiteral("#%1(%2/%3)").arg(row.group).arg(row.done).arg(row.total);
            break;
        case PanelRow::Kind::Task:
            // A tilde before the title marks a completed task, so the text comparison also covers
            // a row's state.
            out << (row.completed() ? QStringLiteral("~") + row.title : row.title);
            break;
        case PanelRow::Kind::QuickAdd:
            out << QStringLiteral("+");
            break;
        case PanelRow::Kind::Footer:
            out << QStringLiteral("_");
            break;
        }
    }
    return out.join(u' ');
}

} // namespace

class TestPlannerLogic : public QObject
{
    Q_OBJECT

private slots:
    void freeSlots_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("window"); // "start-end", either may be unreadable
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const QDate tomorrow = kToday.addDays(1);
        const QDateTime morning = at(kToday, 7, 0);
        // Tomorrow is busy from 09:00 to 10:00 and from 10:30 to 11:00. Thirty minutes fill the
        // gap exactly, since a slot may touch its neighbours; 45 do not fit and go to 11:00.
        QTest::newRow("between two busy items") << tomorrow << 30 << morning << "09:00-17:00"
                                                << at(tomorrow, 10) << at(tomorrow, 10, 30);
        QTest::newRow("too long for the gap") << tomorrow << 45 << morning << "09:00-17:00"
                                              << at(tomorrow, 11) << at(tomorrow, 11, 45);
        // 14:07 rounds up to 14:15, and the slot ends at 14:45, just as item d begins.
        QTest::newRow("today from now, on the next quarter")
            << kToday << 30 << at(kToday, 14, 7) << "09:00-17:00" << at(kToday, 14, 15)
            << at(kToday, 14, 45);
        // Rounding 13:50 up gives minute 60, which has to become 14:00. Item c ends at that moment
        // and does not block it.
        QTest::newRow("a full hour carries over")
            << kToday << 15 << at(kToday, 13, 50) << "09:00-17:00" << at(kToday, 14)
            << at(kToday, 14, 15);
        // The fallback to the next day does not look at busy items: 09:00 is returned although
        // item a takes 09:00 to 10:00.
        QTest::newRow("today's window is over: tomorrow, unchecked")
            << kToday << 30 << at(kToday, 18) << "09:00-17:00" << at(tomorrow, 9)
            << at(tomorrow, 9, 30);
        // Sixty minutes cannot fit a window of thirty, so the day after is taken from the window's
        // start, and the result runs to 17:30, past its end.
        QTest::newRow("must end inside the window")
            << tomorrow << 60 << morning << "16:30-17:00" << at(kToday.addDays(2), 16, 30)
            << at(kToday.addDays(2), 17, 30);
        QTest::newRow("unreadable window: 08:00 to 22:00")
            << tomorrow << 30 << morning << "8h-fim" << at(tomorrow, 8) << at(tomorrow, 8, 30);
    }

    void freeSlots()
    {
        QFETCH(QDate, day);
        QFETCH(int, minutes);
        QFETCH(QDateTime, now);
        QFETCH(QString, window);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const QDate tomorrow = kToday.addDays(1);
        const QList<BusyItem> busy{
            {"a", at(tomorrow, 9), at(tomorrow, 10)},
            {"b", at(tomorrow, 10, 30), at(tomorrow, 11)},
            {"zero", at(tomorrow, 11, 0), at(tomorrow, 11, 0)}, // ignored: no length
            {"c", at(kToday, 13), at(kToday, 14)},
            {"d", at(kToday, 14, 45), at(kToday, 15)},
        };
        // Each window text in the table holds one dash, which gives the two ends indexed below.
        const QStringList ends = window.split(u'-');
        const auto slot =
            findFreeSlot(day, minutes, busy, DayWindow::fromTexts(ends[0], ends[1]), now);
        QCOMPARE(slot.first, start);
        QCOMPARE(slot.second, end);
    }

    void aFullDayAndTheIgnoredItem()
    {
        const QDate day = kToday.addDays(1);
        const QList<BusyItem> busy{{"all", at(day, 8), at(day, 22)}};
        // The default window is 08:00 to 22:00. The single item fills it, so the search passes on
        // to 08:00 the next day.
        const DayWindow window;
        QCOMPARE(findFreeSlot(day, 15, busy, window, at(kToday, 9)).first, at(day.addDays(1), 8));
        // The moved item does not block itself.
        QCOMPARE(findFreeSlot(day, 15, busy, window, at(kToday, 9), "all").first, at(day, 8));
    }

    void colourRule_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a palette name is taken") << "x"
                                                 << "Casa"
                                                 << "teal"
                                                 << "teal";
        // The expected red comes from the id "a", not from the stored "#ff0000", which is no
        // palette name and is ignored.
        QTest::newRow("anything else derives from the id") << "a"
                                                           << "Casa"
                                                           << "#ff0000"
                                                           << "red";
        QTest::newRow("no colour derives from the id") << "ab"
                                                       << "Casa"
                                                       << ""
                                                       << "indigo";
        // Without an id the name takes its place, and "a" gives the same red as the id "a" does.
        QTest::newRow("a pending name derives from its name") << ""
                                                              << "a"
                                                              << ""
                                                              << "red";
    }

    void colourRule()
    {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, stored);
        QFETCH(QString, expected);
        QCOMPARE(CategoryPalette().colorOf(id, name, stored).name, expected);
        // The size takes part in the derived colour. With eleven entries, 97 % 11 would be 9, and
        // categories without a stored palette name could change colour.
        QCOMPARE(palette::entries().size(), size_t(10));
        QCOMPARE(palette::nameFor("a"), QStringLiteral("red")); // 97 % 10 = 7
    }

    void sectionsGroupAndSort()
    {
        PanelInputs in;
        // Noon decides the sections: the report's slot ended at 10:00, so it is overdue, while the
        // meeting at 15:00 is listed in neither section. Of the completed tasks, the one concluded
        // today stays. Four open tasks make the backlog's 4, and "Casa" holds three tasks with one
        // done, hence 1/3.
        in.now = at(kToday, 12);
        in.categories = {category("c-t", "Trabalho"), category("c-c", "Casa")};
        Task late = task("late", "Relatório", "Trabalho");
        late.categoryId = "c-t";
        late.schedule = slot("s1", "late", at(kToday, 9), at(kToday, 10));
        Task laterToday = task("soon", "Reunião", "Trabalho");
        laterToday.schedule = slot("s2", "soon", at(kToday, 15), at(kToday, 16));
        Task doneToday = task("done", "Lavar louça");
        doneToday.status = TaskStatus::Completed;
        doneToday.conclusionDate = at(kToday, 8);
        Task doneYesterday = task("old", "Pagar conta");
        doneYesterday.status = TaskStatus::Completed;
        doneYesterday.conclusionDate = at(kToday.addDays(-1), 20);
        in.tasks = {task("n1", "Ler", "Zeta"),
                    task("q1", "Regar", "Casa", "quick", 5),
                    task("s1", "Arrumar", "Casa"),
                    doneToday,
                    doneYesterday,
                    task("o1", "Sem grupo", ""),
                    late,
                    laterToday};
        // Groups follow the categories' order, then the rest by name; quick
        // rows lead their group; a completed row counts only in its group.
        QCOMPARE(written(buildPanelRows(in)),
                 "§sem-data(4) #Casa(1/3) Regar Arrumar ~Lavar louça #Outros(0/1) Sem grupo "
                 "#Zeta(0/1) Ler _ §atrasadas(1) #Trabalho(0/1) Relatório");

        // Collapsing drops the groups, their tasks and the footer but keeps the heading with its
        // count. The quick-add row asked for here appears once the section is open again.
        in.backlogCollapsed = true;
        in.quickAddGroup = "Casa";
        QCOMPARE(written(buildPanelRows(in)),
                 "§sem-data(4) §atrasadas(1) #Trabalho(0/1) Relatório");
        in.backlogCollapsed = false;
        QVERIFY(written(buildPanelRows(in)).contains("~Lavar louça + #Outros"));

        // A completion shown before the service confirms it moves the row.
        in.statusOverrides.insert("late", TaskStatus::Completed);
        in.titleOverrides.insert("n1", "Ler o livro");
        const QString rows = written(buildPanelRows(in));
        QVERIFY(!rows.contains("atrasadas"));
        QVERIFY(rows.contains("Ler o livro"));
        // After midnight the completed row is gone.
        in.now = at(kToday.addDays(1), 0, 1);
        QVERIFY(!written(buildPanelRows(in)).contains("Lavar louça"));
    }

    void rowsShowTheirDuration()
    {
        PanelInputs in;
        in.now = at(kToday, 12);
        Task scheduled = task("a", "Estudar");
        // The slot, 09:00 to 10:30, gives the 90 minutes shown and wins over the builder's default
        // estimate of 30.
        scheduled.schedule =
            slot("s", "a", at(kToday.addDays(-2), 9), at(kToday.addDays(-2), 10, 30));
        Task overdueToday = task("b", "Ligar");
        overdueToday.schedule = slot("t", "b", at(kToday, 8, 5), at(kToday, 8, 50));
        in.tasks = {task("q", "Regar", "Casa", "quick", 5),
                    task("e", "Sem estimativa", "Casa", "standard", std::nullopt), scheduled,
                    overdueToday};
        QHash<QString, PanelRow> byId;
        for (const PanelRow &row : buildPanelRows(in))
            byId.insert(row.taskId, row);
        QCOMPARE(byId["q"].durationText, QStringLiteral("5 min"));
        QCOMPARE(byId["e"].durationText, QStringLiteral("0min"));
        QCOMPARE(byId["a"].durationText, QStringLiteral("90min"));
        // An overdue slot from an earlier day shows its date, one from today its start time.
        QCOMPARE(byId["a"].whenText, QStringLiteral("14/12/2026"));
        QCOMPARE(byId["b"].whenText, QStringLiteral("08:05"));
        // A separate format from the row's own text: 90 gives "1h 30m" here and "90min" in the
        // row.
        QCOMPARE(taskformat::durationLabel(5), QStringLiteral("5 min"));
        QCOMPARE(taskformat::durationLabel(60), QStringLiteral("1h"));
        QCOMPARE(taskformat::durationLabel(90), QStringLiteral("1h 30m"));
        QCOMPARE(taskformat::durationLabel(180), QStringLiteral("3h"));
    }

    void theRowModelChangesRowByRow()
    {
        RecordListModel<PanelRow, PanelRowTraits> model;
        // Attached before the first assign(), so that the tester watches each change. In QtTest
        // mode a broken model rule becomes a test failure.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        PanelInputs in;
        in.now = at(kToday, 12);
        in.tasks = {task("a", "Ler"), task("b", "Correr")};
        model.assign(buildPanelRows(in));
        // The spies start after the first fill, so its signals are not counted. One changed title
        // must then give one dataChanged and no reset, since a reset makes a view drop its current
        // item and selection.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        in.tasks[1].title = "Correr 5 km";
        model.assign(buildPanelRows(in));
        QCOMPARE(resets.size(), 0);
        QCOMPARE(changes.size(), 1);
    }

    void itemsMergeInOrder()
    {
        Task scheduled = task("t1", "Ler", "Casa");
        scheduled.categoryId = "c1";
        scheduled.category = CategoryRef{"c1", "Casa", QStringLiteral("pink")};
        scheduled.status = TaskStatus::InProgress;
        scheduled.schedule = slot("s1", "t1", at(kToday, 9), at(kToday, 10));
        Schedule event = slot("e1", QString(), at(kToday, 11), at(kToday, 12));
        // slot() stores even an empty string as the task id. An event without a task has no id at
        // all, so the field is reset.
        event.taskId.reset();
        Schedule typed = event;
        typed.id = "e2";
        typed.title = "Dentista";
        typed.type = "Saúde";
        typed.categoryId = "c9";
        typed.category = CategoryRef{"c9", "Saúde", QStringLiteral("red")};
        GoogleEventItem google;
        google.id = "google-1";
        google.title = "Voo";
        // Slotted tasks come first, then events, then Google items. The loose task has no slot and
        // drops out, so five inputs give four items.
        const QList<CalendarItem> items =
            mergeCalendarItems({task("loose", "Sem slot"), scheduled}, {event, typed}, {google},
                               {category("c1", "Casa", "teal")});
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].id, QStringLiteral("t1"));
        QCOMPARE(items[0].status, TaskStatus::ToDo);
        QCOMPARE(items[0].categoryColor.value_or(""), QStringLiteral("teal")); // the store's wins
        QVERIFY(items[0].isTask());
        // The event has neither title nor type, so both texts are defaults.
        QCOMPARE(items[1].title, QStringLiteral("Evento"));
        QCOMPARE(items[1].type, QStringLiteral("Geral"));
        // "c9" is not among the categories passed in, so the colour carried by the schedule itself
        // is used.
        QCOMPARE(items[2].categoryColor.value_or(""), QStringLiteral("red")); // embedded
        QVERIFY(!items[2].isTask());
        QVERIFY(items[3].isGoogleEvent);
        QCOMPARE(items[3].type, QStringLiteral("Google Calendar"));
        QVERIFY(!items[3].categoryColor);
    }

    void pageDaysAndTitles_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QDate>("focus");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shortTitle");
        // A week begins on its Sunday, while the 3-day and 5-day pages put the focus in the
        // middle: they start one and two days before it.
        QTest::newRow("one day") << 1 << kToday << kToday << "quarta-feira, 16 de dezembro"
                                 << "qua., 16 de dez.";
        QTest::newRow("a week from its Sunday")
            << 7 << kToday << QDate(2026, 12, 13) << "13 – 19 de dezembro"
            << "13 – 19 dez.";
        QTest::newRow("three days around")
            << 3 << kToday << QDate(2026, 12, 15) << "15 – 17 de dezembro"
            << "15 – 17 dez.";
        // A month shared by both ends is written once; a range that crosses into another month
        // names both.
        QTest::newRow("across two months")
            << 5 << QDate(2026, 12, 31) << QDate(2026, 12, 29) << "29 de dez. – 2 de jan."
            << "29 dez. – 2 jan.";
    }

    void pageDaysAndTitles()
    {
        QFETCH(int, days);
        QFETCH(QDate, focus);
        QFETCH(QDate, first);
        QFETCH(QString, title);
        QFETCH(QString, shortTitle);
        QCOMPARE(CalendarView::firstShownDay(focus, days), first);
        QList<QDate> shown;
        for (int i = 0; i < days; ++i)
            shown << first.addDays(i);
        QCOMPARE(pageformat::title(shown), title);
        QCOMPARE(pageformat::shortTitle(shown), shortTitle);
    }

    void nextMondayAndCountLabels()
    {
        // The result is strictly later than the date given: a Monday leads to the one seven days
        // on, a Sunday to the very next day.
        QCOMPARE(taskformat::nextMonday(QDate(2026, 12, 14)), QDate(2026, 12, 21)); // a Monday
        QCOMPARE(taskformat::nextMonday(QDate(2026, 12, 13)), QDate(2026, 12, 14)); // Sunday
        QCOMPARE(taskformat::nextMonday(kToday), QDate(2026, 12, 21));
        QCOMPARE(pageformat::countLabel(1), QStringLiteral("1 dia"));
        QCOMPARE(pageformat::countLabel(5), QStringLiteral("5 dias"));
    }

    void pickerChoicesAddOnlyUnknownPendingNames()
    {
        // Names are compared trimmed and without regard to case. "casa" is already a category, "
        // saúde " repeats "Saúde" and the empty name is skipped, so one pending row joins the two
        // categories, in the spelling that came first.
        const QList<CategoryChoice> rows = CategoryChoices::choices(
            {category("c1", "Casa"), category("c2", "Trabalho")}, {"casa", "Saúde", " saúde ", ""});
        QCOMPARE(rows.size(), 3);
        QVERIFY(rows[2].pending());
        QCOMPARE(rows[2].name, QStringLiteral("Saúde"));
    }

    void startingATask_data()
    {
        QTest::addColumn<bool>("scheduled");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<std::optional<int>>("estimate");
        QTest::addColumn<int>("remaining");
        QTest::addColumn<int>("total");
        // At 10:20 a slot from 10:00 to 11:00 has 40 of its 60 minutes left; the estimate of 30
        // plays no part.
        QTest::newRow("inside its slot")
            << true << at(kToday, 10, 20) << std::optional(30) << 40 << 60;
        // At 14:00 the same slot is over, so the full estimate of 45 becomes both the time left
        // and the total.
        QTest::newRow("an overdue slot counts its estimate")
            << true << at(kToday, 14) << std::optional(45) << 45 << 45;
        QTest::newRow("no estimate: 15 minutes")
            << false << at(kToday, 9) << std::optional<int>() << 15 << 15;
    }

    void startingATask()
    {
        QFETCH(bool, scheduled);
        QFETCH(QDateTime, now);
        QFETCH(std::optional<int>, estimate);
        QFETCH(int, remaining);
        QFETCH(int, total);
        Task t = task("t1", "Relatório", "Trabalho", "standard", estimate);
        StartableItem item{"t1", "Relatório",  std::nullopt, std::nullopt,
                           "",   std::nullopt, std::nullopt};
        // The slot goes on the task and on the item alike, because recordForStart() is given both.
        if (scheduled) {
            t.schedule = slot("s1", "t1", at(kToday, 10), at(kToday, 11));
            item.start = at(kToday, 10);
            item.end = at(kToday, 11);
        }
        const ActiveTaskRecord record = recordForStart(item, t, now);
        QCOMPARE(record.timeRemaining, remaining);
        QCOMPARE(record.totalDuration, total);
        QCOMPARE(record.eventType, QStringLiteral("Geral"));
        // The time left is held in minutes and in milliseconds, and the two must agree: 40 minutes
        // are 2,400,000 ms.
        QCOMPARE(record.remainingMs, qint64(remaining) * 60000);
        QVERIFY(!record.paused);
        // What is written reads back the same.
        const auto back = ActiveTaskRecord::fromJson(record.toJson());
        // fromJson() can come back empty, so this check has to precede the reads through back.
        QVERIFY(back);
        QCOMPARE(back->endTime, record.endTime);
        QCOMPARE(back->totalDuration, total);
    }
};

QTEST_GUILESS_MAIN(TestPlannerLogic)
#include "tst_plannerlogic.moc"
