/*
 * Checks the planner's date arithmetic with fixed times around one day, so no result depends on
 * the real clock. Most tests come in pairs: Qt Test calls the function ending in _data first to
 * fill a table, then runs its partner once per row, where QFETCH reads the columns by name and
 * type. Small builders make the times and calendar items. Lists of day rows are flattened into one
 * line of words by written(), so a whole day's layout is compared as a single string. The last
 * tests work without tables, on several days at once, on a live row model and on headings.
 */
#include "ui/controls/dropdown.h"
#include "ui/planner/daylist/daylist.h"
#include "ui/planner/daylist/daylistcontroller.h"
#include "ui/planner/daylist/daylistformat.h"
#include "ui/planner/tasklist/freeslot.h"
#include "ui/planner/tasklist/taskformat.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace orvalo::ui;

namespace {

// Neighbouring days are reached from here with addDays, and the pause tests rely on its weekday
// number being 4.
const QDate kDay(2026, 12, 17); // a Thursday

QDateTime at(int hour, int minute = 0, const QDate &day = kDay)
{
    return QDateTime(day, QTime(hour, minute));
}

// The id doubles as the title and is what written() prints, so ids must be unique within a case to
// tell rows apart. With task false the taskType stays unset, which is how the cases make a plain
// event.
CalendarItem item(const QString &id, const QDateTime &start, const QDateTime &end, bool task = true,
                  const QString &status = QStringLiteral("ToDo"))
{
    CalendarItem out;
    out.id = id;
    out.title = id;
    out.start = start;
    out.end = end;
    out.status = statusNamed(status).value();
    if (task)
        out.taskType = TaskType::Standard;
    return out;
}

// The rows as words: #period(count), item ids (~ done, * in focus, . the
// day's last), + for "Adicionar tarefa" and > for the entry.
QString written(const QList<DayListRow> &rows)
{
    QStringList out;
    for (const DayListRow &row : rows) {
        switch (row.kind) {
        case DayListRow::Kind::PeriodHeader:
            // The count comes from the row itself and is not recounted here, so a header that
            // disagrees with the items under it shows up as a mismatch.
            out << QStringLiteral("#%1(%2)").arg(periodKey(row.period)).arg(row.count);
            break;
        case DayListRow::Kind::Item:
            // The marks have fixed places: ~ before the id, then * and . after it. A completed
            // item that is last of its day reads "~a.", one in focus and last would read "a*.".
            out << (row.done ? QStringLiteral("~") : QString()) + row.item.id +
                       (row.inFocus ? QStringLiteral("*") : QString()) +
                       (row.lastOfDay ? QStringLiteral(".") : QString());
            break;
        case DayListRow::Kind::Empty:
            out << QStringLiteral("+");
            break;
        case DayListRow::Kind::Entry:
            out << QStringLiteral(">");
            break;
        }
    }
    return out.join(QLatin1Char(' '));
}

using Span = std::optional<TimeSpan>;

} // namespace

// The day list's arithmetic: periods and their windows, the slot search,
// where a drop lands, typed times, and the rows of a day.
class TestDayList : public QObject
{
    Q_OBJECT

private slots:
    void periods_data()
    {
        // Each boundary is tested from both sides: a period owns its first minute, so 11:59 is
        // still morning and 12:00 is already afternoon.
        QTest::addColumn<QTime>("start");
        // The enum travels through the table as an int, and both sides are cast to int for the
        // comparison.
        QTest::addColumn<int>("period");
        QTest::newRow("midnight") << QTime(0, 0) << int(DayPeriod::Morning);
        QTest::newRow("11:59") << QTime(11, 59) << int(DayPeriod::Morning);
        QTest::newRow("12:00") << QTime(12, 0) << int(DayPeriod::Afternoon);
        QTest::newRow("17:59") << QTime(17, 59) << int(DayPeriod::Afternoon);
        QTest::newRow("18:00") << QTime(18, 0) << int(DayPeriod::Evening);
        QTest::newRow("23:59") << QTime(23, 59) << int(DayPeriod::Evening);
    }
    void periods()
    {
        QFETCH(QTime, start);
        QFETCH(int, period);
        QCOMPARE(int(periodOf(start)), period);
    }

    void periodWindows_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("period");
        QTest::addColumn<Span>("window");
        // A period's window is the period cut to the day's working hours: the morning begins at
        // 09:00 rather than midnight because the day does.
        QTest::newRow("morning, 09-20")
            << "09:00"
            << "20:00" << int(DayPeriod::Morning) << Span(TimeSpan{at(9), at(12)});
        QTest::newRow("afternoon, 09-20")
            << "09:00"
            << "20:00" << int(DayPeriod::Afternoon) << Span(TimeSpan{at(12), at(18)});
        QTest::newRow("evening, 09-20")
            << "09:00"
            << "20:00" << int(DayPeriod::Evening) << Span(TimeSpan{at(18), at(20)});
        // The evening starts at 18:00, after this day has ended, so nothing is left and the
        // expected window is an empty optional.
        QTest::newRow("evening, ends 17:00") << "09:00"
                                             << "17:00" << int(DayPeriod::Evening) << Span();
        // The day's end only touches the evening's start. A span of zero length counts as no
        // window, not as an empty one at 18:00.
        QTest::newRow("evening, ends 18:00") << "09:00"
                                             << "18:00" << int(DayPeriod::Evening) << Span();
        QTest::newRow("morning, starts 13:00") << "13:00"
                                               << "22:00" << int(DayPeriod::Morning) << Span();
        // Neither text is a readable time, so the hours fall back to 08:00 and 22:00. Only the
        // fallback end is visible here, since the evening's start comes from the period.
        QTest::newRow("unreadable: 08-22")
            << "8h"
            << "" << int(DayPeriod::Evening) << Span(TimeSpan{at(18), at(22)});
        QTest::newRow("up to 23:59")
            << "06:30"
            << "23:59" << int(DayPeriod::Evening) << Span(TimeSpan{at(18), at(23, 59)});
    }
    void periodWindows()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, period);
        QFETCH(Span, window);
        QCOMPARE(periodWindow(kDay, DayPeriod(period), DayWindow::fromTexts(from, to)), window);
    }

    void wholeDay()
    {
        // Unlike the period windows, a missing or unreadable bound here widens to midnight: the
        // start to 00:00 of the day, the end to 00:00 of the next. The extra parentheses around
        // TimeSpan keep the commas in its braces from being taken as macro argument separators.
        QCOMPARE(wholeDayWindow(kDay, "", ""), (TimeSpan{at(0), at(0, 0, kDay.addDays(1))}));
        QCOMPARE(wholeDayWindow(kDay, "07:00", "x"), (TimeSpan{at(7), at(0, 0, kDay.addDays(1))}));
        QCOMPARE(wholeDayWindow(kDay, "07:00", "19:30"), (TimeSpan{at(7), at(19, 30)}));
    }

    void freeSlots_data()
    {
        QTest::addColumn<TimeSpan>("window");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QList<BusyItem>>("busy");
        QTest::addColumn<std::optional<QDateTime>>("earliest");
        QTest::addColumn<TimeSpan>("slot");
        const TimeSpan morning{at(8), at(12)};
        // A typed empty optional is needed because each value streamed into a row must have its
        // column's exact type, and a bare std::nullopt would not.
        const std::optional<QDateTime> none;
        QTest::newRow("empty morning")
            << morning << 30 << QList<BusyItem>() << none << TimeSpan{at(8), at(8, 30)};
        // The first gap that is long enough wins, even with no minute to spare: 09:00 to 09:30
        // holds exactly 30 minutes, so the search does not go on to 10:00.
        QTest::newRow("after two items")
            << morning << 30 << QList<BusyItem>{{"a", at(8), at(9)}, {"b", at(9, 30), at(10)}}
            << none << TimeSpan{at(9), at(9, 30)};
        QTest::newRow("45 min skips the half-hour gap")
            << morning << 45 << QList<BusyItem>{{"a", at(8), at(9)}, {"b", at(9, 30), at(10)}}
            << none << TimeSpan{at(10), at(10, 45)};
        // Item a starts and ends at 08:00 and takes no time, so 08:00 itself stays available.
        QTest::newRow("zero-length and other days' items do not count")
            << morning << 30
            << QList<BusyItem>{{"a", at(8), at(8)},
                               {"b", at(8, 0, kDay.addDays(1)), at(9, 0, kDay.addDays(1))}}
            << none << TimeSpan{at(8), at(8, 30)};
        // The item runs from 23:00 the day before until 09:00, yet the slot still opens at 08:00:
        // what matters is that the item starts on the window's day.
        QTest::newRow("an item started the day before does not count")
            << morning << 30 << QList<BusyItem>{{"a", at(23, 0, kDay.addDays(-1)), at(9)}} << none
            << TimeSpan{at(8), at(8, 30)};
        // 10:07:20 is rounded up to the next quarter hour, 10:15, and the 30 minutes are counted
        // from there.
        QTest::newRow("from now, to the next quarter")
            << morning << 30 << QList<BusyItem>() << std::optional(at(10, 7).addSecs(20))
            << TimeSpan{at(10, 15), at(10, 45)};
        QTest::newRow("now before the window")
            << morning << 30 << QList<BusyItem>() << std::optional(at(7))
            << TimeSpan{at(8), at(8, 30)};
        // 13:00 lies past the window's end at 12:00, so the lower bound is dropped and the slot
        // goes to 08:00 although that is already past.
        QTest::newRow("now after the window: its start, in the past")
            << morning << 30 << QList<BusyItem>() << std::optional(at(13))
            << TimeSpan{at(8), at(8, 30)};
        // Only 30 minutes remain after 11:30 and 60 are wanted. The answer is then the window's
        // first 60 minutes, overlapping item a.
        QTest::newRow("nothing fits: the first candidate")
            << morning << 60 << QList<BusyItem>{{"a", at(8), at(11, 30)}} << none
            << TimeSpan{at(8), at(9)};
        QTest::newRow("ends exactly at the window's end")
            << morning << 60 << QList<BusyItem>{{"a", at(8), at(11)}} << none
            << TimeSpan{at(11), at(12)};
        // The window ends at 00:00 of the next day, so the last hour of the evening can be used in
        // full.
        QTest::newRow("the evening up to midnight")
            << TimeSpan{at(18), at(0, 0, kDay.addDays(1))} << 60
            << QList<BusyItem>{{"a", at(18), at(23)}} << none
            << TimeSpan{at(23), at(0, 0, kDay.addDays(1))};
    }
    void freeSlots()
    {
        QFETCH(TimeSpan, window);
        QFETCH(int, minutes);
        QFETCH(QList<BusyItem>, busy);
        QFETCH(std::optional<QDateTime>, earliest);
        QFETCH(TimeSpan, slot);
        // The expected value is a plain TimeSpan, not an optional: callers get a slot even when
        // nothing fits, and must check for overlap themselves if it matters to them.
        QCOMPARE(listSlot(window, minutes, busy, earliest), slot);
    }

    // Pauses are windows in which nothing is placed: every automatic placement
    // takes them as busy, on their weekdays only.
    void placementsLeaveThePausesFree_data()
    {
        QTest::addColumn<QList<Routine>>("pauses");
        QTest::addColumn<QList<BusyItem>>("items");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<TimeSpan>("inAfternoon");
        QTest::addColumn<QDateTime>("rightAfter"); // a slot wanted right after 11:45
        QTest::addColumn<QDateTime>("afterStart");
        // Builds a pause as a routine of kind "blocked". An empty list of days means it applies on
        // every weekday, which the lunch cases rely on.
        auto pause = [](const QString &id, const QString &from, const QString &to,
                        QList<int> days = {}) {
            Routine routine;
            routine.id = id;
            routine.name = id;
            routine.kind = QStringLiteral("blocked");
            routine.startTime = from;
            routine.endTime = to;
            routine.daysOfWeek = days;
            return routine;
        };
        const QList<Routine> lunch{pause("almoco", "12:00", "13:00")};
        // The slot wanted at 11:45 would run to 12:15 and cut into lunch, so it moves to 13:00,
        // the pause's end, instead of being shortened.
        QTest::newRow("lunch every day") << lunch << QList<BusyItem>() << 30
                                         << TimeSpan{at(13), at(13, 30)} << at(11, 45) << at(13);
        // The two expectations differ on purpose: the slot search sees item a and goes on to
        // 13:30, while the pause check is given only pauses and stops at 13:00.
        QTest::newRow("the second task after lunch")
            << lunch << QList<BusyItem>{{"a", at(13), at(13, 30)}} << 30
            << TimeSpan{at(13, 30), at(14)} << at(11, 45) << at(13);
        // The pause holds on days 1 and 2 and kDay is day 4, so noon is open and the slot wanted
        // at 11:45 stays where it is.
        QTest::newRow("a pause of other weekdays")
            << QList<Routine>{pause("almoco", "12:00", "13:00", {1, 2})} << QList<BusyItem>() << 30
            << TimeSpan{at(12), at(12, 30)} << at(11, 45) << at(11, 45);
        QTest::newRow("a pause on Thursdays") // kDay is a Thursday: 4
            << QList<Routine>{pause("almoco", "12:00", "13:00", {4})} << QList<BusyItem>() << 30
            << TimeSpan{at(13), at(13, 30)} << at(11, 45) << at(13);
        // Moving out of one pause can land in the next: 60 minutes from 11:45 hit the first, from
        // 13:00 they hit the second, and only 13:30 is clear of both.
        QTest::newRow("two pauses back to back")
            << QList<Routine>{pause("almoco", "12:00", "13:00"), pause("cafe", "13:00", "13:30")}
            << QList<BusyItem>() << 60 << TimeSpan{at(13, 30), at(14, 30)} << at(11, 45)
            << at(13, 30);
        // A start that cannot be read as a time drops the whole pause, rather than blocking from
        // some default hour until 13:00.
        QTest::newRow("an unreadable pause is none")
            << QList<Routine>{pause("x", "meio-dia", "13:00")} << QList<BusyItem>() << 30
            << TimeSpan{at(12), at(12, 30)} << at(11, 45) << at(11, 45);
    }
    void placementsLeaveThePausesFree()
    {
        QFETCH(QList<Routine>, pauses);
        QFETCH(QList<BusyItem>, items);
        QFETCH(int, minutes);
        QFETCH(TimeSpan, inAfternoon);
        QFETCH(QDateTime, rightAfter);
        QFETCH(QDateTime, afterStart);
        // Turns the routines into busy items for this one date, so that pauses can simply be
        // appended to the day's real items for the searches below.
        const QList<BusyItem> paused = pausesOn(kDay, pauses);
        QCOMPARE(listSlot(TimeSpan{at(12), at(18)}, minutes, items + paused), inAfternoon);
        // The length goes in as seconds, and the real items are left out: this step moves a start
        // past pauses only. The first part of the result is the start.
        QCOMPARE(clearOfPauses(rightAfter, qint64(minutes) * 60, paused).first, afterStart);
        // The task list's "Agendar para" and "Reagendar" use the same busy list.
        const auto slot = findFreeSlot(kDay, minutes, items + paused, DayWindow{QTime(12, 0)},
                                       at(6, 0, kDay.addDays(-1)));
        // The window opens at noon to match the afternoon search above, and the last argument lies
        // on the day before, so all of kDay is still ahead of it.
        QCOMPARE(slot.first, inAfternoon.start);
    }

    void pausesPastMidnight()
    {
        Routine late;
        late.id = QStringLiteral("sono");
        late.kind = QStringLiteral("blocked");
        late.startTime = QStringLiteral("23:00");
        late.endTime = QStringLiteral("01:00");
        late.daysOfWeek = {4}; // Thursday nights
        // The pause is split at midnight. Thursday gets only 23:00 to 00:00, and no early piece
        // from Wednesday night, because Wednesday is not among its days.
        QCOMPARE(pausesOn(kDay, {late}).size(), 1);
        QCOMPARE(pausesOn(kDay, {late}).first().end, at(0, 0, kDay.addDays(1)));
        // Friday is not listed either, yet it receives 00:00 to 01:00: the weekday is that of the
        // evening on which the pause begins, not of the date its tail falls on.
        const QList<BusyItem> friday = pausesOn(kDay.addDays(1), {late});
        QCOMPARE(friday.size(), 1);
        QCOMPARE(friday.first().start, at(0, 0, kDay.addDays(1)));
        QCOMPARE(friday.first().end, at(1, 0, kDay.addDays(1)));
    }

    void drops_data()
    {
        QTest::addColumn<QList<TimeSpan>>("neighbours");
        QTest::addColumn<int>("index");
        QTest::addColumn<Span>("window");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<std::optional<QDateTime>>("former");
        QTest::addColumn<Span>("placed");
        // The index is the position among the neighbours at which the item is dropped, so 0 is
        // before the first and 1 is between these two, in the free hour from 10:00 to 11:00.
        const QList<TimeSpan> gap{{at(9), at(10)}, {at(11), at(12)}};
        const Span morning = TimeSpan{at(8), at(12)};
        // No former start stands for an item that had no time yet.
        const std::optional<QDateTime> fresh;
        // An item that came from later keeps close to what follows it: it ends at 11:00, where the
        // next neighbour starts, and so begins at 10:30.
        QTest::newRow("from later in the day: the gap's bottom")
            << gap << 1 << morning << 30 << std::optional(at(15))
            << Span(TimeSpan{at(10, 30), at(11)});
        QTest::newRow("from earlier in the day: the gap's top")
            << gap << 1 << morning << 30 << std::optional(at(8))
            << Span(TimeSpan{at(10), at(10, 30)});
        QTest::newRow("unscheduled: the gap's top")
            << gap << 1 << morning << 30 << fresh << Span(TimeSpan{at(10), at(10, 30)});
        // 10:30 is exactly where placing at the bottom would put the item. An equal start does not
        // count as later, so it goes to the top of the gap and the drop still moves it.
        QTest::newRow("from the anchor itself: the top")
            << gap << 1 << morning << 30 << std::optional(at(10, 30))
            << Span(TimeSpan{at(10), at(10, 30)});
        // With nothing to lean on, the window's start is used even though the item came from
        // later, at 20:00.
        QTest::newRow("no neighbours: the window's start")
            << QList<TimeSpan>() << 0 << morning << 45 << std::optional(at(20))
            << Span(TimeSpan{at(8), at(8, 45)});
        QTest::newRow("before the first, from later: ends at its start")
            << gap << 0 << morning << 30 << std::optional(at(15))
            << Span(TimeSpan{at(8, 30), at(9)});
        QTest::newRow("before the first, fresh: the window's start")
            << gap << 0 << morning << 30 << fresh << Span(TimeSpan{at(8), at(8, 30)});
        // With no neighbour below, the window's end takes that role: the item ends at 12:00
        // instead of following the neighbour at 10:00.
        QTest::newRow("after the last, from later: ends at the window's end")
            << QList<TimeSpan>{{at(9), at(10)}} << 1 << morning << 30 << std::optional(at(15))
            << Span(TimeSpan{at(11, 30), at(12)});
        QTest::newRow("after the last, from earlier: after it")
            << QList<TimeSpan>{{at(9), at(10)}} << 1 << morning << 30 << std::optional(at(8))
            << Span(TimeSpan{at(10), at(10, 30)});
        // The gap is only ten minutes long. The item keeps its 30 minutes and still ends at 10:10,
        // so it starts at 09:40 and overlaps the first neighbour by 20 minutes.
        QTest::newRow("a gap too small still keeps the length")
            << QList<TimeSpan>{{at(9), at(10)}, {at(10, 10), at(11)}} << 1 << morning << 30
            << std::optional(at(15)) << Span(TimeSpan{at(9, 40), at(10, 10)});
        // The neighbour ends at 00:30 of the next day, and following it would carry the item off
        // the day. The clock time is kept and the date put back to kDay, which places it at 00:30,
        // outside the evening window.
        QTest::newRow("past midnight: back on the day")
            << QList<TimeSpan>{{at(23, 30), at(0, 30, kDay.addDays(1))}} << 1
            << Span(TimeSpan{at(18), at(0, 0, kDay.addDays(1))}) << 30 << std::optional(at(19))
            << Span(TimeSpan{at(0, 30), at(1)});
        // Without a window there is no placement, even though the neighbours alone would bound a
        // gap.
        QTest::newRow("no period window: nothing") << gap << 1 << Span() << 30 << fresh << Span();
    }
    void drops()
    {
        QFETCH(QList<TimeSpan>, neighbours);
        QFETCH(int, index);
        QFETCH(Span, window);
        QFETCH(int, minutes);
        QFETCH(std::optional<QDateTime>, former);
        QFETCH(Span, placed);
        DropPlacement drop;
        drop.neighbours = neighbours;
        drop.index = index;
        drop.window = window;
        drop.lengthSecs = qint64(minutes) * 60;
        drop.formerStart = former;
        drop.day = kDay;
        QCOMPARE(placeDrop(drop), placed);
    }

    void clockTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QTime>>("time");
        // Only two digits, a colon and two digits within 00:00 to 23:59 are accepted. Short forms
        // such as 9:05, surrounding blanks and 24:00 give no time instead of being repaired.
        QTest::newRow("13:30") << "13:30" << std::optional(QTime(13, 30));
        QTest::newRow("00:00") << "00:00" << std::optional(QTime(0, 0));
        QTest::newRow("23:59") << "23:59" << std::optional(QTime(23, 59));
        QTest::newRow("9:5") << "9:5" << std::optional<QTime>();
        QTest::newRow("9:05") << "9:05" << std::optional<QTime>();
        QTest::newRow("24:00") << "24:00" << std::optional<QTime>();
        QTest::newRow("12:60") << "12:60" << std::optional<QTime>();
        QTest::newRow("blank around") << " 12:00" << std::optional<QTime>();
        QTest::newRow("1230") << "1230" << std::optional<QTime>();
        QTest::newRow("empty") << "" << std::optional<QTime>();
    }
    void clockTimes()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QTime>, time);
        QCOMPARE(taskformat::readClockTime(text), time);
    }

    void dropdowns_data()
    {
        QTest::addColumn<qreal>("below");
        QTest::addColumn<qreal>("above");
        QTest::addColumn<bool>("preferAbove");
        QTest::addColumn<bool>("down");
        QTest::addColumn<qreal>("height");
        // The numbers are written with a decimal point because the columns are qreal and an int
        // literal would have the wrong type for the row.
        QTest::newRow("room below") << 500.0 << 100.0 << false << true << 240.0;
        QTest::newRow("short below, more above") << 150.0 << 400.0 << false << false << 240.0;
        // When neither side holds the wanted 240, the larger one is taken and the height shrinks
        // to it, here 200 above.
        QTest::newRow("short both, above larger") << 100.0 << 200.0 << false << false << 200.0;
        QTest::newRow("short both, below larger") << 180.0 << 120.0 << false << true << 180.0;
        // The height has a floor of 80, so the list may be taller than the room on either side;
        // the larger side, 30 below, still decides the direction.
        QTest::newRow("never under 80") << 30.0 << 20.0 << false << true << 80.0;
        QTest::newRow("above first, room above") << 500.0 << 300.0 << true << false << 240.0;
        // Preferring above is not binding: 40 is too little for 240 and below has 500, so the list
        // opens downwards at full height.
        QTest::newRow("above first, none above") << 500.0 << 40.0 << true << true << 240.0;
        QTest::newRow("above first, short both, above larger")
            << 100.0 << 200.0 << true << false << 200.0;
    }
    void dropdowns()
    {
        QFETCH(qreal, below);
        QFETCH(qreal, above);
        QFETCH(bool, preferAbove);
        QFETCH(bool, down);
        QFETCH(qreal, height);
        const DropdownPlacement placed = placeDropdown(below, above, 240, preferAbove);
        QCOMPARE(placed.downwards, down);
        QCOMPARE(placed.height, height);
    }

    void rows_data()
    {
        QTest::addColumn<QList<CalendarItem>>("items");
        QTest::addColumn<std::optional<EntrySpot>>("entry");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("rows");
        const QDateTime before = at(6, 0, kDay.addDays(-1));
        // The items are deliberately out of order. Item b reaches into the afternoon but is filed
        // under the morning by its 11:59 start, and the item of the next day must vanish from both
        // rows and counts.
        const QList<CalendarItem> day{
            item("noite", at(19), at(20)), item("b", at(11, 59), at(12, 30)),
            item("a", at(9), at(10)), item("c", at(12), at(13)),
            item("outro-dia", at(9, 0, kDay.addDays(1)), at(10, 0, kDay.addDays(1)))};
        const std::optional<EntrySpot> closed;
        QTest::newRow("by period and start")
            << day << closed << before << "#manha(2) a b #tarde(1) c #noite(1) noite.";
        // All three headers appear even without items, each followed by the row for adding a task.
        QTest::newRow("an empty day")
            << QList<CalendarItem>() << closed << before << "#manha(0) + #tarde(0) + #noite(0) +";
        // The entry takes the place of the period's + row; the other empty period keeps its own.
        QTest::newRow("entry in an empty period")
            << QList<CalendarItem>{item("a", at(9), at(10))}
            << std::optional(EntrySpot{EntrySpot::Kind::Period, kDay, DayPeriod::Afternoon, {}})
            << before << "#manha(1) a. #tarde(0) > #noite(0) +";
        // The last-of-day mark stays on b, since the entry below it is not an item. It is not
        // counted in the header either.
        QTest::newRow("entry under a period's rows")
            << QList<CalendarItem>{item("a", at(9), at(10)), item("b", at(10), at(11))}
            << std::optional(EntrySpot{EntrySpot::Kind::Period, kDay, DayPeriod::Morning, {}})
            << before << "#manha(2) a b. > #tarde(0) + #noite(0) +";
        QTest::newRow("entry of another day")
            << QList<CalendarItem>()
            << std::optional(
                   EntrySpot{EntrySpot::Kind::Period, kDay.addDays(1), DayPeriod::Morning, {}})
            << before << "#manha(0) + #tarde(0) + #noite(0) +";
        QTest::newRow("entry after an item")
            << QList<CalendarItem>{item("a", at(9), at(10)), item("b", at(10), at(11))}
            << std::optional(EntrySpot{EntrySpot::Kind::After, kDay, DayPeriod::Morning, "a"})
            << before << "#manha(2) a > b. #tarde(0) + #noite(0) +";
        // The day is not actually blank here: c sits in the afternoon, and the entry still takes
        // the morning's place.
        QTest::newRow("the blank day's entry, in the morning")
            << QList<CalendarItem>{item("c", at(13), at(14))}
            << std::optional(EntrySpot{EntrySpot::Kind::BlankDay, kDay, DayPeriod::Morning, {}})
            << before << "#manha(0) > #tarde(1) c. #noite(0) +";
        // At 10:30, an event that has ended counts as done (google), but a task is done only by
        // its status, so atrasada stays unmarked after its end. Both agora and evento cover the
        // moment, and only the task gets the focus mark.
        QTest::newRow("done, in focus, overdue")
            << QList<CalendarItem>{item("feita", at(8), at(9), true, "Completed"),
                                   item("atrasada", at(9), at(10)),
                                   item("google", at(9), at(10), false),
                                   item("agora", at(10), at(11)),
                                   item("evento", at(10, 30), at(11), false),
                                   item("depois", at(11), at(11, 30))}
            << closed << at(10, 30)
            << "#manha(6) ~feita atrasada ~google agora* evento depois. #tarde(0) + #noite(0) +";
        // The end is exclusive: at 10:00 sharp an item from 09:00 to 10:00 has already lost focus,
        // though as an open task it is not done.
        QTest::newRow("focus ends at the end")
            << QList<CalendarItem>{item("a", at(9), at(10))} << closed << at(10)
            << "#manha(1) a. #tarde(0) + #noite(0) +";
        QTest::newRow("a completed task is not in focus")
            << QList<CalendarItem>{item("a", at(9), at(10), true, "Completed")} << closed
            << at(9, 30) << "#manha(1) ~a. #tarde(0) + #noite(0) +";
    }
    void rows()
    {
        QFETCH(QList<CalendarItem>, items);
        QFETCH(std::optional<EntrySpot>, entry);
        QFETCH(QDateTime, now);
        QFETCH(QString, rows);
        QCOMPARE(written(buildDayRows(kDay, items, entry, now)), rows);
    }

    void severalDaysAtOnce()
    {
        // One shared item list serves three columns. The item five days ahead belongs to none of
        // them and must not turn up in the nearest.
        const QList<QDate> days{kDay.addDays(-1), kDay, kDay.addDays(1)};
        const QList<CalendarItem> items{
            item("hoje", at(9), at(10)),
            item("ontem", at(20, 0, kDay.addDays(-1)), at(21, 0, kDay.addDays(-1))),
            item("longe", at(9, 0, kDay.addDays(5)), at(10, 0, kDay.addDays(5)))};
        const auto columns = buildDayList(days, items, std::nullopt, at(6));
        QCOMPARE(columns.size(), 3);
        QCOMPARE(written(columns.at(0)),
                 QStringLiteral("#manha(0) + #tarde(0) + #noite(1) ontem."));
        QCOMPARE(written(columns.at(1)), QStringLiteral("#manha(1) hoje. #tarde(0) + #noite(0) +"));
        QCOMPARE(written(columns.at(2)), QStringLiteral("#manha(0) + #tarde(0) + #noite(0) +"));
        // Building many days together must give the same rows as building each alone from the full
        // list, so the two functions cannot drift apart.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(written(columns.at(i)),
                     written(buildDayRows(days.at(i), items, std::nullopt, at(6))));
    }

    // The 30 s clock: rows that cross into or out of focus tell their
    // views, and nothing else does.
    void nowChangesOnlyWhatItMust()
    {
        DayRowModel model;
        // Watches the model throughout the test and reports a failure if its signals or indexes
        // break the item model contract.
        QAbstractItemModelTester tester(&model);
        const QList<CalendarItem> items{item("a", at(9), at(10)), item("b", at(10), at(11)),
                                        item("evento", at(9), at(9, 30), false)};
        model.assign(buildDayRows(kDay, items, std::nullopt, at(9, 10)));
        // Attached after assign(), so that only signals from refreshNow() are counted. The spy is
        // not cleared between steps, and the counts below are running totals.
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // Between 09:10 and 09:20 task a keeps its focus and the event is still running until
        // 09:30, so no signal may be sent.
        model.refreshNow(at(9, 20));
        QCOMPARE(changed.count(), 0);
        model.refreshNow(at(9, 40)); // the event has ended
        QCOMPARE(changed.count(), 1);
        // Two rows change at once, which brings the total from 1 to 3. The event's row lies
        // between them and is already done, so it must stay silent.
        model.refreshNow(at(10, 0)); // a leaves focus, b enters
        QCOMPARE(changed.count(), 3);
        // The signals alone do not prove the contents: the refreshed rows must also equal a list
        // built afresh for 10:00.
        QCOMPARE(written(model.records()),
                 written(buildDayRows(kDay, items, std::nullopt, at(10))));
    }

    void headings()
    {
        // Headings use Portuguese weekday abbreviations and the bare day number, without a leading
        // zero, month or year: 2 January 2027 is "Sáb 2".
        QCOMPARE(daylistformat::dayHeading(QDate(2026, 12, 16)), QStringLiteral("Qua 16"));
        QCOMPARE(daylistformat::dayHeading(QDate(2026, 12, 20)), QStringLiteral("Dom 20"));
        QCOMPARE(daylistformat::dayHeading(QDate(2027, 1, 2)), QStringLiteral("Sáb 2"));
    }
};

// Runs the tests with a core application and no GUI, which suffices because they call functions
// and a model but create no windows. The moc include after it is needed because the Q_OBJECT class
// is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestDayList)
#include "tst_daylist.moc"
