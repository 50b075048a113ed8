#pragma once

#include "ui/store/calendaritem.h"
#include "ui/timer/activetask.h"

#include <QDateTime>
#include <QList>
#include <optional>

namespace orvalo::ui {

// The calendar item in progress, with what is left of it.
struct CurrentItem
{
    CalendarItem item;
    int remainingMinutes = 0;
    int progress = 0; // percent of the item already gone
};

// The first item (in the list's order) under way at `now` that is still to
// do: scheduled tasks, then standalone events, then Google events.
std::optional<CurrentItem> findCurrentItem(const QList<CalendarItem> &items, const QDateTime &now);

// The notice that an item has begun: "Agora às 14:30".
QString startNoticeBody(const CalendarItem &item);

// The record that keeps an open task window on the item in progress. The
// same item keeps what the task window did to it (a pause, a restart, an
// extension); another item replaces the record.
ActiveTaskRecord syncedRecord(const std::optional<ActiveTaskRecord> &stored,
                              const CurrentItem &current);

} // namespace orvalo::ui
