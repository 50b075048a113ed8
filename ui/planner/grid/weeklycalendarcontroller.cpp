/*
 * Turns a calendar view's days and items into positioned cards for a time grid, and pointer events
 * into changes to them. Changes in days, items or width lead to relayout(), which rebuilds
 * m_layout; hit tests read that full list, while publish() passes on the cards near the visible
 * band. A press starts either a range selection or an interaction with one card; drag() updates
 * whichever is held, and release() or leave() ends it. Times are pushed to the view's edits during
 * a drag and saved when it ends. Tasks dragged in from a list go through a separate preview.
 */
#include "weeklycalendarcontroller.h"

#include "ui/planner/grid/gridformat.h"
#include "ui/planner/items/calendarview.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLineF>
#include <QRectF>
#include <QStyleHints>
#include <algorithm>
#include <cmath>

namespace orvalo::ui {
namespace {

// Four ticks a minute keep the line and its label within about 15 seconds of the minute; a tick
// that changes nothing visible emits nothing.
constexpr int kClockMs = 15000;

} // namespace

WeeklyCalendarController::WeeklyCalendarController(QObject *parent) : QObject(parent)
{
    m_clock.setInterval(kClockMs);
    // The timer is only set up here. setActive() starts it, and a moment pinned by setNow() keeps
    // it stopped.
    connect(&m_clock, &QTimer::timeout, this, &WeeklyCalendarController::tick);
}

WeeklyCalendarController::WeeklyCalendarController(CalendarView &view, QObject *parent)
    : WeeklyCalendarController(parent)
{
    setView(&view);
}

WeeklyCalendarController::~WeeklyCalendarController() = default;

// The view must not be null, since its item model is connected to at once. Setting the same view
// again returns early, so no signal gets connected twice.
void WeeklyCalendarController::setView(CalendarView *view)
{
    if (m_view == view)
        return;
    if (m_view)
        disconnect(m_view, nullptr, this, nullptr);
    m_view = view;
    connect(view, &CalendarView::focusDateChanged, this, &WeeklyCalendarController::readDays);
    connect(view, &CalendarView::gridDayCountChanged, this, &WeeklyCalendarController::readDays);
    connect(view->items(), &CalendarItemModel::itemsChanged, this,
            &WeeklyCalendarController::relayout);
    emit viewChanged();
    readDays();
}

void WeeklyCalendarController::setGridWidth(qreal width)
{
    // qFuzzyCompare is relative and useless against zero, so both sides are shifted by one to let
    // a width of 0 compare properly.
    if (qFuzzyCompare(width + 1, m_gridWidth + 1))
        return;
    m_gridWidth = width;
    emit gridWidthChanged();
    emit columnWidthChanged();
    // Cards, the current-time line, the selection marks and the drop preview all take their x from
    // the column width, so each has to be renewed here.
    relayout();
    emit nowChanged();
    emit selectionChanged();
    emit previewChanged();
}

void WeeklyCalendarController::setActive(bool active)
{
    if (active == m_active)
        return;
    // Set before readDays() below, which reports the shown week only while the grid is active.
    m_active = active;
    // Nothing ticks while the grid is not on screen.
    if (active) {
        // Forced, because the stored line position may date from before the clock was stopped.
        updateNow(true);
        if (!m_fixedNow)
            m_clock.start();
        readDays();
    } else {
        m_clock.stop();
    }
    emit activeChanged();
}

void WeeklyCalendarController::readDays()
{
    // QML sets the view with the grid's other properties, in its order.
    if (!m_view)
        return;
    const QList<QDate> days = m_view->gridDays();
    if (days != m_days) {
        const bool countChanged = days.size() != m_days.size();
        // Stored before any signal goes out: the headers, column width and selection marks are
        // computed from m_days when their readers ask for them.
        m_days = days;
        if (countChanged)
            emit dayCountChanged();
        emit dayHeadersChanged();
        emit columnWidthChanged();
        // Forced because today's column can change with the days although the time has not.
        updateNow(true);
        relayout();
        emit selectionChanged();
    }
    // The page follows the days the grid shows, while it shows them.
    if (m_active && !m_days.isEmpty() &&
        (m_days.first() != m_reportedFirst || m_days.last() != m_reportedLast)) {
        // Remembered before the call, so each new pair of first and last day is reported once,
        // even if weekShown() leads back into this method.
        m_reportedFirst = m_days.first();
        m_reportedLast = m_days.last();
        m_view->weekShown(QDateTime(m_days.first(), QTime(0, 0)),
                          QDateTime(m_days.last(), QTime(23, 59, 59, 999)));
    }
}

QVariantList WeeklyCalendarController::dayHeaders() const
{
    const QDate today = now().date();
    QVariantList out;
    for (const QDate &day : m_days)
        out.append(gridformat::dayHeader(day, today));
    return out;
}

qreal WeeklyCalendarController::columnWidth() const
{
    if (m_days.isEmpty())
        return 0;
    // The time column's 56 px come off first: a 756 px grid with 7 days gives 100 px a day. A grid
    // narrower than the time column gives 0 rather than a negative width.
    return std::max(0.0, (m_gridWidth - grid::kTimeColumnWidth) / m_days.size());
}

QStringList WeeklyCalendarController::hourLabels() const
{
    return gridformat::hourLabels();
}

QDateTime WeeklyCalendarController::now() const
{
    return m_fixedNow.value_or(QDateTime::currentDateTime());
}

// Pins the grid to one moment. From then on now() returns it, and setActive() no longer starts the
// clock.
void WeeklyCalendarController::setNow(const QDateTime &now)
{
    m_fixedNow = now;
    m_clock.stop();
    tick();
}

void WeeklyCalendarController::tick()
{
    updateNow(false);
}

// Without `force`, signals only when the line has moved by a whole pixel or the minute, day or
// column differs. A forced update never lays the cards out itself; readDays() does that right
// after its own call.
void WeeklyCalendarController::updateNow(bool force)
{
    const QDateTime moment = now();
    const QTime time = moment.time();
    const qreal y = grid::nowOffset(time);
    const int minuteOfDay = time.hour() * 60 + time.minute();
    // -1 when today is not among the shown days.
    const int column = int(m_days.indexOf(moment.date()));
    const bool moved = std::lround(y) != std::lround(m_nowY) || minuteOfDay != m_nowMinuteOfDay ||
                       moment.date() != m_nowDay || column != m_nowColumn;
    if (!moved && !force)
        return;
    // Both comparisons must be made before the fields below are overwritten.
    const bool dayChanged = moment.date() != m_nowDay;
    const bool minuteChanged = minuteOfDay != m_nowMinuteOfDay;
    m_nowY = y;
    m_nowMinuteOfDay = minuteOfDay;
    m_nowDay = moment.date();
    m_nowColumn = column;
    m_nowLabel = grid::clockText(moment);
    emit nowChanged();
    if (dayChanged)
        emit dayHeadersChanged(); // today's
    // Which task is in focus follows the minute.
    if (minuteChanged && !force)
        relayout();
}

qreal WeeklyCalendarController::nowX() const
{
    // With today off the grid the column is -1, and the line's x falls back to the first column.
    // With 100 px columns, column 2 gives 56 + 200 = 256.
    return grid::kTimeColumnWidth + std::max(0, m_nowColumn) * columnWidth();
}

// Rebuilds every card from the current items, days, width and time. The tooltip and the hover
// state are refreshed afterwards, since both depend on where cards lie: a card can move away from
// under a pointer that stands still. A negative hover x means there is no point to test again.
void WeeklyCalendarController::relayout()
{
    if (!m_view)
        return;
    grid::WeekGeometry geometry{m_days, columnWidth(), now()};
    m_layout = grid::layoutWeek(m_view->items()->records(), geometry);
    publish();
    emit layoutChanged();
    if (m_interaction)
        setTooltip();
    if (m_hoverPoint.x() >= 0)
        hoverAt(m_hoverPoint.x(), m_hoverPoint.y());
}

// Cards are made for the view and a band around it, in steps of a few
// hours so that scrolling makes and drops them a band at a time rather
// than on every pixel. A busy week holds hundreds of cards; most are out
// of view and each made card costs far more than its layout.
namespace {
// Four half-hour rows, so 144 px or two hours.
constexpr qreal kCardBand = 4 * grid::kRowHeight;
}

// Snaps the visible range, widened by one band on each side, outwards to multiples of 144 px, and
// returns whether the result changed. With the view at 500 and 600 high, the top is floor(356 /
// 144) = 2 bands, or 288, and the bottom ceil(1244 / 144) = 9 bands, or 1296. Scrolling anywhere
// between 432 and 552 keeps those values, so nothing is published again.
bool WeeklyCalendarController::setBand()
{
    const qreal top = std::floor((m_viewTop - kCardBand) / kCardBand) * kCardBand;
    const qreal bottom = std::ceil((m_viewTop + m_viewHeight + kCardBand) / kCardBand) * kCardBand;
    if (top == m_bandTop && bottom == m_bandBottom)
        return false;
    m_bandTop = top;
    m_bandBottom = bottom;
    return true;
}

void WeeklyCalendarController::publish()
{
    // A negative height means the view's size has not been set yet, so no band can be worked out
    // and all cards are published.
    if (m_viewHeight < 0) {
        m_cards.update(m_layout);
        return;
    }
    const QString moving = m_interaction ? m_interaction->itemId : QString();
    QList<grid::Card> near;
    for (const grid::Card &card : m_layout) {
        // Besides the cards that overlap the band, those of the item being dragged and of the
        // focused item stay in wherever they are. Otherwise scrolling would remove a card while it
        // still holds the pointer or the keyboard focus.
        if ((card.y < m_bandBottom && card.y + card.height > m_bandTop) ||
            (!moving.isEmpty() && card.itemId == moving) ||
            (!m_focusedId.isEmpty() && card.itemId == m_focusedId))
            near.append(card);
    }
    m_cards.update(near);
}

void WeeklyCalendarController::setViewTop(qreal top)
{
    if (top == m_viewTop)
        return;
    m_viewTop = top;
    emit viewTopChanged();
    // Until a height is known publish() passes on all cards, so scrolling has nothing to change.
    if (m_viewHeight >= 0 && setBand())
        publish();
}

void WeeklyCalendarController::setViewHeight(qreal height)
{
    // Clamped to zero because a negative height is the mark for "not set yet".
    height = std::max<qreal>(0, height);
    if (height == m_viewHeight)
        return;
    m_viewHeight = height;
    emit viewHeightChanged();
    if (setBand())
        publish();
}

void WeeklyCalendarController::setFocusedId(const QString &itemId)
{
    if (itemId == m_focusedId)
        return;
    m_focusedId = itemId;
    emit focusedIdChanged();
    // Later: a card that loses the focus may go, and it is still in its handler.
    QTimer::singleShot(0, this, &WeeklyCalendarController::publish);
}

// Selecting a range.

std::optional<QDateTime> WeeklyCalendarController::timeAt(qreal x, qreal y) const
{
    const int column = grid::columnAt(x, columnWidth(), dayCount());
    if (column < 0)
        return std::nullopt;
    // Minutes are counted from the column's midnight. At y = 100 the pointer is 28 px into the
    // third row, its lower half, which gives 75 minutes, or 01:15.
    return QDateTime(m_days.at(column), QTime(0, 0)).addSecs(qint64(grid::minuteAt(y)) * 60);
}

std::optional<std::pair<QDateTime, QDateTime>> WeeklyCalendarController::selectedRange() const
{
    if (!m_selection)
        return std::nullopt;
    const QDateTime &a = m_selection->start;
    const QDateTime &b = m_selection->end;
    // A click without a drag leaves both ends equal and stands for half an hour. Otherwise the
    // ends are put in order, since a drag may run upwards or to an earlier day.
    if (a == b)
        return std::pair(a, a.addSecs(30 * 60));
    return std::pair(std::min(a, b), std::max(a, b));
}

QVariantList WeeklyCalendarController::selectionMarks() const
{
    QVariantList marks;
    if (!m_selection)
        return marks;
    // A live selection draws its end only once it differs from the start.
    const bool live = m_selection->live;
    QDateTime from = m_selection->start;
    QDateTime to = m_selection->end;
    // A finished selection goes through selectedRange(), while a live one uses its raw points, so
    // that the half hour of a plain click does not show before the button is released.
    if (!live) {
        const auto range = selectedRange();
        from = range->first;
        to = range->second;
    } else if (to < from) {
        std::swap(from, to);
    }
    const bool drawEnd = !live || m_selection->start != m_selection->end;
    for (const grid::SelectionMark &mark :
         grid::selectionMarks(from, to, drawEnd, m_days, columnWidth()))
        marks.append(QVariantMap{{QStringLiteral("x"), mark.x},
                                 {QStringLiteral("width"), mark.width},
                                 {QStringLiteral("startY"), mark.startY},
                                 {QStringLiteral("endY"), mark.endY},
                                 {QStringLiteral("startLabel"), grid::clockText(from)},
                                 {QStringLiteral("endLabel"), grid::clockText(to)}});
    return marks;
}

// selectionCleared is emitted even when there was no selection; selectionChanged only when one was
// dropped.
void WeeklyCalendarController::clearSelection()
{
    const bool had = m_selection.has_value();
    m_selection.reset();
    if (had)
        emit selectionChanged();
    emit selectionCleared();
}

void WeeklyCalendarController::finishSelection()
{
    // Does nothing unless a selection is being dragged, so leave() can call it whatever is held.
    if (!m_selection || !m_selection->live)
        return;
    // Taken before m_selection is replaced, as it is computed from it. A press and release at
    // 09:00 is stored and announced as 09:00 to 09:30.
    const auto range = selectedRange();
    m_selection = Selection{range->first, range->second, false};
    emit selectionChanged();
    emit rangeSelected(range->first, range->second);
}

void WeeklyCalendarController::setCircleFocused(bool focused)
{
    if (focused == m_circleFocused)
        return;
    m_circleFocused = focused;
    emit circleFocusedChanged();
}

// Moving and stretching a card.

QString WeeklyCalendarController::cardAt(qreal x, qreal y) const
{
    const grid::Card *card = grid::cardAt(m_layout, x, y);
    return card ? card->itemId : QString();
}

QString WeeklyCalendarController::circleAt(qreal x, qreal y) const
{
    const grid::Card *card = grid::cardAt(m_layout, x, y);
    return card && grid::onCircle(*card, x, y) ? card->itemId : QString();
}

int WeeklyCalendarController::cursorAt(qreal x, qreal y) const
{
    const grid::Card *card = grid::cardAt(m_layout, x, y);
    return card ? grid::cursorOver(*card, x, y) : Qt::ArrowCursor;
}

void WeeklyCalendarController::hoverAt(qreal x, qreal y)
{
    // Kept so that relayout() can repeat the test at the same point.
    m_hoverPoint = QPointF(x, y);
    const grid::Card *card = grid::cardAt(m_layout, x, y);
    const int cursor = cursorAt(x, y);
    const bool circle = card && grid::onCircle(*card, x, y);
    const QString circleId = circle ? card->itemId : QString();
    const QRectF circleRect = circle ? grid::circleOf(*card) : QRectF();
    const bool completed = circle && card->completed;
    if (cursor == m_cursor && circleId == m_hoveredCircle && circleRect == m_hoveredCircleRect &&
        completed == m_hoveredCircleCompleted)
        return;
    m_cursor = cursor;
    m_hoveredCircle = circleId;
    m_hoveredCircleRect = circleRect;
    m_hoveredCircleCompleted = completed;
    emit hoverChanged();
}

// Makes pressHeld() answer true for `ms` milliseconds, either for any point or only near where the
// pointer is now. The point is in global coordinates, so pressHeld() has to be given global ones
// too.
void WeeklyCalendarController::holdPresses(int ms, bool anywhere)
{
    m_pressesHeld.setRemainingTime(ms);
    m_heldNear = anywhere ? std::nullopt : std::optional<QPointF>(QCursor::pos());
}

void WeeklyCalendarController::holdSecondClick()
{
    holdPresses(QGuiApplication::styleHints()->mouseDoubleClickInterval(), false);
}

bool WeeklyCalendarController::pressHeld(qreal globalX, qreal globalY) const
{
    if (m_pressesHeld.hasExpired())
        return false;
    // A second click counts as one only where the first one was.
    const qreal near = QGuiApplication::styleHints()->startDragDistance();
    return !m_heldNear || (QLineF(*m_heldNear, QPointF(globalX, globalY)).length() <= near);
}

WeeklyCalendarController::Press WeeklyCalendarController::press(qreal x, qreal y)
{
    // The card pressed here is what release() reports as clicked, unless the press turns into a
    // drag.
    m_clickItem.clear();
    if (const grid::Card *hit = grid::cardAt(m_layout, x, y)) {
        const grid::Card &card = *hit;
        m_clickItem = card.itemId;
        // Google events can be clicked but not dragged: without an interaction, drag() has nothing
        // to act on.
        if (card.isGoogle)
            return Press::Card;
        const auto item = m_view->items()->item(card.itemId);
        if (!item)
            return Press::Card;
        Interaction interaction;
        interaction.itemId = card.itemId;
        interaction.pressed = QPointF(x, y);
        // The copies keep the times at the press for the whole gesture, while start and end follow
        // the pointer. Later steps measure from the copies, compare against them and restore them.
        interaction.copyStart = interaction.start = item->start;
        interaction.copyEnd = interaction.end = item->end;
        interaction.grip = grid::gripAt(card, y);
        m_interaction = interaction;
        setTooltip();
        announceInteraction();
        return Press::Card;
    }
    const auto at = timeAt(x, y);
    if (!at)
        return Press::None;
    // A press on empty grid replaces an earlier selection, and selectionCleared tells listeners
    // that the old one is gone.
    const bool hadSelection = m_selection.has_value();
    m_selection = Selection{*at, *at, true};
    if (hadSelection)
        emit selectionCleared();
    emit selectionChanged();
    return Press::Selection;
}

void WeeklyCalendarController::drag(qreal x, qreal y)
{
    if (m_selection && m_selection->live) {
        if (const auto at = timeAt(x, y); at && *at != m_selection->end) {
            m_selection->end = *at;
            emit selectionChanged();
        }
        return;
    }
    if (!m_interaction)
        return;
    Interaction &act = *m_interaction;
    const qreal dx = x - act.pressed.x();
    const qreal dy = y - act.pressed.y();
    // Once more than 3 px have been travelled in either direction the gesture counts as a drag for
    // good, even if the pointer returns to where it began.
    if (std::abs(dx) > grid::kDragThreshold || std::abs(dy) > grid::kDragThreshold)
        act.moved = true;
    // Worked out from the times at the press and the total travel, so rounding does not build up
    // from event to event: 16 px down is 13.3 minutes, which snaps to 15.
    const auto moved =
        grid::draggedTimes(act.grip, act.copyStart, act.copyEnd, dx, dy, columnWidth(), m_days);
    // With no valid result, as when one end would be stretched past the other, the card keeps the
    // last times it had.
    const QDateTime start = moved ? moved->first : act.start;
    const QDateTime end = moved ? moved->second : act.end;
    if (start == act.start && end == act.end) {
        // The drag threshold may have been crossed without the times changing, and movingId()
        // depends on it.
        announceMoving();
        return;
    }
    // Stored before updateEvent(), so that a relayout it sets off builds the tooltip from the new
    // times.
    act.start = start;
    act.end = end;
    m_view->edits()->updateEvent(act.itemId, start, end);
    setTooltip();
    announceInteraction();
}

void WeeklyCalendarController::setTooltip()
{
    if (!m_interaction) {
        m_tooltip.clear();
        return;
    }
    const Interaction &act = *m_interaction;
    m_tooltip =
        gridformat::movingLabel(act.start, act.end, act.start.date() != act.copyStart.date());
    // An item that runs past midnight has one card per day; the tooltip sits over the middle of
    // its first segment. If that segment is not laid out, the previous point stays.
    const QString first = act.itemId + QStringLiteral("#0");
    for (const grid::Card &card : m_layout) {
        if (card.key == first) {
            m_tooltipPoint = QPointF(card.x + card.width / 2, card.y);
            break;
        }
    }
}

void WeeklyCalendarController::finishInteraction()
{
    if (!m_interaction)
        return;
    // Copied and reset first, so that listeners to the signals below already see no interaction.
    const Interaction act = *m_interaction;
    m_interaction.reset();
    m_tooltip.clear();
    announceInteraction();
    // The item as it now stands is saved; a press that changed nothing
    // sends nothing.
    const auto item = m_view->items()->item(act.itemId);
    if (item && (item->start != act.copyStart || item->end != act.copyEnd))
        m_view->edits()->saveTimes(act.itemId, item->start, item->end);
}

QString WeeklyCalendarController::release(qreal x, qreal y)
{
    if (m_selection && m_selection->live) {
        // Takes in the release point itself, which may lie beyond the last move event.
        drag(x, y);
        finishSelection();
        return {};
    }
    // Read before finishInteraction() discards the interaction. After a drag the returned id is
    // empty, so that dropping a card does not also count as a click on it.
    const bool moved = m_interaction && m_interaction->moved;
    finishInteraction();
    const QString clicked = moved ? QString() : m_clickItem;
    m_clickItem.clear();
    return clicked;
}

// Ends the gesture as a release would, keeping the range or times reached so far, but reports no
// click.
void WeeklyCalendarController::leave()
{
    finishSelection();
    finishInteraction();
    m_clickItem.clear();
}

// Gives up a card being dragged so that it can go on as a task drag. This works only for a
// scheduled task whose whole card is being moved past the threshold; otherwise an empty task is
// returned and the interaction goes on.
DraggedTask WeeklyCalendarController::handOff()
{
    if (!m_interaction || m_interaction->grip != grid::Grip::Move || !m_interaction->moved)
        return {};
    const auto task = m_view->window().store().task(m_interaction->itemId);
    if (!task || !task->schedule)
        return {};
    const Interaction act = *m_interaction;
    m_interaction.reset();
    m_tooltip.clear();
    m_clickItem.clear();
    // Puts the item back to its times at the press. Nothing is saved, as the drag itself only
    // called updateEvent().
    m_view->edits()->updateEvent(act.itemId, act.copyStart, act.copyEnd);
    announceInteraction();
    DraggedTask dragged = draggedTaskOf(*task);
    // The length the task had on the grid, which previewAt() prefers to its estimate.
    dragged.scheduleDurationMs = double(act.copyStart.msecsTo(act.copyEnd));
    return dragged;
}

void WeeklyCalendarController::announceInteraction()
{
    emit interactionChanged();
    announceMoving();
}

// Signals only when the id really changes, since drag() calls this on pointer moves that leave the
// times alone.
void WeeklyCalendarController::announceMoving()
{
    const QString moving = movingId();
    if (moving == m_movingId)
        return;
    m_movingId = moving;
    emit movingIdChanged();
}

QString WeeklyCalendarController::movingId() const
{
    return m_interaction && m_interaction->grip == grid::Grip::Move && m_interaction->moved
               ? m_interaction->itemId
               : QString();
}

// Shifts an item by minutes and days without a pointer, so it is updated and saved in one go. Both
// ends move by the same amount. Afterwards the item's first card in the layout, if it has one, is
// asked to be brought into view.
void WeeklyCalendarController::nudge(const QString &itemId, int minutes, int days)
{
    const auto item = m_view->items()->item(itemId);
    if (!item || item->isGoogleEvent)
        return;
    const QDateTime start = item->start.addDays(days).addSecs(qint64(minutes) * 60);
    const QDateTime end = item->end.addDays(days).addSecs(qint64(minutes) * 60);
    m_view->edits()->updateEvent(itemId, start, end);
    m_view->edits()->saveTimes(itemId, start, end);
    for (const grid::Card &card : std::as_const(m_layout)) {
        if (card.itemId == itemId) {
            emit revealRequested(card.y, card.y + card.height);
            break;
        }
    }
}

// Dropping a task from the list.

std::optional<WeeklyCalendarController::Preview>
WeeklyCalendarController::previewAt(qreal x, qreal y, const DraggedTask &task) const
{
    const int column = grid::columnAt(x, columnWidth(), dayCount());
    if (column < 0)
        return std::nullopt;
    const QDateTime start =
        QDateTime(m_days.at(column), QTime(0, 0)).addSecs(qint64(grid::minuteAt(y)) * 60);
    // A task that carries a schedule length keeps it, zero included; a negative length means none,
    // and the estimate is used. An estimate of 45 minutes gives 2,700,000 ms, and a negative one
    // counts as 0.
    const qint64 length = task.scheduleDurationMs >= 0
                              ? qint64(task.scheduleDurationMs)
                              : qint64(std::max(0, task.estimateMinutes)) * 60000;
    return Preview{column, start, start.addMSecs(length), task.title};
}

QVariant WeeklyCalendarController::dragOver(qreal x, qreal y, const DraggedTask &task)
{
    // Over no day column the last preview stays and its times are returned again; the result is
    // invalid only if there was no preview yet.
    const auto preview = previewAt(x, y, task);
    if (!preview)
        return m_preview ? QVariant(QVariantMap{{QStringLiteral("date"), m_preview->start.date()},
                                                {QStringLiteral("start"), m_preview->start},
                                                {QStringLiteral("end"), m_preview->end}})
                         : QVariant();
    // The column needs no comparison of its own, because the start already contains the day.
    const bool changed = !m_preview || m_preview->start != preview->start ||
                         m_preview->end != preview->end || m_preview->title != preview->title;
    m_preview = preview;
    if (changed)
        emit previewChanged();
    return QVariantMap{{QStringLiteral("date"), preview->start.date()},
                       {QStringLiteral("start"), preview->start},
                       {QStringLiteral("end"), preview->end}};
}

bool WeeklyCalendarController::drop(qreal x, qreal y, const DraggedTask &task)
{
    // Computed afresh from the drop point rather than taken from the last preview, which is
    // cleared whether or not the drop succeeds.
    const auto preview = previewAt(x, y, task);
    clearPreview();
    if (!preview || task.id.isEmpty())
        return false;
    m_view->edits()->dropTask(task.id, preview->start, preview->end);
    return true;
}

void WeeklyCalendarController::clearPreview()
{
    if (!m_preview)
        return;
    m_preview.reset();
    emit previewChanged();
}

QRectF WeeklyCalendarController::previewRect() const
{
    return m_preview
               ? grid::dropRect(m_preview->column, m_preview->start, m_preview->end, columnWidth())
               : QRectF();
}

QString WeeklyCalendarController::previewLabel() const
{
    if (!m_preview)
        return {};
    return gridformat::rangeLabel(m_preview->start, m_preview->end);
}

QVariantList WeeklyCalendarController::loadingBlocks(int column) const
{
    QVariantList out;
    // Two pixels are taken off each block to leave a gap below it: two rows from row 18 give y =
    // 648 and a height of 70.
    for (const auto &[row, rows] : grid::loadingBlocks(column))
        out.append(QVariantMap{{QStringLiteral("y"), row * grid::kRowHeight},
                               {QStringLiteral("height"), rows * grid::kRowHeight - 2}});
    return out;
}

} // namespace orvalo::ui
