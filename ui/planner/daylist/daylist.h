#pragma once

#include "ui/planner/tasklist/freeslot.h"
#include "ui/store/calendaritem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>
#include <array>
#include <optional>
#include <utility>

namespace orvalo::ui {

// The day list splits a day by the hour its items start in.
enum class DayPeriod { Morning, Afternoon, Evening };

inline constexpr std::array<DayPeriod, 3> kDayPeriods{DayPeriod::Morning, DayPeriod::Afternoon,
                                                      DayPeriod::Evening};

QString periodKey(DayPeriod period); // "manha", "tarde", "noite"
// Before 12 the morning, before 18 the afternoon, else the evening.
DayPeriod periodOf(const QTime &start);

struct TimeSpan
{
    QDateTime start;
    QDateTime end;

    friend bool operator==(const TimeSpan &, const TimeSpan &) = default;
};

// The period's hours on `day` cut to the user's day window; none when
// nothing of the period lies inside it.
std::optional<TimeSpan> periodWindow(const QDate &day, DayPeriod period, const DayWindow &window);

// The user's day as the list's own slot search reads it: a missing or
// unreadable start is the day's first moment, a missing or unreadable end
// its last (midnight of the next day).
TimeSpan wholeDayWindow(const QDate &day, const QString &start, const QString &end);

// The first quarter hour inside `window` from which `minutes` fit without
// touching any of `busy` that starts on the window's day (zero-length ones
// left out). The search starts at `earliest` when that lies strictly inside
// the window, else at the window's start, rounded up to the quarter. When
// nothing fits, the first candidate anyway: the list places by order, and
// an overlap there is the user's to sort out.
TimeSpan listSlot(const TimeSpan &window, int minutes, const QList<BusyItem> &busy,
                  const std::optional<QDateTime> &earliest = std::nullopt);

// Where a task dropped between two rows of a period goes.
struct DropPlacement
{
    // The period's items on the target day without the dragged one, by start.
    QList<TimeSpan> neighbours;
    // The gap it lands in: 0 is before the first neighbour.
    int index = 0;
    std::optional<TimeSpan> window; // the period window
    qint64 lengthSecs = 30 * 60;
    // Where it started before; none counts as earlier than any time.
    std::optional<QDateTime> formerStart;
    QDate day;
};

// A task coming from earlier in the day fills the gap from its top, one
// coming from later from its bottom, so that a drop never jumps over the
// neighbour the user aimed past. None without a period window.
std::optional<TimeSpan> placeDrop(const DropPlacement &drop);

// Where the day list's new-task entry is open.
struct EntrySpot
{
    enum class Kind { Period, After, BlankDay };
    Kind kind = Kind::Period;
    QDate day;
    DayPeriod period = DayPeriod::Morning;
    QString afterItemId;

    friend bool operator==(const EntrySpot &, const EntrySpot &) = default;
};

// One line of a day's column.
struct DayListRow
{
    enum class Kind { PeriodHeader, Item, Empty, Entry };

    Kind kind = Kind::Item;
    DayPeriod period = DayPeriod::Morning;
    int count = 0;    // headers: the period's items
    int position = 0; // items: the place in their period

    CalendarItem item;
    bool done = false;
    bool inFocus = false;
    bool lastOfDay = false;
    bool lastInPeriod = false;

    QString key() const;
};

// Whether the item reads as finished, and whether it is the one to work
// on now.
bool itemDone(const CalendarItem &item, const QDateTime &now);
bool itemInFocus(const CalendarItem &item, const QDateTime &now);

// The rows of one day: per period its header, its items by start (and the
// entry under the item it follows), then the entry when it is open in the
// period, else "Adicionar tarefa" when the period is empty. `items` may hold
// other days' items; only those starting on `day` are listed.
QList<DayListRow> buildDayRows(const QDate &day, const QList<CalendarItem> &items,
                               const std::optional<EntrySpot> &entry, const QDateTime &now);

// Every shown day's rows at once, the items handed out to their days in one
// pass.
QList<QList<DayListRow>> buildDayList(const QList<QDate> &days, const QList<CalendarItem> &items,
                                      const std::optional<EntrySpot> &entry, const QDateTime &now);

} // namespace orvalo::ui
