#pragma once

#include "ui/planner/items/calendaritemedits.h"
#include "ui/store/calendaritem.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace orvalo::ui {

class WindowServices;

// What the calendar page shares with the views it holds: the items they
// draw and the edits of those items, the days it shows (the grid's count
// and the list's own, around one focus date) and the range of Google events
// the grid asks for. The page changes the days; the views read them and
// report what they show.
class CalendarView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("the calendar page's")
    Q_PROPERTY(orvalo::ui::CalendarItemModel *items READ items CONSTANT)
    Q_PROPERTY(orvalo::ui::CalendarItemEdits *edits READ edits CONSTANT)
public:
    explicit CalendarView(WindowServices &window, QObject *parent = nullptr);

    WindowServices &window() const { return m_window; }
    CalendarItemModel *items() { return &m_items; }
    const CalendarItemModel *items() const { return &m_items; }
    CalendarItemEdits *edits() { return &m_edits; }

    QDate focusDate() const { return m_focus; }
    void setFocusDate(const QDate &day);
    int gridDayCount() const { return m_gridDays; }
    void setGridDayCount(int days);
    int listDayCount() const { return m_listDays; }
    void setListDayCount(int days);
    QList<QDate> gridDays() const { return shownDays(m_focus, m_gridDays); }
    QList<QDate> listDays() const { return shownDays(m_focus, m_listDays); }

    // The clock the page reads "today" from; tests set their own.
    QDate today() const { return m_fixedToday.value_or(QDate::currentDate()); }
    void setToday(const QDate &today);

    // Seven days start on the Sunday on or before the focus date; fewer lie
    // around it.
    static QDate firstShownDay(const QDate &focus, int days);
    static QList<QDate> shownDays(const QDate &focus, int days);

    // The range of Google events to show: the grid's days, while it shows
    // them (at first the current week, Sunday to Saturday).
    QDateTime googleRangeStart() const { return m_rangeStart; }
    QDateTime googleRangeEnd() const { return m_rangeEnd; }
    void weekShown(const QDateTime &start, const QDateTime &end);

    // A view asks for the item's card (Enter on a focused row).
    Q_INVOKABLE void openItem(const QString &itemId) { emit openItemRequested(itemId); }

signals:
    void focusDateChanged();
    void gridDayCountChanged();
    void listDayCountChanged();
    void googleRangeStartChanged();
    void googleRangeEndChanged();
    void openItemRequested(const QString &itemId);

private:
    WindowServices &m_window;
    CalendarItemModel m_items;
    CalendarItemEdits m_edits;
    QDate m_focus;
    int m_gridDays = 7;
    int m_listDays = 1;
    std::optional<QDate> m_fixedToday;
    QDateTime m_rangeStart;
    QDateTime m_rangeEnd;
};

} // namespace orvalo::ui
