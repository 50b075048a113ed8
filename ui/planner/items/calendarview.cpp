/*
 * Holds which days the calendar page shows and signals when they change. The focus date and two
 * day counts are stored, and the lists of days are worked out from them on each read. Setters stay
 * silent when the value is the same, and weekShown() moves the event range without touching the
 * focus.
 */
#include "calendarview.h"

#include "ui/state/windowservices.h"

namespace orvalo::ui {

// m_items is declared before m_edits, so it already exists when m_edits takes its reference.
CalendarView::CalendarView(WindowServices &window, QObject *parent)
    : QObject(parent), m_window(window), m_edits(m_items, window)
{
    m_items.setStore(&window.store());
    m_focus = today();
    const QDate sunday = firstShownDay(m_focus, 7);
    m_rangeStart = QDateTime(sunday, QTime(0, 0));
    m_rangeEnd = QDateTime(sunday.addDays(6), QTime(23, 59, 59, 999));
}

void CalendarView::setFocusDate(const QDate &day)
{
    if (day == m_focus)
        return;
    m_focus = day;
    emit focusDateChanged();
}

void CalendarView::setGridDayCount(int days)
{
    if (days == m_gridDays)
        return;
    m_gridDays = days;
    emit gridDayCountChanged();
}

void CalendarView::setListDayCount(int days)
{
    if (days == m_listDays)
        return;
    m_listDays = days;
    emit listDayCountChanged();
}

void CalendarView::setToday(const QDate &today)
{
    m_fixedToday = today;
    setFocusDate(today);
}

QDate CalendarView::firstShownDay(const QDate &focus, int days)
{
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so a Wednesday steps back 3 days and a
    // Sunday none.
    if (days == 7)
        return focus.addDays(-(focus.dayOfWeek() % 7));
    // Integer division puts the focus second for both 3 and 4 days.
    return focus.addDays(-((days - 1) / 2));
}

QList<QDate> CalendarView::shownDays(const QDate &focus, int days)
{
    QList<QDate> out;
    const QDate first = firstShownDay(focus, days);
    for (int i = 0; i < days; ++i)
        out.append(first.addDays(i));
    return out;
}

void CalendarView::weekShown(const QDateTime &start, const QDateTime &end)
{
    qCInfo(lcCalendar).noquote() << "Week changed:" << start.toString(Qt::ISODate)
                                 << end.toString(Qt::ISODate);
    if (start != m_rangeStart) {
        m_rangeStart = start;
        emit googleRangeStartChanged();
    }
    if (end != m_rangeEnd) {
        m_rangeEnd = end;
        emit googleRangeEndChanged();
    }
}

} // namespace orvalo::ui
