#pragma once

#include "calendardataprovider.h"
#include "storelistmodel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>
#include <utility>

namespace orvalo::ui {

// Follows a visible range of the calendar: while the Google link is on,
// each new range (and each time the link comes on) brings that range's
// events into the store.
class GoogleCalendarFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(orvalo::ui::CalendarDataProvider *store READ store WRITE attach NOTIFY storeChanged)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart WRITE setRangeStart NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY rangeChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(orvalo::ui::StoreListModel *googleEvents READ googleEvents NOTIFY storeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    // Created from QML, which hands it the window's store.
    explicit GoogleCalendarFeed(QObject *parent = nullptr);
    explicit GoogleCalendarFeed(CalendarDataProvider *store, QObject *parent = nullptr);

    QDateTime rangeStart() const { return m_start; }
    QDateTime rangeEnd() const { return m_end; }
    // QML sets the two ends one after the other: the range is looked at once
    // both have landed.
    void setRangeStart(const QDateTime &start);
    void setRangeEnd(const QDateTime &end);
    void setRange(const QDateTime &start, const QDateTime &end);

    bool isConnected() const;
    StoreListModel *googleEvents() const;
    bool isLoading() const;
    QString error() const;

    QCoro::Task<void> connectGoogle();
    QCoro::Task<void> disconnectGoogle();
    QCoro::Task<void> refreshEvents(QDateTime start, QDateTime end);
    // Asks the service again even while the range's events are held: after
    // a new calendar selection they are not the same events.
    QCoro::Task<void> refreshEventsForCurrentRange();

    CalendarDataProvider *store() const { return m_store; }
    void attach(CalendarDataProvider *store);

signals:
    void rangeChanged();
    void isConnectedChanged();
    void storeChanged();
    void isLoadingChanged();
    void errorChanged();

private:
    bool hasRange() const { return m_start.isValid() && m_end.isValid(); }
    void follow();
    void followLater();

    QPointer<CalendarDataProvider> m_store;
    QDateTime m_start;
    QDateTime m_end;
    std::optional<std::pair<QDateTime, QDateTime>> m_requested;
    bool m_followPending = false;
};

} // namespace orvalo::ui
