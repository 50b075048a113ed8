#pragma once

#include "ui/api/accountrecords.h"
#include "ui/api/routinerecords.h"
#include "ui/store/calendaritem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <utility>

namespace orvalo::ui {

// Something already on the calendar that a new slot must not overlap.
struct BusyItem
{
    QString id;
    QDateTime start;
    QDateTime end;
};

// The user's day, read from "HH:mm" texts: a missing or unreadable start
// means 08:00, a missing or unreadable end 22:00.
struct DayWindow
{
    QTime start{8, 0};
    QTime end{22, 0};

    static DayWindow fromTexts(const QString &start, const QString &end);
    // The signed-in user's, from the profile (the defaults without one).
    static DayWindow of(const std::optional<UserProfile> &profile);
};

// The first free slot of `minutes` on `day`, in quarter-hour steps from the
// start of the day window (or from now, rounded up to the quarter, when
// `day` is today), that ends within the window and overlaps none of `busy`
// on that day (zero-length items and `ignoreId` left out). When nothing
// fits: the next day at the window's start, unchecked.
std::pair<QDateTime, QDateTime> findFreeSlot(const QDate &day, int minutes,
                                             const QList<BusyItem> &busy, const DayWindow &window,
                                             const QDateTime &now, const QString &ignoreId = {});

// The user's pauses on `day` as busy intervals: those of its weekday (0 is
// Sunday; no weekdays means every day), from their start to their end; one
// that ends after midnight (its end before its start) runs to the end of the
// day, and its tail into the next day is busy there too.
QList<BusyItem> pausesOn(const QDate &day, const QList<Routine> &pauses);

// What a slot placed on `day` by itself must leave alone: the user's
// pauses of that day and every calendar item.
QList<BusyItem> busyOn(const QDate &day, const QList<Routine> &pauses,
                       const QList<CalendarItem> &items);

// A slot that must not lie in a pause, moved past every pause it touches
// (later, never earlier); its length stays.
std::pair<QDateTime, QDateTime> clearOfPauses(QDateTime start, qint64 lengthSecs,
                                              const QList<BusyItem> &pauses);

} // namespace orvalo::ui
