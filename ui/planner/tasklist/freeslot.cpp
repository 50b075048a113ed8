/*
 * Places a slot of a given length on the user's calendar. Pauses become dated intervals, join the
 * calendar items in one busy list, and the search tries quarter-hour starts against that list
 * inside the day window. A second, simpler path only pushes a slot past the pauses and looks at
 * neither the window nor the items. The functions keep no state between calls: the present moment
 * is handed in.
 */
#include "freeslot.h"

#include <algorithm>

namespace orvalo::ui {
namespace {

QTime readTime(const QString &text, QTime fallback)
{
    const QTime time = QTime::fromString(text, QStringLiteral("HH:mm"));
    return time.isValid() ? time : fallback;
}

// Minutes raised to the next quarter of an hour (a full hour carries
// over), seconds cleared.
QDateTime toNextQuarter(const QDateTime &moment)
{
    const QTime time = moment.time();
    // 10:15:40 becomes 10:15, 10:16 becomes 10:30, and 23:50 becomes 00:00 of the next day.
    const QDateTime at(moment.date(), QTime(time.hour(), time.minute()));
    const int past = time.minute() % 15;
    return past == 0 ? at : at.addSecs(qint64(15 - past) * 60);
}

} // namespace

DayWindow DayWindow::fromTexts(const QString &start, const QString &end)
{
    // The defaults double as fallbacks, each text on its own: an unreadable start with "18:00"
    // gives 08:00 to 18:00.
    DayWindow window;
    window.start = readTime(start, window.start);
    window.end = readTime(end, window.end);
    return window;
}

DayWindow DayWindow::of(const std::optional<UserProfile> &profile)
{
    return profile ? fromTexts(profile->startTime.value_or(QString()),
                               profile->endTime.value_or(QString()))
                   : DayWindow();
}

QList<BusyItem> busyOn(const QDate &day, const QList<Routine> &pauses,
                       const QList<CalendarItem> &items)
{
    QList<BusyItem> busy = pausesOn(day, pauses);
    busy.reserve(busy.size() + items.size());
    for (const CalendarItem &item : items)
        busy.append({item.id, item.start, item.end});
    return busy;
}

std::pair<QDateTime, QDateTime> findFreeSlot(const QDate &day, int minutes,
                                             const QList<BusyItem> &busy, const DayWindow &window,
                                             const QDateTime &now, const QString &ignoreId)
{
    const qint64 length = qint64(minutes) * 60;
    const QDateTime windowEnd(day, window.end);
    QDateTime cursor(day, window.start);
    // Once today's window is over the cursor is at or past its end, so the search below is skipped
    // and tomorrow is returned.
    if (day == now.date() && now > cursor)
        cursor = now;
    cursor = toNextQuarter(cursor);

    QList<BusyItem> taken;
    for (const BusyItem &item : busy) {
        // Without the empty test, the default `ignoreId` would drop items that have no id.
        if (item.id == ignoreId && !ignoreId.isEmpty())
            continue;
        if (item.start.date() != day || item.start == item.end)
            continue;
        taken.append(item);
    }
    std::sort(taken.begin(), taken.end(),
              [](const BusyItem &a, const BusyItem &b) { return a.start < b.start; });

    // For 30 minutes from 08:45 with 09:00–10:00 taken, the starts up to 09:45 fail and 10:00 is
    // returned: a slot may touch an item's edge, or end right at the window's end.
    while (cursor < windowEnd) {
        const QDateTime candidateEnd = cursor.addSecs(length);
        bool fits = candidateEnd <= windowEnd;
        for (const BusyItem &item : std::as_const(taken)) {
            if (!fits)
                break;
            const bool startsInside = cursor >= item.start && cursor < item.end;
            const bool endsInside = candidateEnd > item.start && candidateEnd <= item.end;
            // Catches an item shorter than the slot, with neither end of the slot inside it:
            // 09:00–10:00 over 09:15–09:30.
            const bool covers = cursor <= item.start && candidateEnd >= item.end;
            fits = !(startsInside || endsInside || covers);
        }
        if (fits)
            return {cursor, candidateEnd};
        cursor = cursor.addSecs(15 * 60);
    }
    const QDateTime nextDay(day.addDays(1), window.start);
    return {nextDay, nextDay.addSecs(length)};
}

QList<BusyItem> pausesOn(const QDate &day, const QList<Routine> &pauses)
{
    QList<BusyItem> busy;
    auto onWeekday = [](const Routine &pause, const QDate &date) {
        // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0.
        return pause.daysOfWeek.isEmpty() || pause.daysOfWeek.contains(date.dayOfWeek() % 7);
    };
    for (const Routine &pause : pauses) {
        const QTime start = QTime::fromString(pause.startTime.value_or(QString()), u"HH:mm");
        const QTime end = QTime::fromString(pause.endTime.value_or(QString()), u"HH:mm");
        if (!start.isValid() || !end.isValid() || start == end)
            continue;
        const QString id = QStringLiteral("pause:") + pause.id;
        // A Monday pause of 22:00–06:00 gives 22:00 to midnight for Monday, and 00:00–06:00 when
        // asked for Tuesday. The split lets both pieces pass findFreeSlot's test on the start
        // date.
        if (onWeekday(pause, day))
            busy.append(
                {id, QDateTime(day, start),
                 end > start ? QDateTime(day, end) : QDateTime(day.addDays(1), QTime(0, 0))});
        // The tail of yesterday's pause that ran past midnight.
        if (end < start && onWeekday(pause, day.addDays(-1)))
            busy.append({id, QDateTime(day, QTime(0, 0)), QDateTime(day, end)});
    }
    return busy;
}

std::pair<QDateTime, QDateTime> clearOfPauses(QDateTime start, qint64 lengthSecs,
                                              const QList<BusyItem> &pauses)
{
    // Each move goes later, past one pause: as many moves as pauses at most.
    for (qsizetype round = 0; round <= pauses.size(); ++round) {
        const QDateTime end = start.addSecs(lengthSecs);
        const auto touched = std::find_if(pauses.cbegin(), pauses.cend(), [&](const BusyItem &p) {
            return start < p.end && end > p.start;
        });
        if (touched == pauses.cend())
            break;
        // `start` lay before this end, so the move is strictly later and that pause can't be
        // touched again. 30 minutes at 11:45 with pauses 12:00–13:00 and 13:15–13:30 go to 13:00,
        // then to 13:30.
        start = touched->end;
    }
    return {start, start.addSecs(lengthSecs)};
}

} // namespace orvalo::ui
