/*
 * Turns calendar items into placed cards, and pointer positions and drags back into minutes,
 * columns and new times. layoutWeek measures items in wall-clock minutes from the first shown day,
 * cuts them into a span per day, gives overlapping spans their lanes and builds a card for each
 * span. The hit tests (cardAt, onCircle, gripAt) then read those finished cards, and draggedTimes
 * applies the grip they found. The functions keep no state between calls and share one coordinate
 * system: y is 0 at midnight and the day columns begin at kTimeColumnWidth.
 */
#include "gridlayout.h"

#include "ui/planner/categories/palette.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvalo::ui::grid {
namespace {

constexpr int kDayMinutes = 24 * 60;

// Wall-clock minutes from the midnight of the day numbered `base`; the
// grid draws the local time of day, whatever the clocks did overnight.
qint64 wallMinutes(const QDateTime &moment, qint64 base)
{
    const QTime time = moment.time();
    return (moment.date().toJulianDay() - base) * kDayMinutes + time.hour() * 60 + time.minute();
}

// The span of an item on the day that starts `dayStart` minutes after the
// base day, from its own wall-clock minutes.
std::optional<DaySpan> spanOf(qint64 from, qint64 to, qint64 dayStart)
{
    from -= dayStart;
    to -= dayStart;
    // An item that starts on the day counts even with no length. One that began earlier needs to >
    // 0, so 22:00 to 00:00 does not show up on the following day.
    const bool startsHere = from >= 0 && from < kDayMinutes;
    if (!startsHere && !(from < kDayMinutes && to > 0))
        return std::nullopt;
    DaySpan span;
    span.cutTop = from < 0;
    span.cutBottom = to > kDayMinutes;
    span.startMinute = span.cutTop ? 0 : int(from);
    // An item from 23:00 to 01:00 gives 1380 to 1440 with cutBottom on its first day, and 0 to 60
    // with cutTop on the next. An end exactly at midnight is 1440 without being cut.
    span.endMinute = to >= kDayMinutes ? kDayMinutes : int(std::max<qint64>(to, 0));
    return span;
}

QString twoDigits(int value)
{
    // Holds for 0 to 99 only, which hours and minutes keep to.
    const QChar digits[2] = {QChar(u'0' + value / 10), QChar(u'0' + value % 10)};
    return QString(digits, 2);
}

// Wall-clock seconds, for lengths and "now": the cards are drawn on the
// wall clock, and reading real instants asks the time zone on every call.
qint64 wallSeconds(const QDateTime &moment)
{
    return moment.date().toJulianDay() * 86400 + moment.time().msecsSinceStartOfDay() / 1000;
}

QString durationFromSeconds(qint64 seconds)
{
    // Rounds to the nearest minute and never goes below one: 90 seconds read "2min", and a zero or
    // negative length reads "1min".
    const qint64 minutes = std::max<qint64>(1, std::llround(double(seconds) / 60.0));
    if (minutes < 60)
        return QString::number(minutes) + QStringLiteral("min");
    QString text = QString::number(minutes / 60) + QLatin1Char('h');
    // Minutes after an hour are padded, so 65 minutes become "1h 05", while 120 are just "2h".
    if (minutes % 60)
        text += QLatin1Char(' ') + twoDigits(int(minutes % 60));
    return text;
}

// What every segment of one item shares.
struct Prepared
{
    // Minutes from the midnight of the first shown day, negative for an item that began before it.
    qint64 from = 0;
    qint64 to = 0;
    qint64 startSeconds = 0;
    qint64 endSeconds = 0;
    // The texts and the colour stay empty until layoutWeek reaches the item's first segment, so
    // items that are not shown cost no formatting.
    QString duration;
    QString startText;
    QString endText;
    PaletteEntry color;
};

// One item on one day, before it becomes a card. Both numbers are indexes, into the items and into
// the shown days.
struct Placed
{
    int item = 0;
    int day = 0;
    DaySpan span;
    Lane lane;
};

} // namespace

std::optional<DaySpan> spanOn(const QDate &day, const QDateTime &start, const QDateTime &end)
{
    const qint64 base = day.toJulianDay();
    return spanOf(wallMinutes(start, base), wallMinutes(end, base), 0);
}

// Compares every span with every other, so the cost grows with the square of a day's items. With
// 9:00 to 11:00 and 10:00 to 12:00, both get count 2 and the earlier one index 0, the later one
// index 1. With a positive kMinOverlapMinutes a span also meets itself, which keeps count at 1 or
// more; layoutWeek divides by it.
QList<Lane> lanesOf(const QList<DaySpan> &spans)
{
    const int n = int(spans.size());
    QList<int> effectiveEnd(n);
    // Very short items are treated as lasting kMinOverlapMinutes, so that cards drawn taller than
    // their real length get lanes side by side.
    for (int i = 0; i < n; ++i)
        effectiveEnd[i] = std::max(spans[i].endMinute, spans[i].startMinute + kMinOverlapMinutes);
    // Earlier starts first; of equal starts the longer one; then item order.
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (spans[a].startMinute != spans[b].startMinute)
            return spans[a].startMinute < spans[b].startMinute;
        return spans[a].endMinute > spans[b].endMinute;
    });
    // The inverse of order: the place of each span in the sorted sequence. No two ranks are equal,
    // so two overlapping spans always agree on which goes first.
    QList<int> rank(n);
    for (int position = 0; position < n; ++position)
        rank[order[position]] = position;

    QList<Lane> lanes(n);
    for (int i = 0; i < n; ++i) {
        Lane lane{0, 0};
        for (int j = 0; j < n; ++j) {
            // Strict comparisons, so a span that starts exactly where another one effectively ends
            // does not share its width.
            if (spans[j].startMinute < effectiveEnd[i] && effectiveEnd[j] > spans[i].startMinute) {
                ++lane.count;
                if (rank[j] < rank[i])
                    ++lane.index;
            }
        }
        lanes[i] = lane;
    }
    return lanes;
}

QString durationText(const QDateTime &start, const QDateTime &end)
{
    return durationFromSeconds(wallSeconds(end) - wallSeconds(start));
}

QString clockText(const QDateTime &moment)
{
    const QTime time = moment.time();
    return twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QList<Card> layoutWeek(const QList<CalendarItem> &items, const WeekGeometry &geometry)
{
    // Without days there is no first day to count from, so this must come before days.first().
    const int dayCount = int(geometry.days.size());
    if (dayCount == 0)
        return {};
    const qint64 base = geometry.days.first().toJulianDay();
    QList<Prepared> prepared(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const CalendarItem &item = items[i];
        prepared[i].from = wallMinutes(item.start, base);
        prepared[i].to = wallMinutes(item.end, base);
        prepared[i].startSeconds = wallSeconds(item.start);
        prepared[i].endSeconds = wallSeconds(item.end);
    }

    QList<Placed> placed;
    QList<int> shown;
    QList<DaySpan> spans;
    for (int d = 0; d < dayCount; ++d) {
        shown.clear();
        spans.clear();
        // Taken from the dates themselves, so the shown days need not follow one another without
        // gaps.
        const qint64 dayStart = (geometry.days[d].toJulianDay() - base) * kDayMinutes;
        for (int i = 0; i < items.size(); ++i) {
            if (const auto span = spanOf(prepared[i].from, prepared[i].to, dayStart)) {
                shown.append(i);
                spans.append(*span);
            }
        }
        const QList<Lane> lanes = lanesOf(spans);
        for (int k = 0; k < shown.size(); ++k)
            placed.append({shown[k], d, spans[k], lanes[k]});
    }
    // Brings the segments of an item together in day order. The numbering and the shared texts
    // below look only at the previous entry and depend on this.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed &a, const Placed &b) {
        return a.item != b.item ? a.item < b.item : a.day < b.day;
    });

    const double column = std::max(0.0, geometry.columnWidth);
    const qint64 now = wallSeconds(geometry.now);
    QList<Card> cards;
    cards.reserve(placed.size());
    int segment = 0;
    for (int p = 0; p < placed.size(); ++p) {
        const Placed &at = placed[p];
        const CalendarItem &item = items[at.item];
        // Counts the shown segments, giving keys such as "id#0" and "id#1". An item that began
        // before the first shown day still starts at 0.
        segment = p > 0 && placed[p - 1].item == at.item ? segment + 1 : 0;
        Card card;
        card.key = item.id + QLatin1Char('#') + QString::number(segment);
        card.itemId = item.id;
        card.dayIndex = at.day;
        card.span = at.span;

        // In a column of 140 with two lanes, each share is 70 and the margin 6, so a card is 64
        // wide and the second one begins 73 into the column.
        const double share = column / at.lane.count;
        const double margin = at.lane.count > 1 ? 6.0 : 8.0;
        card.x = kTimeColumnWidth + at.day * column + at.lane.index * share + margin / 2;
        card.width = std::max(0.0, share - margin);
        card.y = at.span.startMinute * kPxPerMinute;
        card.slotHeight =
            std::max((at.span.endMinute - at.span.startMinute) * kPxPerMinute, kMinCardHeight);

        card.isTask = item.isTask();
        card.isGoogle = item.isGoogleEvent;
        card.completed = card.isTask && item.isCompleted();
        const bool cancelled = !card.isTask && !card.isGoogle && item.isCanceled;
        card.faded = card.completed || cancelled;
        Prepared &shared = prepared[at.item];
        // Judged by the whole item, start included and end excluded, so every segment of a running
        // task is in focus and not just today's.
        card.inFocus =
            card.isTask && !card.completed && shared.startSeconds <= now && now < shared.endSeconds;
        card.title = cancelled ? QStringLiteral("X ") + item.title : item.title;

        // Reads the height back as minutes at 36 pixels per half hour: a height of 54 is 45
        // minutes and still Medium, anything above is Tall. Quick tasks are Compact whatever their
        // length.
        const double visibleMinutes = std::max(card.slotHeight, kMinDrawnHeight) / 36.0 * 30.0;
        const bool quick = item.taskType == TaskType::Quick;
        card.size = visibleMinutes <= 15 || quick ? CardSize::Compact
                    : visibleMinutes <= 45        ? CardSize::Medium
                                                  : CardSize::Tall;
        // Compact cards give up 2 pixels, which separates them from a card right below, unless
        // that would go under kMinDrawnHeight.
        card.height = std::max(card.slotHeight - (card.size == CardSize::Compact ? 2.0 : 0.0),
                               kMinDrawnHeight);

        // The first segment fills what the later ones reuse, so this must run before shared is
        // read below. Google events skip the palette and keep their colours unset here.
        if (segment == 0) {
            shared.duration = durationFromSeconds(shared.endSeconds - shared.startSeconds);
            shared.startText = clockText(item.start);
            shared.endText = clockText(item.end);
            if (!item.isGoogleEvent)
                shared.color = palette::colorOf(item.categoryId.value_or(QString()), item.type,
                                                item.categoryColor);
        }
        const QString &duration = shared.duration;
        const QString &from = shared.startText;
        const QString &to = shared.endText;
        const bool narrow = card.width <= kNarrowCard;
        switch (card.size) {
        case CardSize::Compact:
            // The limit of 14 is on the item's own title, without the "X " that a cancelled one
            // gets.
            if (!narrow && item.title.size() <= 14)
                card.beside = card.isGoogle ? QStringLiteral("Google Calendar") : duration;
            break;
        case CardSize::Medium:
            if (!narrow)
                card.beside = card.isGoogle  ? QStringLiteral("Google Calendar")
                              : card.inFocus ? QStringLiteral("em foco")
                                             : from + QStringLiteral(" · ") + duration;
            break;
        case CardSize::Tall:
            card.detail = card.isGoogle  ? from + QStringLiteral(" · Google Calendar")
                          : card.inFocus ? QStringLiteral("em foco")
                                         : from + QStringLiteral(" – ") + clockText(item.end) +
                                               QStringLiteral(" · ") + duration;
            break;
        }
        if (card.isTask && card.size != CardSize::Compact)
            card.circleSize = dayCount == 1 ? 20 : 16;

        if (!card.isGoogle) {
            card.accent = shared.color.solid;
            card.textColor = shared.color.light;
        }
        card.accessibleName = card.title + QStringLiteral(", ") + from + QStringLiteral(" – ") +
                              to + (card.completed ? QStringLiteral(", concluída") : QString());
        cards.append(std::move(card));
    }
    return cards;
}

// Answers the start of the quarter hour under y: two and a half rows down is 60 + 15 = 75.
// Positions outside the grid count as its first or last pixel, so the answer stays within the day.
int minuteAt(double y)
{
    const double clamped = std::clamp(y, 0.0, kDayHeight - 1);
    const int row = int(clamped / kRowHeight);
    const bool lowerHalf = clamped - row * kRowHeight >= kRowHeight / 2;
    return row * 30 + (lowerHalf ? 15 : 0);
}

int snappedMinutes(double dy)
{
    const double minutes = dy / kRowHeight * 30.0;
    // Rounds to the nearest step, halves away from zero, so dragging up and down behave alike.
    return int(std::lround(minutes / kMoveSnapMinutes)) * kMoveSnapMinutes;
}

int dayShift(double dx, double columnWidth)
{
    if (columnWidth <= 0)
        return 0;
    // With columns 100 wide, 149 is one day and 150 is two; -150 is two days back.
    return int(std::lround(dx / columnWidth));
}

int columnAt(double x, double columnWidth, int days)
{
    if (columnWidth <= 0 || x < kTimeColumnWidth)
        return -1;
    // The check above keeps the difference from being negative; otherwise truncation would put
    // points just left of the first day into column 0.
    const int column = int((x - kTimeColumnWidth) / columnWidth);
    return column < days ? column : -1;
}

QList<std::pair<int, int>> loadingBlocks(int column)
{
    // The second % 7 brings negative columns into 0 to 6 as well: -1 becomes 6.
    switch (((column % 7) + 7) % 7) {
    case 1:
        return {{8, 4}};
    case 3:
        return {{6, 3}, {16, 2}};
    case 4:
        return {{10, 4}};
    case 6:
        return {{12, 3}};
    default:
        return {};
    }
}

double nowOffset(const QTime &time)
{
    const int row = (time.hour() * 60 + time.minute()) / 30;
    // At 10:40:30 the row is 21 and 630 seconds have passed in it, so the offset is 21.35 rows.
    const int secondsIntoRow = (time.hour() * 60 + time.minute() - row * 30) * 60 + time.second();
    return row * kRowHeight + secondsIntoRow * (kRowHeight / 1800.0);
}

const Card *cardAt(const QList<Card> &cards, double x, double y)
{
    // Goes backwards, so the later card wins where two overlap. The pointer refers into the
    // caller's list and lasts only as long as that list stays unchanged.
    for (qsizetype i = cards.size() - 1; i >= 0; --i) {
        const Card &card = cards.at(i);
        if (x >= card.x && x < card.x + card.width && y >= card.y && y < card.y + card.height)
            return &card;
    }
    return nullptr;
}

QRectF circleOf(const Card &card)
{
    // Sits 4 pixels in from the top right corner: a card at x 100, 80 wide, with a circle of 16
    // has it from 160 to 176.
    return {card.x + card.width - card.circleSize - 4, card.y + 4, qreal(card.circleSize),
            qreal(card.circleSize)};
}

bool onCircle(const Card &card, double x, double y)
{
    const QRectF circle = circleOf(card);
    // A circleSize of 0 means the card has no circle to hit.
    return card.circleSize > 0 && x >= circle.left() && x < circle.right() && y >= circle.top() &&
           y < circle.bottom();
}

Qt::CursorShape cursorOver(const Card &card, double x, double y)
{
    // The circle is asked before the grip, so it wins where it reaches into the top resize strip.
    if (card.isGoogle || onCircle(card, x, y))
        return Qt::PointingHandCursor;
    return gripAt(card, y) == Grip::Move ? Qt::SizeAllCursor : Qt::SizeVerCursor;
}

Grip gripAt(const Card &card, double y)
{
    // An edge cut by midnight is not the item's real start or end and cannot be pulled. On a card
    // too short for both strips the top one wins.
    if (!card.span.cutTop && y < card.y + kResizeStrip)
        return Grip::ResizeTop;
    if (!card.span.cutBottom && y >= card.y + card.height - kResizeStrip)
        return Grip::ResizeBottom;
    return Grip::Move;
}

std::optional<std::pair<QDateTime, QDateTime>> draggedTimes(Grip grip, const QDateTime &start,
                                                            const QDateTime &end, double dx,
                                                            double dy, double columnWidth,
                                                            const QList<QDate> &days)
{
    const qint64 minutes = snappedMinutes(dy);
    switch (grip) {
    case Grip::Move: {
        int shift = dayShift(dx, columnWidth);
        if (!days.isEmpty()) {
            const int from = int(days.first().daysTo(start.date()));
            const int last = int(days.size()) - 1;
            // Keeps the start within the shown days, which are taken as consecutive: in a week, an
            // item on day 5 moved by 3 stops at day 6, a shift of 1. An item that began before the
            // first day, say at -1, has its own day as the lower limit, so a purely vertical drag
            // does not push it sideways.
            shift = std::clamp(from + shift, std::min(from, 0), std::max(from, last)) - from;
        }
        return std::pair(start.addDays(shift).addSecs(minutes * 60),
                         end.addDays(shift).addSecs(minutes * 60));
    }
    case Grip::ResizeTop:
        // A resize that would leave no length gives no times at all, rather than the shortest
        // possible ones.
        if (const QDateTime moved = start.addSecs(minutes * 60); moved < end)
            return std::pair(moved, end);
        break;
    case Grip::ResizeBottom:
        if (const QDateTime moved = end.addSecs(minutes * 60); moved > start)
            return std::pair(start, moved);
        break;
    }
    return std::nullopt;
}

QList<SelectionMark> selectionMarks(const QDateTime &from, const QDateTime &to, bool drawEnd,
                                    const QList<QDate> &days, double columnWidth)
{
    QList<SelectionMark> marks;
    for (int d = 0; d < days.size(); ++d) {
        const QDateTime dayStart(days.at(d), QTime(0, 0));
        const QDateTime nextDay = dayStart.addDays(1);
        if (to < dayStart || from >= nextDay)
            continue;
        const bool startHere = from >= dayStart;
        const bool endHere = drawEnd && to <= nextDay;
        // From Monday 22:00 to Wednesday 02:00, Tuesday holds neither end but gets a mark because
        // the selection runs through it. With drawEnd off, Wednesday gets none.
        if (!startHere && !endHere && !(from < dayStart && to > nextDay))
            continue;
        auto offset = [&dayStart](const QDateTime &moment) {
            return double(dayStart.secsTo(moment)) / 60.0 * kPxPerMinute;
        };
        // An offset of -1 says that this edge is not to be drawn in the column; real offsets are 0
        // or more.
        marks.append({kTimeColumnWidth + d * columnWidth, columnWidth,
                      startHere ? offset(from) : -1, endHere ? offset(to) : -1});
    }
    return marks;
}

QRectF dropRect(int column, const QDateTime &start, const QDateTime &end, double columnWidth)
{
    const QTime time = start.time();
    const double minutes = double(start.msecsTo(end)) / 60000.0;
    // Leaves 4 pixels free on both sides. The height follows the full length and is not cut at
    // midnight.
    return QRectF(kTimeColumnWidth + column * columnWidth + 4,
                  (time.hour() * 60 + time.minute()) * kPxPerMinute, std::max(0.0, columnWidth - 8),
                  std::max(minutes * kPxPerMinute, kMinDrawnHeight));
}

} // namespace orvalo::ui::grid
