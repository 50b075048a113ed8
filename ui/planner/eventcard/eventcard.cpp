#include "eventcard.h"

#include "ui/planner/calendarpagecontroller.h"
#include "ui/planner/tasklist/tasklistcontroller.h"
#include "ui/store/calendardataprovider.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <qcorotask.h>

Q_LOGGING_CATEGORY(lcCard, "orvalo.calendar.card")

namespace orvalo::ui {
namespace eventcard {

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

std::optional<QTime> strictClock(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^([01]\\d|2[0-3]):([0-5]\\d)$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return QTime(match.captured(1).toInt(), match.captured(2).toInt());
}

std::optional<std::pair<QDateTime, QDateTime>> editedStart(const CalendarItem &item,
                                                           const QString &text)
{
    const auto time = strictClock(text);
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
    const auto time = strictClock(text);
    if (!time)
        return std::nullopt;
    const QDateTime end(item.end.date(), *time);
    if (end == item.end || end <= item.start)
        return std::nullopt;
    return std::pair(item.start, end);
}

namespace {

qreal placeAlong(qreal pointer, qreal size, qreal room)
{
    constexpr qreal spare = 8;
    if (pointer + size + spare <= room)
        return pointer;
    if (pointer - size >= spare)
        return pointer - size;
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
    const qreal x = std::max(0.0, std::min(pointer.x(), window.width() - 340));
    const qreal y = std::max(20.0, std::min(pointer.y() + 10, window.height() - 380));
    return {x, y};
}

} // namespace eventcard

// The event card.

EventCardController::EventCardController(QObject *parent) : QObject(parent) {}

void EventCardController::setPage(CalendarPageController *page)
{
    if (m_page == page)
        return;
    if (m_page)
        disconnect(m_page->items(), nullptr, this, nullptr);
    m_page = page;
    if (page)
        connect(page->items(), &CalendarItemModel::itemsChanged, this,
                &EventCardController::refresh);
    emit pageChanged();
    refresh();
}

void EventCardController::setItemId(const QString &id)
{
    if (id == m_itemId)
        return;
    m_itemId = id;
    m_pendingTitle.clear();
    refresh();
}

void EventCardController::refresh()
{
    m_item = m_page && !m_itemId.isEmpty() ? m_page->items()->item(m_itemId) : std::nullopt;
    m_allowed = m_item ? eventcard::allowedFor(*m_item) : eventcard::Allowed{};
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
    if (!m_item || !m_page || !m_allowed.title || trimmed.isEmpty() || trimmed == title())
        return false;
    m_pendingTitle = trimmed;
    emit itemChanged();
    try {
        m_page->updateEventTitle(m_itemId, trimmed);
    } catch (const std::exception &error) {
        qCWarning(lcCard) << "Error renaming event:" << error.what();
        m_pendingTitle.clear();
        emit itemChanged();
        return false;
    }
    return true;
}

bool EventCardController::commitStart(const QString &text)
{
    if (!m_item || !m_page || !m_allowed.times)
        return false;
    const auto times = eventcard::editedStart(*m_item, text);
    if (!times)
        return false;
    m_page->saveEventTimes(m_itemId, times->first, times->second);
    return true;
}

bool EventCardController::commitEnd(const QString &text)
{
    if (!m_item || !m_page || !m_allowed.times)
        return false;
    const auto times = eventcard::editedEnd(*m_item, text);
    if (!times)
        return false;
    m_page->saveEventTimes(m_itemId, times->first, times->second);
    return true;
}

void EventCardController::changeCategory(const QString &name)
{
    if (m_page && m_allowed.category)
        m_page->changeEventCategory(m_itemId, name);
}

void EventCardController::startTask()
{
    if (m_page && m_allowed.start)
        m_page->startTask(m_itemId);
}

void EventCardController::markAsCompleted()
{
    if (m_page && m_allowed.complete)
        m_page->markAsCompleted(m_itemId);
}

void EventCardController::removeEvent()
{
    if (m_page && m_allowed.remove)
        m_page->removeEvent(m_itemId);
}

void EventCardController::removeEventAndTask()
{
    if (m_page && m_allowed.remove && isTask())
        m_page->removeEventAndTask(m_itemId);
}

QVariantList EventCardController::rescheduleChoices() const
{
    const QDate today = m_fixedToday.value_or(QDate::currentDate());
    auto choice = [](const QString &label, const QDate &day) {
        return QVariantMap{{QStringLiteral("label"),
                            label + QStringLiteral(", ") + TaskListController::dayLabel(day)},
                           {QStringLiteral("date"), day}};
    };
    return {choice(QStringLiteral("Hoje"), today),
            choice(QStringLiteral("Amanhã"), today.addDays(1)),
            choice(QStringLiteral("Próxima segunda"), TaskListController::nextMonday(today))};
}

void EventCardController::reschedule(const QDate &day)
{
    if (!m_page || !m_allowed.reschedule || !day.isValid()) {
        emit rescheduleDone();
        return;
    }
    QCoro::connect(m_page->reschedule(m_itemId, day), this,
                   [this](bool) { emit rescheduleDone(); });
}

bool EventCardController::rescheduleTyped(const QString &text)
{
    const QString typed = text.trimmed();
    QDate day = QDate::fromString(typed, QStringLiteral("dd/MM/yyyy"));
    if (!day.isValid())
        day = QDate::fromString(typed, QStringLiteral("d/M/yyyy"));
    if (!day.isValid())
        day = QDate::fromString(typed, Qt::ISODate);
    if (!day.isValid())
        return false;
    reschedule(day);
    return true;
}

QPointF EventCardController::place(qreal pointerX, qreal pointerY, qreal width, qreal height,
                                   qreal windowWidth, qreal windowHeight) const
{
    return eventcard::placeCard({pointerX, pointerY}, {width, height}, {windowWidth, windowHeight});
}

// The new-event form.

NewEventDraft::NewEventDraft(QObject *parent) : QObject(parent)
{
    connect(this, &NewEventDraft::entryChanged, this, &NewEventDraft::canCreateChanged);
    connect(this, &NewEventDraft::rangeChanged, this, &NewEventDraft::canCreateChanged);
    connect(this, &NewEventDraft::creatingChanged, this, &NewEventDraft::canCreateChanged);
}

bool NewEventDraft::canCreate() const
{
    // The time fields let the end go before the start; such a range would
    // close the form and create nothing, losing the typed title.
    return !m_title.trimmed().isEmpty() && m_end > m_start && !m_creating;
}

CalendarDataProvider *NewEventDraft::store() const
{
    return m_page ? m_page->store() : nullptr;
}

void NewEventDraft::setPage(CalendarPageController *page)
{
    if (m_page == page)
        return;
    if (CalendarDataProvider *old = store())
        disconnect(old, nullptr, this, nullptr);
    m_page = page;
    if (CalendarDataProvider *current = store()) {
        connect(current, &CalendarDataProvider::categoriesChanged, this,
                &NewEventDraft::followCategories);
        connect(current->tasksModel(), &QAbstractItemModel::dataChanged, this,
                &NewEventDraft::followCategories);
        connect(current->tasksModel(), &QAbstractItemModel::rowsRemoved, this,
                &NewEventDraft::followCategories);
    }
    emit pageChanged();
}

QString NewEventDraft::defaultCategory() const
{
    const CalendarDataProvider *data = store();
    const auto fallback = data ? data->defaultCategory() : std::nullopt;
    return fallback ? fallback->name : QStringLiteral("Geral");
}

void NewEventDraft::followCategories()
{
    const CalendarDataProvider *data = store();
    if (!data || m_category.isEmpty())
        return;
    for (const Category &category : data->categories())
        if (category.name == m_category)
            return;
    for (const Task &task : data->tasks())
        if (task.group == m_category)
            return;
    m_category = defaultCategory();
    emit entryChanged();
}

void NewEventDraft::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit entryChanged();
}

void NewEventDraft::setCategory(const QString &name)
{
    if (name == m_category)
        return;
    m_category = name;
    emit entryChanged();
}

void NewEventDraft::setAsTask(bool on)
{
    if (on == m_asTask)
        return;
    m_asTask = on;
    emit entryChanged();
}

QString NewEventDraft::startText() const
{
    return m_start.time().toString(QStringLiteral("HH:mm"));
}

QString NewEventDraft::endText() const
{
    return m_end.time().toString(QStringLiteral("HH:mm"));
}

QString NewEventDraft::categoryId() const
{
    const CalendarDataProvider *data = store();
    const auto named = data ? data->categoryNamed(m_category) : std::nullopt;
    return named ? named->id : QString();
}

void NewEventDraft::openAt(const QDateTime &start, const QDateTime &end, qreal x, qreal y)
{
    m_start = start;
    m_end = end;
    m_pointer = QPointF(x, y);
    m_category = defaultCategory();
    m_asTask = true;
    m_open = true;
    emit rangeChanged();
    emit entryChanged();
    emit openChanged();
}

void NewEventDraft::close()
{
    if (!m_open)
        return;
    m_open = false;
    emit openChanged();
}

namespace {

std::optional<QTime> readableClock(const QString &text)
{
    const QString typed = text.trimmed();
    for (const QString &format : {QStringLiteral("HH:mm"), QStringLiteral("H:mm"),
                                  QStringLiteral("H:m"), QStringLiteral("HHmm")}) {
        const QTime time = QTime::fromString(typed, format);
        if (time.isValid())
            return time;
    }
    return std::nullopt;
}

} // namespace

void NewEventDraft::applyStart(const QString &text)
{
    const auto time = readableClock(text);
    if (!time || !m_start.isValid())
        return;
    const QDateTime start(m_start.date(), *time);
    if (start == m_start)
        return;
    m_start = start;
    emit rangeChanged();
}

void NewEventDraft::applyEnd(const QString &text)
{
    const auto time = readableClock(text);
    if (!time || !m_end.isValid())
        return;
    const QDateTime end(m_end.date(), *time);
    if (end == m_end)
        return;
    m_end = end;
    emit rangeChanged();
}

bool NewEventDraft::create()
{
    if (!canCreate() || !m_page)
        return false;
    const QString title = m_title;
    const QString category = m_category;
    const bool asTask = m_asTask;
    const QDateTime start = m_start;
    const QDateTime end = m_end;
    m_title.clear();
    m_category = defaultCategory();
    m_asTask = true;
    emit entryChanged();
    close();
    m_creating = true;
    emit creatingChanged();
    QCoro::connect(m_page->create(title, category, asTask, start, end), this, [this](bool) {
        m_creating = false;
        emit creatingChanged();
    });
    return true;
}

QPointF NewEventDraft::place(const QPointF &pointer, qreal windowWidth, qreal windowHeight) const
{
    return eventcard::placeForm(pointer, {windowWidth, windowHeight});
}

} // namespace orvalo::ui
