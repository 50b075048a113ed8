/*
 * Finds room for tasks in a user's days. For each day freeWindows takes the day's limits, narrows
 * them to a preferred routine and cuts out blocked and busy times; place then takes the first gap
 * that is long enough. A slot found joins m_busy, so the order of the calls decides which task
 * gets the earlier gap. Blocked times, busy times and the horizon count only for calls to place
 * made after they are set.
 */
#include "service/planning/dayplanner.h"

#include <QDateTime>
#include <algorithm>

namespace orvalo::service::planning {

static constexpr qint64 kMinuteMs = 60 * 1000;
// Slots start on a five-minute mark, as people write them down.
static constexpr qint64 kStepMs = 5 * kMinuteMs;

DayPlanner::DayPlanner(const QTimeZone &zone, int dayStartMinute, int dayEndMinute)
    : m_zone(zone), m_dayStart(dayStartMinute), m_dayEnd(dayEndMinute)
{}

// QTime has no 24:00, so minute 1440 becomes midnight of the next day. Building from the local
// date and time keeps 08:00 at 08:00 on days when the clocks change.
qint64 DayPlanner::at(const QDate &day, int minute) const
{
    if (minute >= 24 * 60)
        return QDateTime(day.addDays(1), QTime(0, 0), m_zone).toMSecsSinceEpoch();
    return QDateTime(day, QTime(minute / 60, minute % 60), m_zone).toMSecsSinceEpoch();
}

// Removes `cut` from every interval of `windows`.
static void subtract(QList<Interval> &windows, const Interval &cut)
{
    // A cut inside a window splits it: 9 to 12 without 10 to 11 leaves 9 to 10 and 11 to 12.
    // Intervals that only touch do not overlap.
    QList<Interval> result;
    for (const Interval &window : windows) {
        if (cut.end <= window.start || cut.start >= window.end) {
            result.append(window);
            continue;
        }
        if (cut.start > window.start)
            result.append({window.start, cut.start});
        if (cut.end < window.end)
            result.append({cut.end, window.end});
    }
    windows = result;
}

QList<Interval> DayPlanner::freeWindows(const QDate &day, const PlannedTask &task) const
{
    // Qt counts Monday as 1 and Sunday as 7; routines count Sunday as 0.
    const int weekday = day.dayOfWeek() % 7;
    int start = m_dayStart;
    int end = m_dayEnd;
    if (task.preferred) {
        if (!task.preferred->appliesOn(weekday) ||
            task.preferred->endMinute <= task.preferred->startMinute)
            return {};
        start = std::max(start, task.preferred->startMinute);
        end = std::min(end, task.preferred->endMinute);
    }
    if (end <= start)
        return {};
    QList<Interval> windows{{at(day, start), at(day, end)}};
    for (const RoutineWindow &blocked : m_blocked) {
        if (!blocked.appliesOn(weekday))
            continue;
        if (blocked.endMinute > blocked.startMinute) {
            subtract(windows, {at(day, blocked.startMinute), at(day, blocked.endMinute)});
        } else {
            // A pause across midnight covers the end of this day and the start of it.
            subtract(windows, {at(day, blocked.startMinute), at(day, 24 * 60)});
            subtract(windows, {at(day, 0), at(day, blocked.endMinute)});
        }
    }
    for (const Interval &busy : m_busy)
        subtract(windows, busy);
    return windows;
}

std::optional<Interval> DayPlanner::place(const PlannedTask &task, qint64 notBefore)
{
    const qint64 length = qint64(std::max(task.minutes, 1)) * kMinuteMs;
    // Rounds up to the next mark: 10:02 becomes 10:05, and 10:05 stays.
    const qint64 earliest = (notBefore + kStepMs - 1) / kStepMs * kStepMs;
    const QDate first = QDateTime::fromMSecsSinceEpoch(notBefore, m_zone).date();
    for (int offset = 0; offset < m_horizonDays; ++offset) {
        const QDate day = first.addDays(offset);
        QList<Interval> windows = freeWindows(day, task);
        std::sort(windows.begin(), windows.end(),
                  [](const Interval &a, const Interval &b) { return a.start < b.start; });
        for (const Interval &window : windows) {
            qint64 start = std::max(window.start, earliest);
            // Rounded again because a window can begin off the mark, for example after a busy time
            // ending at 9:07.
            start = (start + kStepMs - 1) / kStepMs * kStepMs;
            if (start + length <= window.end) {
                const Interval slot{start, start + length};
                m_busy.append(slot);
                return slot;
            }
        }
    }
    return std::nullopt;
}

} // namespace orvalo::service::planning
