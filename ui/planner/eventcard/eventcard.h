#pragma once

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

class CalendarPageController;
class CalendarDataProvider;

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

// A typed time of day: exactly two-digit hours 00–23, a colon, two-digit minutes.
std::optional<QTime> strictClock(const QString &text);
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
// page operations behind its choices. The same card serves every view that
// opens it with an item id.
class EventCardController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::CalendarPageController *page READ page WRITE setPage NOTIFY pageChanged)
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

    CalendarPageController *page() const { return m_page; }
    void setPage(CalendarPageController *page);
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

    // Each answers whether it asked the page for a change.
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
    void pageChanged();
    void itemChanged();
    void rescheduleDone();

private:
    void refresh();

    QPointer<CalendarPageController> m_page;
    QString m_itemId;
    std::optional<CalendarItem> m_item;
    eventcard::Allowed m_allowed;
    QString m_pendingTitle;
    std::optional<QDate> m_fixedToday;
};

// The "Novo evento" form's entry and range, kept between openings: the
// title typed stays when the form is closed without creating.
class NewEventDraft : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::CalendarPageController *page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY entryChanged)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY entryChanged)
    Q_PROPERTY(bool asTask READ asTask WRITE setAsTask NOTIFY entryChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)
    Q_PROPERTY(bool creating READ creating NOTIFY creatingChanged)
    Q_PROPERTY(QDateTime start READ start NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime end READ end NOTIFY rangeChanged)
    Q_PROPERTY(QString startText READ startText NOTIFY rangeChanged)
    Q_PROPERTY(QString endText READ endText NOTIFY rangeChanged)
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY openChanged)
    Q_PROPERTY(QString categoryId READ categoryId NOTIFY entryChanged)
public:
    explicit NewEventDraft(QObject *parent = nullptr);

    CalendarPageController *page() const { return m_page; }
    void setPage(CalendarPageController *page);
    bool isOpen() const { return m_open; }
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString category() const { return m_category; }
    void setCategory(const QString &name);
    bool asTask() const { return m_asTask; }
    void setAsTask(bool on);
    // A title, a range that ends after it starts, and no creation still
    // under way.
    bool canCreate() const;
    bool creating() const { return m_creating; }
    QDateTime start() const { return m_start; }
    QDateTime end() const { return m_end; }
    QString startText() const;
    QString endText() const;
    QPointF pointer() const { return m_pointer; }
    QString categoryId() const;

    // A released selection opens the form with the default category and
    // "Fixar como tarefa" on; the title typed before stays.
    Q_INVOKABLE void openAt(const QDateTime &start, const QDateTime &end, qreal x, qreal y);
    Q_INVOKABLE void close();
    // A typed time replaces the range's start or end on the same day; an
    // unreadable one is ignored.
    Q_INVOKABLE void applyStart(const QString &text);
    Q_INVOKABLE void applyEnd(const QString &text);
    // Closes the form at once, resets the entry, then the page creates;
    // `creating` holds until the page is done.
    Q_INVOKABLE bool create();
    // Where the form goes for the pointer it opened at (`pointer`).
    Q_INVOKABLE QPointF place(const QPointF &pointer, qreal windowWidth, qreal windowHeight) const;

signals:
    void pageChanged();
    void openChanged();
    void entryChanged();
    void rangeChanged();
    void canCreateChanged();
    void creatingChanged();

private:
    QString defaultCategory() const;
    void followCategories();
    CalendarDataProvider *store() const;

    QPointer<CalendarPageController> m_page;
    bool m_open = false;
    QString m_title;
    QString m_category;
    bool m_asTask = true;
    bool m_creating = false;
    QDateTime m_start;
    QDateTime m_end;
    QPointF m_pointer;
};

} // namespace orvalo::ui
