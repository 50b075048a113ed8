#pragma once

#include "ui/planner/items/calendarview.h"
#include "ui/store/calendaritem.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

namespace eventcard {

// What the card lets the user do with an item.
struct Allowed
{
    bool category = false; // the picker and the colour dot
    bool title = false;
    bool times = false;
    bool start = false;
    bool complete = false;
    bool reschedule = false;
    bool remove = false;

    friend bool operator==(const Allowed &, const Allowed &) = default;
};
Allowed allowedFor(const CalendarItem &item);

// The category line when it cannot be changed.
QString categoryLabel(const CalendarItem &item);

// The item's new start and end after its start or its end was typed; none
// when the text is refused or changes nothing (or the end is not after the start).
std::optional<std::pair<QDateTime, QDateTime>> editedStart(const CalendarItem &item,
                                                           const QString &text);
std::optional<std::pair<QDateTime, QDateTime>> editedEnd(const CalendarItem &item,
                                                         const QString &text);

// The card's top-left corner for a pointer: below and right of it when it
// fits with 8 px to spare, else above or left of it, else pushed inside.
QPointF placeCard(const QPointF &pointer, const QSizeF &card, const QSizeF &window);
// The new-event form's top-left corner and its greatest height.
QPointF placeForm(const QPointF &pointer, const QSizeF &window);

} // namespace eventcard

// The event card of one calendar item: what it shows and allows, and the
// page's edits behind its choices. The same card serves every view that
// opens it with an item id.
class EventCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The page's items and edits; QML sets it once, with the card.
    Q_PROPERTY(orvalo::ui::CalendarView *view READ view WRITE setView NOTIFY viewChanged REQUIRED)
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY itemChanged)
    Q_PROPERTY(QString title READ title NOTIFY itemChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY itemChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY itemChanged)
    Q_PROPERTY(QString categoryName READ categoryName NOTIFY itemChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY itemChanged)
    Q_PROPERTY(QString categoryColor READ categoryColor NOTIFY itemChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY itemChanged)
    Q_PROPERTY(bool isTask READ isTask NOTIFY itemChanged)
    Q_PROPERTY(bool cancelled READ cancelled NOTIFY itemChanged)
    Q_PROPERTY(bool canChangeCategory READ canChangeCategory NOTIFY itemChanged)
    Q_PROPERTY(bool canEditTitle READ canEditTitle NOTIFY itemChanged)
    Q_PROPERTY(bool canEditTimes READ canEditTimes NOTIFY itemChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY itemChanged)
    Q_PROPERTY(bool canComplete READ canComplete NOTIFY itemChanged)
    Q_PROPERTY(bool canReschedule READ canReschedule NOTIFY itemChanged)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY itemChanged)
    Q_PROPERTY(bool hasActions READ hasActions NOTIFY itemChanged)
public:
    explicit EventCardController(QObject *parent = nullptr);
    explicit EventCardController(CalendarView &view, QObject *parent = nullptr);

    CalendarView *view() const { return m_view; }
    void setView(CalendarView *view);
    QString itemId() const { return m_itemId; }
    void setItemId(const QString &id);

    bool valid() const { return m_item.has_value(); }
    QString title() const;
    QString startText() const;
    QString endText() const;
    QString categoryName() const { return m_item ? m_item->type.trimmed() : QString(); }
    QString categoryId() const
    {
        return m_item ? m_item->categoryId.value_or(QString()) : QString();
    }
    QString categoryColor() const
    {
        return m_item ? m_item->categoryColor.value_or(QString()) : QString();
    }
    QString categoryLabel() const;
    bool isTask() const { return m_item && m_item->isTask(); }
    bool cancelled() const { return m_item && !m_item->isTask() && m_item->isCanceled; }
    bool canChangeCategory() const { return m_allowed.category; }
    bool canEditTitle() const { return m_allowed.title; }
    bool canEditTimes() const { return m_allowed.times; }
    bool canStart() const { return m_allowed.start; }
    bool canComplete() const { return m_allowed.complete; }
    bool canReschedule() const { return m_allowed.reschedule; }
    bool canDelete() const { return m_allowed.remove; }
    bool hasActions() const;

    void setToday(const QDate &today) { m_fixedToday = today; }

    // Each answers whether it asked for a change.
    Q_INVOKABLE bool commitTitle(const QString &text);
    Q_INVOKABLE bool commitStart(const QString &text);
    Q_INVOKABLE bool commitEnd(const QString &text);
    Q_INVOKABLE void changeCategory(const QString &name);
    Q_INVOKABLE void startTask();
    Q_INVOKABLE void markAsCompleted();
    Q_INVOKABLE void removeEvent();
    Q_INVOKABLE void removeEventAndTask();
    // "Hoje", "Amanhã", "Próxima segunda", as {label, date}.
    Q_INVOKABLE QVariantList rescheduleChoices() const;
    // Moves the item to the first free slot of `day`; `rescheduleDone`
    // follows whatever the outcome.
    Q_INVOKABLE void reschedule(const QDate &day);
    // "Outra data…": false when the text is no day.
    Q_INVOKABLE bool rescheduleTyped(const QString &text);
    Q_INVOKABLE QPointF place(qreal pointerX, qreal pointerY, qreal width, qreal height,
                              qreal windowWidth, qreal windowHeight) const;

signals:
    void viewChanged();
    // Every property of the card is the item's: they change together.
    void itemChanged();
    void rescheduleDone();

private:
    void refresh();

    QPointer<CalendarView> m_view;
    QString m_itemId;
    std::optional<CalendarItem> m_item;
    eventcard::Allowed m_allowed;
    QString m_pendingTitle;
    std::optional<QDate> m_fixedToday;
};

} // namespace orvalo::ui
