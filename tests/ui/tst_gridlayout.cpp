/*
 * Pins down the arithmetic of the week grid and the behaviour built on it. Pure functions are
 * tested first with tables of numbers: cutting an item into day spans, sharing a column between
 * overlapping spans, turning spans into cards, and turning pixels into times. The Week fixture
 * then drives a real controller through press, drag and release and reads the outcome from stored
 * items, signals and drawn marks. The last tests cover the event card's permissions, typed times
 * and placement. Throughout, an hour is 72 px high, so a minute is 1.2 px, and day columns start
 * right of the time column.
 */
#include "barewindow.h"
#include "ui/planner/eventcard/eventcard.h"
#include "ui/planner/grid/gridlayout.h"
#include "ui/planner/grid/weeklycalendarcontroller.h"
#include "ui/planner/items/calendarview.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace orvalo::ui;
using namespace orvalo::ui::grid;

namespace {

const QDate kToday(2026, 12, 16); // a Wednesday
// First day of the week that holds kToday, so Wednesday is column 3 when columns count from 0.
const QDate kSunday(2026, 12, 13);

QDateTime at(const QDate &day, int hour, int minute = 0)
{
    return QDateTime(day, QTime(hour, minute));
}

// With task false the taskType keeps its default, and that is how these tests make a plain event;
// type and status are filled in either way.
CalendarItem item(const QString &id, const QDateTime &start, const QDateTime &end,
                  const QString &title = QStringLiteral("Item"), bool task = true)
{
    CalendarItem it;
    it.id = id;
    it.title = title;
    it.start = start;
    it.end = end;
    it.type = QStringLiteral("Casa");
    it.status = TaskStatus::ToDo;
    if (task)
        it.taskType = TaskType::Standard;
    return it;
}

// Lanes written "index/count" per span, in the order given.
QString written(const QList<Lane> &lanes)
{
    QStringList out;
    for (const Lane &lane : lanes)
        out << QStringLiteral("%1/%2").arg(lane.index).arg(lane.count);
    return out.join(' ');
}

// A span in minutes from midnight that is cut at neither end, as for an item lying wholly within
// one day.
DaySpan minutes(int from, int to)
{
    return DaySpan{from, to, false, false};
}

// The pointer leads into the given list, so the list must outlive it and stay unchanged. A key is
// the item's id with a number, such as "late#0" and "late#1" for an item that touches two days. An
// unknown key gives nullptr.
const Card *cardOf(const QList<Card> &cards, const QString &key)
{
    for (const Card &card : cards)
        if (card.key == key)
            return &card;
    return nullptr;
}

} // namespace

// Both types serve as columns of test data. The macro specialises a Qt template, so it cannot move
// into the unnamed namespace above.
Q_DECLARE_METATYPE(QList<DaySpan>)
Q_DECLARE_METATYPE(CalendarItem)

class TestGridLayout : public QObject
{
    Q_OBJECT

    // A page showing the week of kToday (Sunday 13 to Saturday 19) on a grid
    // whose day columns are 100 px wide.
    struct Week
    {
        // The order of these three members counts: the view is built from the window's services
        // and the grid from the view, and they are destroyed in the opposite order.
        BareWindow window;
        CalendarView view{window.services()};
        WeeklyCalendarController grid{view};
        Week(const QList<CalendarItem> &items)
        {
            view.setToday(kToday);
            view.items()->assign(items);
            grid.setNow(at(kToday, 8));
            grid.setGridWidth(kTimeColumnWidth + 7 * 100);
            // Raised by hand as the last step, once today, items, clock and width are in place, so
            // that the grid works from the finished set-up. The tests read cards directly after
            // construction.
            emit view.items()->itemsChanged();
        }
        // Returns a copy, so a test has to call it again after a drag to see new times. The id
        // must belong to an assigned item, as the result is dereferenced unchecked.
        CalendarItem stored(const QString &id) { return *view.items()->item(id); }
    };

private slots:
    void spansOfADay_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("cutTop");
        QTest::addColumn<bool>("cutBottom");
        const QDate next = kToday.addDays(1);
        QTest::newRow("inside the day") << at(kToday, 9) << at(kToday, 10, 30) << kToday << true
                                        << 540 << 630 << false << false;
        // 23:00 is minute 23 * 60 = 1380. The part after midnight is cut off at 1440 and the
        // bottom is marked as cut; the next row holds the other part, minutes 0 to 60 with a cut
        // top.
        QTest::newRow("23:00–01:00 on its first day")
            << at(kToday, 23) << at(next, 1) << kToday << true << 1380 << 1440 << false << true;
        QTest::newRow("23:00–01:00 on the next day")
            << at(kToday, 23) << at(next, 1) << next << true << 0 << 60 << true << false;
        // An end at exactly 00:00 becomes 1440 of the day before and does not count as a cut,
        // because nothing continues on the next day.
        QTest::newRow("ending at midnight keeps its bottom")
            << at(kToday, 23) << at(next, 0) << kToday << true << 1380 << 1440 << false << false;
        // The numbers after false are fillers: the test returns before fetching them when no span
        // is expected.
        QTest::newRow("ending at midnight is not on the next day")
            << at(kToday, 23) << at(next, 0) << next << false << 0 << 0 << false << false;
        QTest::newRow("another day")
            << at(kToday, 9) << at(kToday, 10) << next << false << 0 << 0 << false << false;
        // Reversed times are passed on as they are, 600 to 540, and not swapped or dropped, so
        // code that receives a span cannot rely on from being the smaller one.
        QTest::newRow("ends before it starts")
            << at(kToday, 10) << at(kToday, 9) << kToday << true << 600 << 540 << false << false;
        // Starting at midnight keeps an item on that day even with no length, whereas merely
        // ending at midnight, as above, does not put it there.
        QTest::newRow("zero length")
            << at(kToday, 0) << at(kToday, 0) << kToday << true << 0 << 0 << false << false;
    }

    void spansOfADay()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QDate, day);
        QFETCH(bool, shown);
        const auto span = spanOn(day, start, end);
        QCOMPARE(span.has_value(), shown);
        if (!shown)
            return;
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, cutTop);
        QFETCH(bool, cutBottom);
        QCOMPARE(*span, (DaySpan{from, to, cutTop, cutBottom}));
    }

    void overlapLanes_data()
    {
        QTest::addColumn<QList<DaySpan>>("spans");
        QTest::addColumn<QString>("lanes");
        QTest::newRow("alone") << QList<DaySpan>{minutes(540, 600)} << "0/1";
        // A meets both others, so its count is 3, while B and C each meet A alone and get 2. C
        // reuses lane 1 because B has ended at 600. Counts may thus differ between spans that
        // stand side by side.
        QTest::newRow("A 9–11, B 9–10, C 10–11")
            << QList<DaySpan>{minutes(540, 660), minutes(540, 600), minutes(600, 660)}
            << "0/3 1/2 1/2";
        // Results come back in the order of the input, not of the lanes: the longer span is given
        // second and still gets index 0.
        QTest::newRow("equal starts: the longer to the left")
            << QList<DaySpan>{minutes(540, 570), minutes(540, 600)} << "1/2 0/2";
        QTest::newRow("touching ends do not overlap")
            << QList<DaySpan>{minutes(540, 600), minutes(600, 660)} << "0/1 0/1";
        // The first span is treated as 540 to 550, which reaches past the second one's start at
        // 548. With its real end of 545 the two would not overlap.
        QTest::newRow("five minutes count as ten")
            << QList<DaySpan>{minutes(540, 545), minutes(548, 600)} << "0/2 1/2";
        QTest::newRow("ten deep") << QList<DaySpan>(10, minutes(540, 600))
                                  << "0/10 1/10 2/10 3/10 4/10 5/10 6/10 7/10 8/10 9/10";
    }

    void overlapLanes()
    {
        QFETCH(QList<DaySpan>, spans);
        QFETCH(QString, lanes);
        QCOMPARE(written(lanesOf(spans)), lanes);
    }

    void cardsAndTheirTexts_data()
    {
        QTest::addColumn<int>("minutesLong");
        QTest::addColumn<QString>("taskType");
        QTest::addColumn<int>("size");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("beside");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<int>("circle");
        using S = CardSize;
        // 5 minutes make 5 * 1.2 = 6 px, which is raised to the least height of 14.
        QTest::newRow("five minutes: compact, 14 px")
            << 5 << "standard" << int(S::Compact) << 14.0 << "5min"
            << "" << 0;
        // 15 * 1.2 = 18 px, less the 2 px that compact cards give up. The quick task below loses
        // them too, 72 becoming 70, while the medium and tall rows keep their full 54, 108 and 78
        // px.
        QTest::newRow("a quarter: compact, 2 px short")
            << 15 << "standard" << int(S::Compact) << 16.0 << "15min"
            << "" << 0;
        QTest::newRow("a quick task is always compact")
            << 60 << "quick" << int(S::Compact) << 70.0 << "1h"
            << "" << 0;
        QTest::newRow("45 minutes: medium")
            << 45 << "standard" << int(S::Medium) << 54.0 << "09:00 · 45min"
            << "" << 20;
        QTest::newRow("90 minutes: tall") << 90 << "standard" << int(S::Tall) << 108.0 << ""
                                          << "09:00 – 10:30 · 1h 30" << 20;
        QTest::newRow("65 minutes") << 65 << "standard" << int(S::Tall) << 78.0 << ""
                                    << "09:00 – 10:05 · 1h 05" << 20;
    }

    void cardsAndTheirTexts()
    {
        QFETCH(int, minutesLong);
        QFETCH(QString, taskType);
        CalendarItem it = item("t1", at(kToday, 9), at(kToday, 9).addSecs(minutesLong * 60), "Ler");
        it.taskType = typeNamed(taskType);
        // A single day 400 px wide, with the clock at 08:00. That is before the card's start at
        // 09:00, so the card is not in focus and its detail shows the times.
        const QList<Card> cards = layoutWeek({it}, {{kToday}, 400, at(kToday, 8)});
        QCOMPARE(cards.size(), 1);
        const Card &card = cards.first();
        QTEST(int(card.size), "size");
        QTEST(card.height, "height");
        QTEST(card.beside, "beside");
        QTEST(card.detail, "detail");
        QTEST(card.circleSize, "circle"); // one day shown: the larger circle
        QCOMPARE(card.y, 540 * kPxPerMinute);
        QCOMPARE(card.x, kTimeColumnWidth + 4);
        // A card alone in its column leaves 4 px free on either side, so 392 of 400 px remain.
        QCOMPARE(card.width, 400.0 - 8);
    }

    void whatCardsSay()
    {
        CalendarItem focused = item("t1", at(kToday, 9), at(kToday, 10), "Relatório");
        CalendarItem done = item("t2", at(kToday, 11), at(kToday, 12), "Correr");
        done.status = TaskStatus::Completed;
        CalendarItem cancelled = item("e1", at(kToday, 13), at(kToday, 14), "Dentista", false);
        cancelled.isCanceled = true;
        CalendarItem google = item("google-1", at(kToday, 15), at(kToday, 15, 30), "Voo", false);
        google.isGoogleEvent = true;
        CalendarItem longTitle =
            item("t3", at(kToday, 16), at(kToday, 16, 10), QString(2000, QChar('a')));
        // The clock stands at 09:30, inside the first item's hour. The cards are checked by index,
        // which relies on the layout keeping the order of the items.
        const QList<Card> wide = layoutWeek({focused, done, cancelled, google, longTitle},
                                            {{kToday}, 400, at(kToday, 9, 30)});
        // Being in focus replaces the times that a tall card otherwise shows in its detail.
        QCOMPARE(wide[0].detail, QStringLiteral("em foco"));
        QVERIFY(wide[0].inFocus);
        QVERIFY(wide[1].faded && wide[1].completed && !wide[1].inFocus);
        QCOMPARE(wide[2].title, QStringLiteral("X Dentista"));
        QVERIFY(wide[2].faded);
        QCOMPARE(wide[3].beside, QStringLiteral("Google Calendar"));
        QCOMPARE(wide[3].circleSize, 0);
        QCOMPARE(wide[4].beside, QString()); // the title is longer than 14 characters

        // In seven narrow columns the beside-texts go and the circles shrink.
        const QList<Card> narrow =
            layoutWeek({google, focused}, {{kToday, kToday.addDays(1)}, 150, at(kToday, 8)});
        // Here two days are shown at 150 px each. The Google card loses its beside-text and the
        // task's circle is 16 px, against 20 in the single-day test. The indices follow this
        // call's order, with the Google card first.
        QCOMPARE(narrow[0].beside, QString());
        QCOMPARE(narrow[1].circleSize, 16);
    }

    void cardsAcrossMidnightAndSideBySide()
    {
        const QDate next = kToday.addDays(1);
        const QList<Card> cards = layoutWeek(
            {item("a", at(kToday, 9), at(kToday, 11)), item("b", at(kToday, 9), at(kToday, 10)),
             item("c", at(kToday, 10), at(kToday, 11)), item("late", at(kToday, 23), at(next, 1))},
            {{kToday, next}, 300, at(kToday, 8)});
        const Card *a = cardOf(cards, "a#0");
        const Card *b = cardOf(cards, "b#0");
        QCOMPARE(a->x, kTimeColumnWidth + 3);
        // Lanes divide the column by each card's own count: a is "0/3" and gets 300 / 3 = 100 px,
        // b is "1/2" and gets 150 px starting at 150. Cards that share a column leave 3 px free on
        // either side instead of 4.
        QCOMPARE(a->width, 100.0 - 6);
        QCOMPARE(b->x, kTimeColumnWidth + 150 + 3);
        QCOMPARE(b->width, 150.0 - 6);
        const Card *first = cardOf(cards, "late#0");
        const Card *second = cardOf(cards, "late#1");
        QVERIFY(first && second);
        QCOMPARE(first->dayIndex, 0);
        QVERIFY(first->span.cutBottom && !first->span.cutTop);
        // 23:00 lies at 1380 * 1.2 = 1656 px, and the slot's 72 px reach exactly to the end of the
        // day at 1728.
        QCOMPARE(first->y + first->slotHeight, kDayHeight);
        QCOMPARE(second->dayIndex, 1);
        QCOMPARE(second->x, kTimeColumnWidth + 300 + 4);
        QVERIFY(second->span.cutTop && !second->span.cutBottom);
        QCOMPARE(second->height, 72.0);
    }

    void pointerArithmetic()
    {
        // 668 px / 1.2 is minute 556.7, rounded down to the quarter 555. At 665 px it is 554.2,
        // which still belongs to 540: a quarter is 18 px high.
        QCOMPARE(minuteAt(9 * 72 + 20), 9 * 60 + 15); // lower half of the 09:00 row
        QCOMPARE(minuteAt(9 * 72 + 17), 9 * 60);
        QCOMPARE(minuteAt(-40), 0);
        // Positions outside the day are held inside it. Below the grid the answer is the last
        // quarter, 23:45 and not 24:00, so a start taken from it is still a valid time of the same
        // day.
        QCOMPARE(minuteAt(kDayHeight + 50), 23 * 60 + 45);
        // Travel is measured in steps of five minutes, finer than the quarters used for positions,
        // and keeps its sign: 36 px / 1.2 = 30 minutes in either direction.
        QCOMPARE(snappedMinutes(36), 30);
        QCOMPARE(snappedMinutes(-36), -30);
        QCOMPARE(snappedMinutes(8), 5); // 6.7 minutes
        QCOMPARE(snappedMinutes(2), 0);
        QCOMPARE(dayShift(100, 100), 1);
        // -1.49 columns round to -1, so a card changes its day after about half a column of
        // travel.
        QCOMPARE(dayShift(-149, 100), -1);
        // A column width of 0, as in a grid that has no size yet, gives no shift instead of a
        // division by zero.
        QCOMPARE(dayShift(40, 0), 0);
        // -1 means outside the day columns: 30 px is still in the time column, and 750 px past it
        // is beyond the 700 px of seven days. In between, 250 / 100 gives column 2.
        QCOMPARE(columnAt(30, 100, 7), -1);
        QCOMPARE(columnAt(56 + 250, 100, 7), 2);
        QCOMPARE(columnAt(56 + 750, 100, 7), -1);
        // Seconds count as parts of a minute, so the line moves smoothly: 30 s add 0.5 minutes, or
        // 0.6 px.
        QCOMPARE(nowOffset(QTime(9, 15, 30)), (9 * 60 + 15.5) * kPxPerMinute);
        QCOMPARE(loadingBlocks(3), (QList<std::pair<int, int>>{{6, 3}, {16, 2}}));
        QCOMPARE(loadingBlocks(7), (QList<std::pair<int, int>>{}));
        QCOMPARE(loadingBlocks(8), (QList<std::pair<int, int>>{{8, 4}}));
    }

    void selectingARange_data()
    {
        QTest::addColumn<QPointF>("pressAt");
        QTest::addColumn<QPointF>("releaseAt");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        const qreal wednesday = kTimeColumnWidth + 3 * 100 + 50;
        // Press and release at the same point give a range of 30 minutes from the quarter that was
        // hit.
        QTest::newRow("a click in the lower half of 09:00")
            << QPointF(wednesday, 9 * 72 + 20) << QPointF(wednesday, 9 * 72 + 20)
            << at(kToday, 9, 15) << at(kToday, 9, 45);
        // 11 * 72 + 20 = 812 px is minute 676.7, so the end falls on the quarter 675, which is
        // 11:15.
        QTest::newRow("dragged down")
            << QPointF(wednesday, 10 * 72) << QPointF(wednesday, 11 * 72 + 20) << at(kToday, 10)
            << at(kToday, 11, 15);
        QTest::newRow("dragged up: earlier first")
            << QPointF(wednesday, 11 * 72) << QPointF(wednesday, 10 * 72 + 1) << at(kToday, 10)
            << at(kToday, 11);
    }

    void selectingARange()
    {
        QFETCH(QPointF, pressAt);
        QFETCH(QPointF, releaseAt);
        Week week({});
        QSignalSpy ranges(&week.grid, &WeeklyCalendarController::rangeSelected);
        // The week is empty, so the press hits no card and starts a selection. The spy exists
        // before it, and therefore counts signals from the whole gesture.
        QCOMPARE(week.grid.press(pressAt.x(), pressAt.y()),
                 WeeklyCalendarController::Press::Selection);
        week.grid.drag(releaseAt.x(), releaseAt.y());
        // release() returns the id of a card to open. A finished selection has none and reports
        // its range through the signal instead.
        QCOMPARE(week.grid.release(releaseAt.x(), releaseAt.y()), QString());
        QCOMPARE(ranges.size(), 1);
        QTEST(ranges.first().at(0).toDateTime(), "start");
        QTEST(ranges.first().at(1).toDateTime(), "end");
        // The range stays drawn in Wednesday's column until it is cleared.
        const QVariantList marks = week.grid.selectionMarks();
        QCOMPARE(marks.size(), 1);
        // The mark begins at the left edge of the column, not at the pointer, which was 50 px
        // further right.
        QCOMPARE(marks.first().toMap().value("x").toReal(), kTimeColumnWidth + 300);
        week.grid.clearSelection();
        QVERIFY(week.grid.selectionMarks().isEmpty());
    }

    void aLiveSelectionDrawsItsEndOnceItDiffers()
    {
        Week week({});
        const qreal x = kTimeColumnWidth + 50;
        week.grid.press(x, 72 * 8);
        QVariantMap mark = week.grid.selectionMarks().first().toMap();
        QCOMPARE(mark.value("startLabel").toString(), QStringLiteral("08:00"));
        // -1 stands for no end line yet: start and end are the same until the pointer has moved to
        // another time.
        QCOMPARE(mark.value("endY").toReal(), -1.0);
        week.grid.drag(x, 72 * 9);
        mark = week.grid.selectionMarks().first().toMap();
        QCOMPARE(mark.value("endY").toReal(), 72.0 * 9);
        QCOMPARE(mark.value("endLabel").toString(), QStringLiteral("09:00"));
    }

    void movingAndStretchingACard_data()
    {
        QTest::addColumn<QPointF>("pressOffset"); // from the card's top-left corner
        QTest::addColumn<QPointF>("travel");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("tooltip");
        // The card is 72 px high, so a press 30 px down takes hold of its body and moves both
        // ends. The rows with 1 and 70 px press near the top or bottom edge and move just that
        // end.
        QTest::newRow("36 px down: 30 minutes later")
            << QPointF(20, 30) << QPointF(0, 36) << at(kToday, 9, 30) << at(kToday, 10, 30)
            << "09:30 - 10:30";
        // The tooltip names the date as soon as the day differs from the original one; moves
        // within the day show times alone.
        QTest::newRow("one column right: a day later")
            << QPointF(20, 30) << QPointF(100, 0) << at(kToday.addDays(1), 9)
            << at(kToday.addDays(1), 10) << "17/12 09:00 - 10:00";
        // 900 px would be nine columns, but the shift stops at the last day shown, three columns
        // right of Wednesday.
        QTest::newRow("far right: stays on Saturday")
            << QPointF(20, 30) << QPointF(900, 0) << at(kToday.addDays(3), 9)
            << at(kToday.addDays(3), 10) << "19/12 09:00 - 10:00";
        QTest::newRow("small travel snaps to five minutes")
            << QPointF(20, 30) << QPointF(0, 8) << at(kToday, 9, 5) << at(kToday, 10, 5)
            << "09:05 - 10:05";
        QTest::newRow("top edge up") << QPointF(20, 1) << QPointF(0, -36) << at(kToday, 8, 30)
                                     << at(kToday, 10) << "08:30 - 10:00";
        // The test drags in ten steps of 20 px. At 60 px the start is 50 minutes later, 09:50; the
        // next step, 80 px, would pass the end at 10:00 and is not taken. The expected value
        // therefore depends on the step size.
        QTest::newRow("top edge past the end keeps its last valid start")
            << QPointF(20, 1) << QPointF(0, 200) << at(kToday, 9, 50) << at(kToday, 10)
            << "09:50 - 10:00";
        QTest::newRow("bottom edge down") << QPointF(20, 70) << QPointF(0, 18) << at(kToday, 9)
                                          << at(kToday, 10, 15) << "09:00 - 10:15";
    }

    void movingAndStretchingACard()
    {
        QFETCH(QPointF, pressOffset);
        QFETCH(QPointF, travel);
        Week week({item("t1", at(kToday, 9), at(kToday, 10), "Ler")});
        // Checks the model's signals and indexes for consistency while the drag changes its cards.
        QAbstractItemModelTester tester(week.grid.cards());
        // A copy, so the press position keeps referring to the card's first place while the drag
        // moves the record.
        const Card card = week.grid.cards()->records().first();
        QSignalSpy resets(week.grid.cards(), &QAbstractItemModel::modelReset);
        const QPointF from(card.x + pressOffset.x(), card.y + pressOffset.y());
        QCOMPARE(week.grid.press(from.x(), from.y()), WeeklyCalendarController::Press::Card);
        // Travel in small steps, as a pointer does.
        for (int step = 1; step <= 10; ++step)
            week.grid.drag(from.x() + travel.x() * step / 10, from.y() + travel.y() * step / 10);
        // Read before release(): the new times reach the stored item during the drag itself.
        QTEST(week.stored("t1").start, "start");
        QTEST(week.stored("t1").end, "end");
        QFETCH(QString, tooltip);
        if (!tooltip.isEmpty())
            QCOMPARE(week.grid.tooltipText(), tooltip);
        // The moved card's click is swallowed; nothing was rebuilt.
        QCOMPARE(week.grid.release(from.x() + travel.x(), from.y() + travel.y()), QString());
        QCOMPARE(week.grid.tooltipText(), QString());
        QCOMPARE(resets.size(), 0);
    }

    void aPressWithoutTravelOpensTheCard()
    {
        CalendarItem google = item("google-1", at(kToday, 12), at(kToday, 13), "Voo", false);
        google.isGoogleEvent = true;
        Week week({item("t1", at(kToday, 9), at(kToday, 10)), google});
        const Card task = week.grid.cards()->records().at(0);
        const Card event = week.grid.cards()->records().at(1);
        week.grid.press(task.x + 10, task.y + 20);
        week.grid.drag(task.x + 12, task.y + 22); // within 3 px
        QCOMPARE(week.grid.release(task.x + 12, task.y + 22), QStringLiteral("t1"));
        QCOMPARE(week.stored("t1").start, at(kToday, 9));
        // Google's cards do not move, but open.
        week.grid.press(event.x + 10, event.y + 20);
        week.grid.drag(event.x + 10, event.y + 120);
        QCOMPARE(week.stored("google-1").start, at(kToday, 12));
        // Although the pointer travelled 100 px, the id comes back, because the card did not move.
        // A click is swallowed when a card was moved, not whenever the pointer was.
        QCOMPARE(week.grid.release(event.x + 10, event.y + 120), QStringLiteral("google-1"));
        QCOMPARE(week.grid.cardAt(event.x + 1, event.y + 1), QStringLiteral("google-1"));
    }

    void droppingATaskFromTheList()
    {
        Week week({});
        DraggedTask task;
        task.id = "t9";
        task.title = "Relatório";
        task.estimateMinutes = 20;
        const qreal thursday = kTimeColumnWidth + 4 * 100 + 10;
        // 750 px is minute 625, or 10:25, and the drop starts at the quarter before it, 10:15. The
        // estimate of 20 minutes gives the end.
        const QVariantMap preview = week.grid.dragOver(thursday, 10 * 72 + 30, task).toMap();
        QCOMPARE(preview.value("start").toDateTime(), at(kToday.addDays(1), 10, 15));
        QCOMPARE(preview.value("end").toDateTime(), at(kToday.addDays(1), 10, 35));
        QCOMPARE(week.grid.previewLabel(), QStringLiteral("10:15 – 10:35"));
        // The preview has the place of a lone card: 4 px margins leave 92 of 100 px, and 20
        // minutes are 24 px high.
        QCOMPARE(week.grid.previewRect(),
                 QRectF(kTimeColumnWidth + 400 + 4, 615 * kPxPerMinute, 92, 24));
        // Over the time column the preview stays where it was.
        QVERIFY(week.grid.dragOver(20, 30, task).isValid());
        QVERIFY(week.grid.previewVisible());
        // A scheduled task keeps its own length.
        task.scheduleId = "s1";
        // The length of the schedule, given in milliseconds, takes precedence over the estimate of
        // 20 minutes that is still set.
        task.scheduleDurationMs = 45 * 60000.0;
        week.grid.dragOver(thursday, 10 * 72, task);
        QCOMPARE(week.grid.previewLabel(), QStringLiteral("10:00 – 10:45"));
        week.grid.clearPreview();
        QVERIFY(!week.grid.previewVisible());
    }

    void theCurrentTimeLine()
    {
        Week week({});
        // Created after the fixture has set the clock to 08:00, so that first setting is not
        // counted.
        QSignalSpy redraws(&week.grid, &WeeklyCalendarController::nowChanged);
        week.grid.setNow(at(kToday, 9, 30));
        QVERIFY(week.grid.nowVisible());
        QCOMPARE(week.grid.nowX(), kTimeColumnWidth + 3 * 100);
        QCOMPARE(week.grid.nowY(), 9.5 * 72);
        QCOMPARE(week.grid.nowLabel(), QStringLiteral("09:30"));
        QCOMPARE(redraws.size(), 1);
        // 15 s later the line has not moved a whole pixel: no redraw.
        week.grid.setNow(QDateTime(kToday, QTime(9, 30, 15)));
        QCOMPARE(redraws.size(), 1);
        week.grid.setNow(QDateTime(kToday, QTime(9, 31, 0)));
        QCOMPARE(redraws.size(), 2);
        // A week without today has no line.
        week.grid.setNow(at(kToday.addDays(10), 9));
        QVERIFY(!week.grid.nowVisible());
    }

    void theWeekIsReportedOnlyWhileShown()
    {
        Week week({});
        QSignalSpy ranges(&week.view, &CalendarView::googleRangeStartChanged);
        week.view.setFocusDate(week.view.focusDate().addDays(7));
        QCOMPARE(ranges.size(), 0);
        // Turning the week while the grid is inactive reported nothing; becoming active now makes
        // up for it with a single signal for the week that is current by then.
        week.grid.setActive(true);
        QCOMPARE(ranges.size(), 1);
        QCOMPARE(week.view.googleRangeStart(), at(kSunday.addDays(7), 0));
        // The range runs to the last millisecond of Saturday, so its end is inclusive and not the
        // midnight after it.
        QCOMPARE(week.view.googleRangeEnd(),
                 QDateTime(kSunday.addDays(13), QTime(23, 59, 59, 999)));
        const QVariantMap first = week.grid.dayHeaders().first().toMap();
        QCOMPARE(first.value("weekday").toString(), QStringLiteral("dom"));
        QCOMPARE(first.value("day").toInt(), 20);
        QCOMPARE(week.grid.hourLabels().first(), QStringLiteral("01h"));
        // Midnight has no label: the list starts with the first full hour and has 23 entries, not
        // 24.
        QCOMPARE(week.grid.hourLabels().size(), 23);
    }

    // The event card's rules.

    void whatTheCardAllows_data()
    {
        QTest::addColumn<CalendarItem>("it");
        QTest::addColumn<QString>("allowed"); // c t h s d r x, or - when not
        QTest::addColumn<QString>("label");
        CalendarItem open = item("t1", at(kToday, 9), at(kToday, 10));
        // The variants are copies, so each starts from the values its source has at that moment;
        // changes to open or event belong above the copies.
        CalendarItem done = open;
        done.status = TaskStatus::Completed;
        CalendarItem event = item("e1", at(kToday, 9), at(kToday, 10), "Dentista", false);
        event.type = "";
        CalendarItem cancelled = event;
        cancelled.isCanceled = true;
        CalendarItem google = event;
        google.isGoogleEvent = true;
        google.type = "Google Calendar";
        QTest::newRow("open task") << open << "cthsdrx"
                                   << "Casa";
        QTest::newRow("completed task") << done << "------x"
                                        << "Casa";
        QTest::newRow("event") << event << "------x"
                               << "Evento";
        QTest::newRow("cancelled event") << cancelled << "------x"
                                         << "Evento";
        QTest::newRow("Google event") << google << "-------"
                                      << "Google Calendar";
    }

    void whatTheCardAllows()
    {
        QFETCH(CalendarItem, it);
        const eventcard::Allowed a = eventcard::allowedFor(it);
        // The leading QString makes each + append a character; adding plain chars would sum their
        // codes. The local variable hides the helper written() within this method.
        const QString written = QString(a.category ? 'c' : '-') + (a.title ? 't' : '-') +
                                (a.times ? 'h' : '-') + (a.start ? 's' : '-') +
                                (a.complete ? 'd' : '-') + (a.reschedule ? 'r' : '-') +
                                (a.remove ? 'x' : '-');
        QTEST(written, "allowed");
        QTEST(eventcard::categoryLabel(it), "label");
    }

    void typedTimes_data()
    {
        QTest::addColumn<bool>("editStart");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDateTime>("start"); // invalid: refused
        QTest::addColumn<QDateTime>("end");
        // Editing the start moves the end with it, 10:00 to 14:30, while editing the end leaves
        // the start alone.
        QTest::newRow("start 13:30 keeps the length")
            << true << "13:30" << at(kToday, 13, 30) << at(kToday, 14, 30);
        QTest::newRow("end 08:00 is before the start")
            << false << "08:00" << QDateTime() << QDateTime();
        QTest::newRow("9:5 is no time") << true << "9:5" << QDateTime() << QDateTime();
        QTest::newRow("24:00 is no time") << false << "24:00" << QDateTime() << QDateTime();
        // An unchanged time is answered like a refused one, with no value, so a caller cannot tell
        // the two apart from the result.
        QTest::newRow("the same start changes nothing")
            << true << "09:00" << QDateTime() << QDateTime();
        QTest::newRow("end 10:45") << false << "10:45" << at(kToday, 9) << at(kToday, 10, 45);
    }

    void typedTimes()
    {
        QFETCH(bool, editStart);
        QFETCH(QString, typed);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const CalendarItem it = item("t1", at(kToday, 9), at(kToday, 10));
        const auto edited =
            editStart ? eventcard::editedStart(it, typed) : eventcard::editedEnd(it, typed);
        // An invalid expected start doubles as the sign that no result may come back. When there
        // is one, it holds both times, start first, even if just one was edited.
        QCOMPARE(edited.has_value(), start.isValid());
        if (edited) {
            QCOMPARE(edited->first, start);
            QCOMPARE(edited->second, end);
        }
    }

    void placingTheCardAndTheForm()
    {
        const QSizeF window(1200, 800);
        QCOMPARE(eventcard::placeCard({100, 100}, {240, 200}, window), QPointF(100, 100));
        // Near the bottom-right corner: above and to the left of the pointer.
        QCOMPARE(eventcard::placeCard({1150, 780}, {240, 200}, window), QPointF(910, 580));
        // Fits neither way: pushed inside.
        QCOMPARE(eventcard::placeCard({100, 100}, {240, 795}, window), QPointF(100, 8));
        // The form's size is not passed in. The result keeps 340 px free to the right and 380 px
        // below, and the next check shows that y never goes under 20 while an x of 10 is left as
        // it is.
        QCOMPARE(eventcard::placeForm({1100, 700}, window), QPointF(860, 420));
        QCOMPARE(eventcard::placeForm({10, -50}, window), QPointF(10, 20));
    }
};

// Nothing here draws or measures text, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(TestGridLayout)
#include "tst_gridlayout.moc"
