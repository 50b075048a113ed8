/*
 * Computes the rows of the day list and the times at which tasks are placed, from the arguments
 * alone and with no state kept between calls. buildDayRows() and buildDayList() sort items to
 * their days and leave the layout to rowsOfDay(), which walks the three periods over one sorted
 * list. periodWindow() and wholeDayWindow() give the bounds for listSlot(), which searches for
 * free time, and for placeDrop(), which goes by the neighbours of a gap. An item belongs to the
 * day and period its start falls in, wherever it ends.
 */
#include "daylist.h"

#include <QHash>
#include <algorithm>

namespace orvalo::ui {
namespace {

// Seconds are dropped before rounding: 09:00:40 gives 09:00, 09:07 gives 09:15 and 09:52 gives
// 10:00.
QDateTime toNextQuarter(const QDateTime &moment)
{
    const QTime time = moment.time();
    const QDateTime at(moment.date(), QTime(time.hour(), time.minute()));
    const int past = time.minute() % 15;
    return past == 0 ? at : at.addSecs(qint64(15 - past) * 60);
}

// The period's hours, the last one ending at the next midnight.
TimeSpan periodHours(const QDate &day, DayPeriod period)
{
    switch (period) {
    case DayPeriod::Morning:
        return {QDateTime(day, QTime(0, 0)), QDateTime(day, QTime(12, 0))};
    case DayPeriod::Afternoon:
        return {QDateTime(day, QTime(12, 0)), QDateTime(day, QTime(18, 0))};
    case DayPeriod::Evening:
        break;
    }
    return {QDateTime(day, QTime(18, 0)), QDateTime(day.addDays(1), QTime(0, 0))};
}

bool startsBefore(const CalendarItem &a, const CalendarItem &b)
{
    return a.start < b.start;
}

// `items` all start on `day`.
QList<DayListRow> rowsOfDay(const QDate &day, QList<CalendarItem> items,
                            const std::optional<EntrySpot> &entry, const QDateTime &now)
{
    // The loop below takes items off the front period by period and so needs them by start. Items
    // with equal starts keep the order they came in.
    std::stable_sort(items.begin(), items.end(), startsBefore);
    std::optional<DayPeriod> entryPeriod;
    QString entryAfter;
    if (entry && entry->day == day) {
        if (entry->kind == EntrySpot::Kind::After)
            entryAfter = entry->afterItemId;
        else // the blank day's entry creates in the morning
            entryPeriod =
                entry->kind == EntrySpot::Kind::Period ? entry->period : DayPeriod::Morning;
    } else if (entry && entry->kind == EntrySpot::Kind::After) {
        entryAfter = entry->afterItemId; // the item decides the day
    }

    QList<DayListRow> rows;
    // The extra room covers the three headers and the few Entry and Empty rows.
    rows.reserve(items.size() + 8);
    int lastItemRow = -1;
    int periodLast = -1;
    qsizetype next = 0;
    for (DayPeriod period : kDayPeriods) {
        DayListRow header;
        header.kind = DayListRow::Kind::PeriodHeader;
        header.period = period;
        // The header's count is known only after its items are added. Its index is kept because a
        // reference might not outlive the appends.
        const qsizetype headerAt = rows.size();
        rows.append(header);
        int count = 0;
        // `next` runs on through all three periods, so an item is listed once, in the first period
        // that matches.
        while (next < items.size() && periodOf(items.at(next).start.time()) == period) {
            DayListRow row;
            row.kind = DayListRow::Kind::Item;
            row.period = period;
            row.position = count++;
            row.item = items.at(next++);
            row.done = itemDone(row.item, now);
            row.inFocus = itemInFocus(row.item, now);
            lastItemRow = int(rows.size());
            periodLast = lastItemRow;
            // Read before the row is moved into the list, which may leave its id empty.
            const bool entryHere = !entryAfter.isEmpty() && row.item.id == entryAfter;
            rows.append(std::move(row));
            if (entryHere) {
                DayListRow open;
                open.kind = DayListRow::Kind::Entry;
                open.period = period;
                rows.append(open);
            }
        }
        rows[headerAt].count = count;
        if (count > 0)
            rows[periodLast].lastInPeriod = true;
        // An unset entryPeriod equals no period. The open entry takes the place of the Empty row,
        // or stands below the period's last item, which keeps its lastInPeriod mark.
        if (entryPeriod == period) {
            DayListRow open;
            open.kind = DayListRow::Kind::Entry;
            open.period = period;
            rows.append(open);
        } else if (count == 0) {
            DayListRow empty;
            empty.kind = DayListRow::Kind::Empty;
            empty.period = period;
            rows.append(empty);
        }
    }
    if (lastItemRow >= 0)
        rows[lastItemRow].lastOfDay = true;
    return rows;
}

} // namespace

QString periodKey(DayPeriod period)
{
    switch (period) {
    case DayPeriod::Morning:
        return QStringLiteral("manha");
    case DayPeriod::Afternoon:
        return QStringLiteral("tarde");
    case DayPeriod::Evening:
        break;
    }
    return QStringLiteral("noite");
}

DayPeriod periodOf(const QTime &start)
{
    if (start.hour() < 12)
        return DayPeriod::Morning;
    if (start.hour() < 18)
        return DayPeriod::Afternoon;
    return DayPeriod::Evening;
}

std::optional<TimeSpan> periodWindow(const QDate &day, DayPeriod period, const DayWindow &window)
{
    const TimeSpan hours = periodHours(day, period);
    const TimeSpan user{QDateTime(day, window.start), QDateTime(day, window.end)};
    // With a user window of 08:00 to 17:00 the morning becomes 08:00 to 12:00 and the afternoon
    // 12:00 to 17:00. The evening would run from 18:00 to 17:00 and is none.
    const TimeSpan cut{std::max(hours.start, user.start), std::min(hours.end, user.end)};
    if (!(cut.start < cut.end))
        return std::nullopt;
    return cut;
}

TimeSpan wholeDayWindow(const QDate &day, const QString &start, const QString &end)
{
    const QTime from = QTime::fromString(start, QStringLiteral("HH:mm"));
    const QTime to = QTime::fromString(end, QStringLiteral("HH:mm"));
    return {QDateTime(day, from.isValid() ? from : QTime(0, 0)),
            to.isValid() ? QDateTime(day, to) : QDateTime(day.addDays(1), QTime(0, 0))};
}

TimeSpan listSlot(const TimeSpan &window, int minutes, const QList<BusyItem> &busy,
                  const std::optional<QDateTime> &earliest)
{
    const qint64 length = qint64(minutes) * 60;
    const QDate day = window.start.date();
    QDateTime cursor =
        earliest && *earliest > window.start && *earliest < window.end ? *earliest : window.start;
    // Rounding can carry the cursor to the window's end or beyond. The loop is then skipped and
    // the fallback below answers.
    cursor = toNextQuarter(cursor);
    const QDateTime first = cursor;

    QList<BusyItem> taken;
    for (const BusyItem &item : busy)
        if (item.start.date() == day && item.start != item.end)
            taken.append(item);
    std::sort(taken.begin(), taken.end(),
              [](const BusyItem &a, const BusyItem &b) { return a.start < b.start; });

    for (; cursor < window.end; cursor = cursor.addSecs(15 * 60)) {
        const QDateTime candidateEnd = cursor.addSecs(length);
        if (candidateEnd > window.end)
            break; // later candidates end later still
        // Touching ends do not collide. With 09:00 to 09:40 taken and 30 minutes wanted from
        // 09:00, the starts 09:00, 09:15 and 09:30 lie inside the item, and 09:45 to 10:15 is the
        // answer.
        const bool free = std::none_of(taken.cbegin(), taken.cend(), [&](const BusyItem &item) {
            const bool startsInside = cursor >= item.start && cursor < item.end;
            const bool endsInside = candidateEnd > item.start && candidateEnd <= item.end;
            const bool covers = cursor <= item.start && candidateEnd >= item.end;
            return startsInside || endsInside || covers;
        });
        if (free)
            return {cursor, candidateEnd};
    }
    // The fallback keeps the full length, so it may overlap busy items or run past the window's
    // end.
    return {first, first.addSecs(length)};
}

std::optional<TimeSpan> placeDrop(const DropPlacement &drop)
{
    if (!drop.window)
        return std::nullopt;
    const qint64 length = drop.lengthSecs;
    QDateTime start;
    if (drop.neighbours.isEmpty()) {
        start = drop.window->start;
    } else {
        // With at least one neighbour and the index clamped, `previous` and `following` are never
        // both null. The anchor below relies on that.
        const int index = std::clamp(drop.index, 0, int(drop.neighbours.size()));
        const TimeSpan *previous = index > 0 ? &drop.neighbours.at(index - 1) : nullptr;
        const TimeSpan *following =
            index < drop.neighbours.size() ? &drop.neighbours.at(index) : nullptr;
        QDateTime anchor;
        // The middle of the gap decides the side. Between 09:00-10:00 and 12:00-13:00 it is 11:00,
        // so a 30 minute task from 08:00 lands at 10:00 and one from 14:00 at 11:30.
        if (previous && following)
            anchor = previous->end.addMSecs(previous->end.msecsTo(following->start) / 2);
        else
            anchor = previous ? previous->end : following->start;
        if (!drop.formerStart || anchor >= *drop.formerStart) {
            start = previous ? previous->end : drop.window->start;
        } else {
            const QDateTime end = following ? following->start : drop.window->end;
            start = end.addSecs(-length);
        }
    }
    // A neighbour that ends after midnight, or counting back from an early start, can leave the
    // day. The clock time is kept and the date set to the target day.
    if (start.date() != drop.day)
        start = QDateTime(drop.day, start.time());
    return TimeSpan{start, start.addSecs(length)};
}

// The prefix keeps the kinds apart. The entry has the same key wherever it is open, as a list has
// at most one spot for it.
QString DayListRow::key() const
{
    switch (kind) {
    case Kind::PeriodHeader:
        return QStringLiteral("h:") + periodKey(period);
    case Kind::Item:
        return QStringLiteral("i:") + item.id;
    case Kind::Empty:
        return QStringLiteral("e:") + periodKey(period);
    case Kind::Entry:
        break;
    }
    return QStringLiteral("n:entry");
}

// A task is done only when it is completed, however late it is. Anything else is done once its end
// has passed.
bool itemDone(const CalendarItem &item, const QDateTime &now)
{
    if (item.isTask())
        return item.isCompleted();
    return item.end < now;
}

bool itemInFocus(const CalendarItem &item, const QDateTime &now)
{
    return item.isTask() && !itemDone(item, now) && item.start <= now && now < item.end;
}

QList<DayListRow> buildDayRows(const QDate &day, const QList<CalendarItem> &items,
                               const std::optional<EntrySpot> &entry, const QDateTime &now)
{
    QList<CalendarItem> ofDay;
    for (const CalendarItem &item : items)
        if (item.start.date() == day)
            ofDay.append(item);
    return rowsOfDay(day, std::move(ofDay), entry, now);
}

QList<QList<DayListRow>> buildDayList(const QList<QDate> &days, const QList<CalendarItem> &items,
                                      const std::optional<EntrySpot> &entry, const QDateTime &now)
{
    // Maps a day to its column so that one pass hands out the items. Items on days not shown are
    // dropped, and a day listed twice gets its items in the later column.
    QHash<QDate, qsizetype> column;
    for (qsizetype i = 0; i < days.size(); ++i)
        column.insert(days.at(i), i);
    QList<QList<CalendarItem>> ofDay(days.size());
    for (const CalendarItem &item : items) {
        const auto found = column.constFind(item.start.date());
        if (found != column.constEnd())
            ofDay[found.value()].append(item);
    }
    QList<QList<DayListRow>> out;
    out.reserve(days.size());
    for (qsizetype i = 0; i < days.size(); ++i)
        out.append(rowsOfDay(days.at(i), std::move(ofDay[i]), entry, now));
    return out;
}

} // namespace orvalo::ui
