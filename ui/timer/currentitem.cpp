/*
 * Finds the calendar item under way and turns it into the record the task window counts down. The
 * result of findCurrentItem() feeds syncedRecord(), which merges it with the stored record, if
 * there is one. Neither writes anything; storing the result is up to the caller.
 */
#include "currentitem.h"

#include <cmath>

namespace orvalo::ui {
namespace {

constexpr double kMinuteMs = 60000.0;

QString typeOf(const CalendarItem &item)
{
    return item.type.isEmpty() ? QStringLiteral("Geral") : item.type;
}

} // namespace

std::optional<CurrentItem> findCurrentItem(const QList<CalendarItem> &items, const QDateTime &now)
{
    for (const CalendarItem &item : items) {
        // Both ends are inclusive, so when one item ends at 15:00 and another starts then, the one
        // listed first wins at that instant.
        if (!item.start.isValid() || !item.end.isValid() || now < item.start || item.end < now)
            continue;
        if (item.status != TaskStatus::ToDo)
            continue;
        const double length = double(item.start.msecsTo(item.end)) / kMinuteMs;
        const double elapsed = double(item.start.msecsTo(now)) / kMinuteMs;
        // Rounded to the nearest minute, not up: 20 minutes into an hour leaves 40 with a progress
        // of 33.
        CurrentItem current{item, int(std::lround(std::max(0.0, length - elapsed))), 0};
        // An item of zero length keeps a progress of 0, which avoids dividing by zero.
        if (length > 0)
            current.progress = int(std::lround(std::min(100.0, elapsed / length * 100.0)));
        return current;
    }
    return std::nullopt;
}

QString startNoticeBody(const CalendarItem &item)
{
    return QStringLiteral("Agora às ") + item.start.toLocalTime().toString(QStringLiteral("HH:mm"));
}

ActiveTaskRecord syncedRecord(const std::optional<ActiveTaskRecord> &stored,
                              const CurrentItem &current)
{
    const CalendarItem &item = current.item;
    ActiveTaskRecord record;
    // Copying the whole stored record keeps its end, pause and status. A different id starts from
    // a fresh record, so an earlier item's pause does not carry over.
    if (stored && stored->id == item.id) {
        record = *stored;
    } else {
        record.timeRemaining = current.remainingMinutes;
        record.startTime = item.start;
        record.endTime = item.end;
        record.totalDuration = int(std::lround(double(item.start.msecsTo(item.end)) / kMinuteMs));
        record.paused = false;
        record.remainingMs = qint64(record.totalDuration) * 60000;
    }
    // Set in both cases, so a new title, category or progress reaches an item whose timing is
    // kept.
    record.id = item.id;
    record.title = item.title;
    record.progress = current.progress;
    record.eventType = typeOf(item);
    record.categoryId = item.categoryId;
    record.categoryColor = item.categoryColor;
    return record;
}

} // namespace orvalo::ui
