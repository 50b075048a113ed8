#pragma once

#include "ui/store/calendaritem.h"

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QRectF>
#include <QString>
#include <optional>

namespace orvalo::ui::grid {

// The time grid's fixed geometry: half-hour rows of 36 px, so 1.2 px a minute.
inline constexpr double kRowHeight = 36.0;
inline constexpr double kPxPerMinute = kRowHeight / 30.0;
inline constexpr double kDayHeight = 48 * kRowHeight;
inline constexpr double kTimeColumnWidth = 56.0;
inline constexpr double kMinCardHeight = 12.0;
inline constexpr double kMinDrawnHeight = 14.0;
inline constexpr int kMinOverlapMinutes = 10;
inline constexpr double kDragThreshold = 3.0;
inline constexpr int kMoveSnapMinutes = 5;
inline constexpr double kResizeStrip = 4.0;
inline constexpr double kNarrowCard = 160.0;

// The part of an item one day shows, in minutes from that day's midnight.
struct DaySpan
{
    int startMinute = 0;
    int endMinute = 0;
    bool cutTop = false;    // the item began on an earlier day
    bool cutBottom = false; // the item goes on into the next day

    friend bool operator==(const DaySpan &, const DaySpan &) = default;
};

// Where an item shows on `day`: it starts that day, or it starts before the
// next day and ends after this one began. None when the day does not show it.
std::optional<DaySpan> spanOn(const QDate &day, const QDateTime &start, const QDateTime &end);

// A card's place among the cards it overlaps: `index` of `count` side by side.
struct Lane
{
    int index = 0;
    int count = 1;

    friend bool operator==(const Lane &, const Lane &) = default;
};

// One lane per span, each counted from that card's own companions: the
// spans that overlap it, short ones counted as ten minutes long.
QList<Lane> lanesOf(const QList<DaySpan> &spans);

enum class CardSize { Compact, Medium, Tall };

// "45min", "1h", "1h 30": the whole minutes between the two moments, at least one.
QString durationText(const QDateTime &start, const QDateTime &end);
QString clockText(const QDateTime &moment);

// A card as the grid draws it: where it goes and what it says.
struct Card
{
    QString key; // item id and segment, stable while the item moves
    QString itemId;
    int dayIndex = 0;
    DaySpan span;
    double x = 0; // from the grid's left edge, the time column included
    double y = 0;
    double width = 0;
    double height = 0; // drawn height
    double slotHeight = 0;
    CardSize size = CardSize::Tall;
    QString title;
    QString beside; // the text beside the title of compact and medium cards
    QString detail; // the second line of tall cards
    bool isTask = false;
    bool isGoogle = false;
    bool completed = false;
    bool faded = false; // completed task, cancelled event: struck through, 35 %
    bool inFocus = false;
    int circleSize = 0; // 0: no completion circle
    QColor accent;      // bar and tint
    QColor textColor;
    QString accessibleName;

    friend bool operator==(const Card &, const Card &) = default;
};

struct WeekGeometry
{
    QList<QDate> days;
    double columnWidth = 0;
    QDateTime now;
};

// Every card of the shown days, in item order and within an item by day.
QList<Card> layoutWeek(const QList<CalendarItem> &items, const WeekGeometry &geometry);

// The half-hour row under `y` (from the grid's top), and the time it stands
// for when selecting or dropping: the row's start, plus 15 minutes in its
// lower half. Clamped to the day.
int minuteAt(double y);
// Travel turned into minutes at the grid's scale, to the nearest five.
int snappedMinutes(double dy);
// Horizontal travel in whole day columns.
int dayShift(double dx, double columnWidth);
// The day column under `x`, or -1 over the time column or past the last day.
int columnAt(double x, double columnWidth, int days);

// The pale blocks a loading column shows: (first half-hour row, rows).
QList<std::pair<int, int>> loadingBlocks(int column);

// The current-time line's offset from the top of the day.
double nowOffset(const QTime &time);

// The card under a point, the topmost (last laid out) first; none over no card.
const Card *cardAt(const QList<Card> &cards, double x, double y);
// The completion circle in the card's top right corner.
QRectF circleOf(const Card &card);
bool onCircle(const Card &card, double x, double y);
// The pointer's shape over the card at (x, y): the hand on its circle and
// on a card that cannot move, stretching at its free ends, moving elsewhere.
Qt::CursorShape cursorOver(const Card &card, double x, double y);

// What a press on a card holds: the card itself, or one of its free ends.
enum class Grip { Move, ResizeTop, ResizeBottom };
Grip gripAt(const Card &card, double y);

// An item's times after the pointer travelled (dx, dy) since it was pressed
// with `grip` while it stood from `start` to `end`: moved by whole day
// columns and five-minute steps (its start staying on one of `days`, or
// where it was when it was on none), or one end stretched; none when the
// stretch would take that end past the other. when a stretch would take it there.
std::optional<std::pair<QDateTime, QDateTime>> draggedTimes(Grip grip, const QDateTime &start,
                                                            const QDateTime &end, double dx,
                                                            double dy, double columnWidth,
                                                            const QList<QDate> &days);

// The part of a selected range one day column shows: the column, and the
// offsets of the range's ends inside it (-1 for an end on another day).
struct SelectionMark
{
    double x = 0;
    double width = 0;
    double startY = -1;
    double endY = -1;
};
// The marks of the range [from, to] over `days`; `drawEnd` false leaves its
// end out (a selection still at its first point).
QList<SelectionMark> selectionMarks(const QDateTime &from, const QDateTime &to, bool drawEnd,
                                    const QList<QDate> &days, double columnWidth);

// Where a task dropped from the list would land: in day column `column`,
// from `start` to `end`, inset from the column's sides.
QRectF dropRect(int column, const QDateTime &start, const QDateTime &end, double columnWidth);

} // namespace orvalo::ui::grid
