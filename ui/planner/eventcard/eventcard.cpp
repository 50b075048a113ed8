/*
 * Backs the card that shows one calendar item and passes its edits on. The free functions decide
 * what an item permits, turn typed times into new spans and place popups within the window. The
 * controller keeps an item id and a copy of that item, renewed by refresh() whenever the view's
 * items change. Each edit checks the copy and its permissions, then goes to the view's edits();
 * the card itself changes nothing but the pending title, which it shows until the item carries it.
 */
#include "eventcard.h"

#include "ui/planner/items/calendarview.h"
#include "ui/planner/tasklist/taskformat.h"

#include <QLoggingCategory>
#include <QSet>
#include <algorithm>
#include <qcorotask.h>

Q_LOGGING_CATEGORY(lcCard, "orvalo.calendar.card")

namespace orvalo::ui {
namespace eventcard {

// Everything but removal needs an open task, so a completed task or a plain event can at most be
// removed, and a Google event not even that.
Allowed allowedFor(const CalendarItem &item)
{
    Allowed allowed;
    const bool completed = item.isCompleted();
    const bool openTask = item.isTask() && !completed;
    allowed.category = allowed.title = allowed.times = allowed.start = allowed.complete = openTask;
    // Moving to another day finds a free slot for a task; a standalone event
    // has no such move, so its card does not offer one.
    allowed.reschedule = openTask;
    allowed.remove = !item.isGoogleEvent;
    return allowed;
}

QString categoryLabel(const CalendarItem &item)
{
    const QString name = item.type.trimmed();
    if (!name.isEmpty())
        return name;
    return item.isTask() ? QStringLiteral("Tarefa agendada") : QStringLiteral("Evento");
}

// The typed time is put on the item's own start date: 09:00 to 10:30 with "14:00" typed becomes
// 14:00 to 15:30. Unreadable text or the unchanged time gives nothing.
std::optional<std::pair<QDateTime, QDateTime>> editedStart(const CalendarItem &item,
                                                           const QString &text)
{
    const auto time = taskformat::readClockTime(text);
    if (!time)
        return std::nullopt;
    const QDateTime start(item.start.date(), *time);
    if (start == item.start)
        return std::nullopt;
    // The end moves with the start: the length stays.
    return std::pair(start, start.addMSecs(item.start.msecsTo(item.end)));
}

std::optional<std::pair<QDateTime, QDateTime>> editedEnd(const CalendarItem &item,
                                                         const QString &text)
{
    const auto time = taskformat::readClockTime(text);
    if (!time)
        return std::nullopt;
    const QDateTime end(item.end.date(), *time);
    // An end at or before the start would leave no length: an item from 09:00 to 10:00 accepts
    // 09:30 but not 09:00.
    if (end == item.end || end <= item.start)
        return std::nullopt;
    return std::pair(item.start, end);
}

namespace {

// Handles one axis: forward from the pointer if that fits, else back from it, else against the far
// edge. With size 300 and room 1000, a pointer at 600 stays at 600, since 908 fits, while one at
// 800 gives 500.
qreal placeAlong(qreal pointer, qreal size, qreal room)
{
    constexpr qreal spare = 8;
    if (pointer + size + spare <= room)
        return pointer;
    if (pointer - size >= spare)
        return pointer - size;
    // Something larger than the room starts at 8 and runs over the far edge, so its beginning
    // stays visible.
    return std::max(spare, room - size - spare);
}

} // namespace

QPointF placeCard(const QPointF &pointer, const QSizeF &card, const QSizeF &window)
{
    return {placeAlong(pointer.x(), card.width(), window.width()),
            placeAlong(pointer.y(), card.height(), window.height())};
}

QPointF placeForm(const QPointF &pointer, const QSizeF &window)
{
    // The upper limit is applied first, so the lower one wins in a small window: a width of 300
    // gives 0, not -40.
    const qreal x = std::max(0.0, std::min(pointer.x(), window.width() - 340));
    const qreal y = std::max(20.0, std::min(pointer.y() + 10, window.height() - 380));
    return {x, y};
}

} // namespace eventcard

// The event card.

EventCardController::EventCardController(QObject *parent) : QObject(parent) {}

EventCardController::EventCardController(CalendarView &view, QObject *parent) : QObject(parent)
{
    // Goes through the setter so that the signal connection and the first refresh are made here
    // too.
    setView(&view);
}

void EventCardController::setView(CalendarView *view)
{
    if (m_view == view)
        return;
    // Must come before m_view is replaced, or the former view's items would go on triggering
    // refresh().
    if (m_view)
        disconnect(m_view->items(), nullptr, this, nullptr);
    m_view = view;
    connect(view->items(), &CalendarItemModel::itemsChanged, this, &EventCardController::refresh);
    emit viewChanged();
    refresh();
}

void EventCardController::setItemId(const QString &id)
{
    if (id == m_itemId)
        return;
    m_itemId = id;
    // The pending title belongs to the former item and would otherwise show on the new one.
    m_pendingTitle.clear();
    refresh();
}

void EventCardController::refresh()
{
    // An empty id or an item that has left the model clears the copy, after which the text getters
    // return empty strings and the edits do nothing.
    m_item = m_view && !m_itemId.isEmpty() ? m_view->items()->item(m_itemId) : std::nullopt;
    m_allowed = m_item ? eventcard::allowedFor(*m_item) : eventcard::Allowed{};
    // Once the item carries the typed title the pending one is dropped; until then title() prefers
    // it, so a refresh with the old name does not flicker back.
    if (m_item && m_item->title == m_pendingTitle)
        m_pendingTitle.clear();
    emit itemChanged();
}

QString EventCardController::title() const
{
    if (!m_item)
        return {};
    return m_pendingTitle.isEmpty() ? m_item->title : m_pendingTitle;
}

QString EventCardController::startText() const
{
    return m_item ? m_item->start.time().toString(QStringLiteral("HH:mm")) : QString();
}

QString EventCardController::endText() const
{
    return m_item ? m_item->end.time().toString(QStringLiteral("HH:mm")) : QString();
}

QString EventCardController::categoryLabel() const
{
    return m_item ? eventcard::categoryLabel(*m_item) : QString();
}

bool EventCardController::hasActions() const
{
    return m_allowed.start || m_allowed.complete || m_allowed.reschedule || m_allowed.remove;
}

bool EventCardController::commitTitle(const QString &text)
{
    const QString trimmed = text.trimmed();
    // Compared with title(), not the item's own, so committing the same text again while it is
    // pending sends no second edit.
    if (!m_item || !m_allowed.title || trimmed.isEmpty() || trimmed == title())
        return false;
    // Set before the call, so that a refresh during it can already match and clear the title.
    m_pendingTitle = trimmed;
    emit itemChanged();
    try {
        m_view->edits()->updateEventTitle(m_itemId, trimmed);
    } catch (const std::exception &error) {
        qCWarning(lcCard) << "Error renaming event:" << error.what();
        // Falls back to the item's own title, since this edit was not taken.
        m_pendingTitle.clear();
        emit itemChanged();
        return false;
    }
    return true;
}

// False means nothing was sent: no item, locked times, or a text editedStart() turned down.
bool EventCardController::commitStart(const QString &text)
{
    if (!m_item || !m_allowed.times)
        return false;
    const auto times = eventcard::editedStart(*m_item, text);
    if (!times)
        return false;
    m_view->edits()->saveTimes(m_itemId, times->first, times->second);
    return true;
}

bool EventCardController::commitEnd(const QString &text)
{
    if (!m_item || !m_allowed.times)
        return false;
    const auto times = eventcard::editedEnd(*m_item, text);
    if (!times)
        return false;
    m_view->edits()->saveTimes(m_itemId, times->first, times->second);
    return true;
}

void EventCardController::changeCategory(const QString &name)
{
    if (m_item && m_allowed.category)
        m_view->edits()->changeEventCategory(m_itemId, name);
}

void EventCardController::startTask()
{
    if (m_item && m_allowed.start)
        m_view->edits()->startTask(m_itemId);
}

void EventCardController::markAsCompleted()
{
    if (m_item && m_allowed.complete)
        m_view->edits()->markAsCompleted(m_itemId);
}

void EventCardController::removeEvent()
{
    if (m_item && m_allowed.remove)
        m_view->edits()->removeEvent(m_itemId);
}

void EventCardController::removeEventAndTask()
{
    // Removal alone is also open to events, so the task is checked separately.
    if (m_item && m_allowed.remove && isTask())
        m_view->edits()->removeEventAndTask(m_itemId);
}

QVariantList EventCardController::rescheduleChoices() const
{
    return taskformat::dayChoices(m_fixedToday.value_or(QDate::currentDate()));
}

void EventCardController::reschedule(const QDate &day)
{
    if (!m_item || !m_allowed.reschedule || !day.isValid()) {
        // Sent even when nothing is moved, so whoever waits for the signal is released.
        emit rescheduleDone();
        return;
    }
    // The result is ignored, so the signal follows success and refusal alike. Passing this as
    // context drops the callback if the controller is destroyed first.
    QCoro::connect(m_view->edits()->reschedule(m_itemId, day), this,
                   [this](bool) { emit rescheduleDone(); });
}

// True says only that the text was read as a day; reschedule() may still decline the move.
bool EventCardController::rescheduleTyped(const QString &text)
{
    const auto day = taskformat::readTypedDay(text);
    if (!day)
        return false;
    reschedule(*day);
    return true;
}

QPointF EventCardController::place(qreal pointerX, qreal pointerY, qreal width, qreal height,
                                   qreal windowWidth, qreal windowHeight) const
{
    return eventcard::placeCard({pointerX, pointerY}, {width, height}, {windowWidth, windowHeight});
}

} // namespace orvalo::ui
