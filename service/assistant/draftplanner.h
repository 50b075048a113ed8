#pragma once

#include "service/assistant/item.h"
#include "service/planning/dayplanner.h"

#include <QHash>
#include <QTimeZone>

namespace orvalo::service::assistant {

// What planning needs to know about the user's days.
struct PlanningContext
{
    QTimeZone zone = QTimeZone::systemTimeZone();
    qint64 now = 0;
    int dayStartMinute = 8 * 60;
    int dayEndMinute = 22 * 60;
    QList<planning::RoutineWindow> blocked;
    // Existing schedules of the user.
    QList<planning::Interval> busy;
    // Preferred routine windows by folded group name.
    QHash<QString, planning::RoutineWindow> preferred;

    QDate today() const;
};

// The slot of each item (none when it fits nowhere on its day). Items with a time of
// their own keep it; the others get the first free gap of their day, and an item
// placed by an earlier proposal keeps its slot while nothing else claims it.
// Sets each placed item's `plannedStart`.
QList<std::optional<planning::Interval>> planItems(QList<Item> &items,
                                                   const PlanningContext &context);

// The day an item lands on, before any slot is searched.
QDate itemDay(const Item &item, const PlanningContext &context);

} // namespace orvalo::service::assistant
