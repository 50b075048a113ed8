#include "service/assistant/draftplanner.h"

#include "service/planning/categories.h"

#include <QDateTime>
#include <algorithm>

namespace orvalo::service::assistant {

using planning::Interval;

static constexpr qint64 kMinuteMs = 60 * 1000;
static constexpr qint64 kQuarterMs = 15 * kMinuteMs;

QDate PlanningContext::today() const
{
    return QDateTime::fromMSecsSinceEpoch(now, zone).date();
}

// Minute 1440 is the end of the day, which QTime cannot express as 24:00, so it becomes midnight
// of the next day.
static qint64 at(const QDate &day, int minute, const QTimeZone &zone)
{
    if (minute >= 24 * 60)
        return QDateTime(day.addDays(1), QTime(0, 0), zone).toMSecsSinceEpoch();
    return QDateTime(day, QTime(minute / 60, minute % 60), zone).toMSecsSinceEpoch();
}

QDate itemDay(const Item &item, const PlanningContext &context)
{
    if (item.day)
        return *item.day;
    const QDate today = context.today();
    // "Às 10h" said in the afternoon means tomorrow's ten o'clock.
    if (item.minute && at(today, *item.minute, context.zone) < context.now)
        return today.addDays(1);
    return today;
}

// The ends are exclusive: a slot from 9:00 to 10:00 does not clash with one from 10:00 to 11:00.
static bool overlaps(const Interval &slot, const QList<Interval> &taken)
{
    for (const Interval &other : taken) {
        if (slot.start < other.end && other.start < slot.end)
            return true;
    }
    return false;
}

// The lunch pause of that day: the pause that covers the middle of the day.
static std::optional<planning::RoutineWindow> lunchPause(const QDate &day,
                                                         const PlanningContext &context)
{
    // Routine windows count Sunday as 0, while Qt gives 7; the remainder converts it and leaves
    // the other days as they are.
    const int weekday = day.dayOfWeek() % 7;
    for (const planning::RoutineWindow &pause : context.blocked) {
        // Any pause that touches the time between 11:00 and 15:00 counts, and the first in the
        // list wins. A pause that ends at or before its own start, such as one running past
        // midnight, is ignored.
        if (pause.appliesOn(weekday) && pause.startMinute < 15 * 60 && pause.endMinute > 11 * 60 &&
            pause.endMinute > pause.startMinute)
            return pause;
    }
    return std::nullopt;
}

// Where in the day a task said to be "de manhã", "cedo" or "depois do almoço" may start.
static std::optional<planning::RoutineWindow> partWindow(DayPart part, const QDate &day,
                                                         const PlanningContext &context)
{
    switch (part) {
    case DayPart::Morning:
        return planning::RoutineWindow{6 * 60, 12 * 60, {}};
    case DayPart::Early:
        // At least three hours long and never ending before noon: a day starting at 8:00 gives
        // 8:00 to 12:00, one starting at 10:00 gives 10:00 to 13:00.
        return planning::RoutineWindow{
            context.dayStartMinute, std::max(context.dayStartMinute + 3 * 60, 12 * 60), {}};
    case DayPart::Afternoon:
        return planning::RoutineWindow{12 * 60, 18 * 60, {}};
    case DayPart::LateAfternoon:
        return planning::RoutineWindow{16 * 60, 19 * 60, {}};
    case DayPart::AfterLunch: {
        const auto lunch = lunchPause(day, context);
        // Starts when the lunch pause ends, or at 13:00 without one, and lasts at least four
        // hours. A pause ending at 14:30 gives 14:30 to 18:30.
        const int from = lunch ? lunch->endMinute : 13 * 60;
        return planning::RoutineWindow{from, std::max(from + 4 * 60, 18 * 60), {}};
    }
    case DayPart::Evening:
        return planning::RoutineWindow{18 * 60, 24 * 60, {}};
    case DayPart::None:
        break;
    }
    return std::nullopt;
}

// "Às 5" when the day starts at 8 is five in the afternoon; "às 9" is nine.
static void settleSpokenHour(Item &item, const PlanningContext &context)
{
    if (!item.spokenHour || !item.minute)
        return;
    // Cleared so the hour is settled once; a later call must not judge it again.
    item.spokenHour = false;
    const int afternoon = *item.minute + 12 * 60;
    // With a day from 8:00 to 22:00, five o'clock is minute 300, before 480, and 1020 is before
    // 1320, so it becomes 17:00. If the afternoon reading fell outside the day, the hour stays as
    // said.
    if (*item.minute < context.dayStartMinute && afternoon < context.dayEndMinute)
        item.minute = afternoon;
}

// The end of the item before, when this one was said to come after it on the same day.
static std::optional<qint64> afterPrevious(const QList<Item> &items,
                                           const QList<std::optional<Interval>> &placements,
                                           qsizetype i, const QDate &day,
                                           const PlanningContext &context)
{
    // Only a neighbour that already has a placement counts. Items are not placed in list order, so
    // the one before may still be waiting, and then the wish has no effect.
    if (!items.at(i).afterPrevious || i == 0 || !placements.at(i - 1))
        return std::nullopt;
    const qint64 end = placements.at(i - 1)->end;
    if (QDateTime::fromMSecsSinceEpoch(placements.at(i - 1)->start, context.zone).date() != day)
        return std::nullopt;
    const qint64 dayStart = at(day, 0, context.zone);
    const qint64 now = (context.now + kQuarterMs - 1) / kQuarterMs * kQuarterMs;
    // The previous item may have ended before now, so today's result is never earlier than the
    // next quarter hour.
    return std::max({end, dayStart, day == context.today() ? now : dayStart});
}

QList<std::optional<Interval>> planItems(QList<Item> &items, const PlanningContext &context)
{
    const QDate today = context.today();
    const qint64 earliestToday = (context.now + kQuarterMs - 1) / kQuarterMs * kQuarterMs;
    QList<std::optional<Interval>> placements(items.size());
    QList<Interval> taken = context.busy;
    auto length = [](const Item &item) { return qint64(item.estimate) * kMinuteMs; };

    // The slot is as long as the draft says, so the calendar gets the length the user saw.
    for (Item &item : items) {
        item.estimate = std::clamp(item.estimate, kShortestTask, kLongestTask);
        settleSpokenHour(item, context);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        if (!item.minute)
            continue;
        const qint64 start = at(itemDay(item, context), *item.minute, context.zone);
        placements[i] = Interval{start, start + length(item)};
        taken.append(*placements[i]);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const Item &item = items.at(i);
        if (item.minute || item.changed || !item.plannedStart || item.timeUnclear)
            continue;
        const QDate day = itemDay(item, context);
        const Interval slot{*item.plannedStart, *item.plannedStart + length(item)};
        const bool sameDay = QDateTime::fromMSecsSinceEpoch(slot.start, context.zone).date() == day;
        const bool stillAhead = day > today || slot.start >= earliestToday;
        if (sameDay && stillAhead && !overlaps(slot, taken)) {
            placements[i] = slot;
            taken.append(slot);
        }
    }
    planning::DayPlanner planner(context.zone, context.dayStartMinute, context.dayEndMinute);
    planner.setHorizonDays(1);
    for (const planning::RoutineWindow &window : context.blocked)
        planner.addBlocked(window);
    for (const Interval &interval : taken)
        planner.addBusy(interval);
    // Tasks asked for a part of the day get it before the others fill in around them.
    QList<qsizetype> order;
    auto constrained = [](const Item &item) { return item.part != DayPart::None || item.until; };
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (constrained(items.at(i)))
            order.append(i);
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!constrained(items.at(i)))
            order.append(i);
    }
    for (const qsizetype i : order) {
        Item &item = items[i];
        if (placements.at(i)) {
            item.plannedStart = placements.at(i)->start;
            continue;
        }
        item.plannedStart.reset();
        const QDate day = itemDay(item, context);
        // A time that could not be read is not guessed: the item waits for one.
        if (day < today || item.timeUnclear)
            continue;
        planning::PlannedTask task;
        task.minutes = int(length(item) / kMinuteMs);
        task.preferred = partWindow(item.part, day, context);
        // Due by a time: it has to end by then, in the part of the day asked for if any.
        if (item.until) {
            planning::RoutineWindow due =
                task.preferred.value_or(planning::RoutineWindow{0, 24 * 60, {}});
            due.endMinute = std::min(due.endMinute, *item.until);
            task.preferred = due;
        }
        bool groupHabit = false;
        if (!task.preferred) {
            const auto preferred = context.preferred.find(planning::nameKey(item.group));
            if (preferred != context.preferred.end()) {
                task.preferred = *preferred;
                groupHabit = true;
            }
        }
        const qint64 notBefore = day == today ? earliestToday : at(day, 0, context.zone);
        placements[i] = planner.place(
            task, afterPrevious(items, placements, i, day, context).value_or(notBefore));
        // "Depois" orders the day when it can; it never leaves a task out.
        if (!placements.at(i) && item.afterPrevious)
            placements[i] = planner.place(task, notBefore);
        // A category's usual hours are a wish; the morning the user asked for is not.
        if (!placements.at(i) && groupHabit) {
            task.preferred.reset();
            placements[i] = planner.place(task, notBefore);
        }
        if (placements.at(i))
            item.plannedStart = placements.at(i)->start;
    }
    return placements;
}

} // namespace orvalo::service::assistant
