#pragma once

#include "calendardataprovider.h"
#include "storelistmodel.h"

#include <QDateTime>
#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>
#include <utility>

namespace orvalo::ui {

// Follows a visible range of the calendar: while the Google link is on,
// each new range (and each time the link comes on) brings that range's
// events into the store. It follows its window's store from when it is
// made, and asks it then for what it has not loaded.
class GoogleCalendarFeed : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QDateTime rangeStart READ rangeStart WRITE setRangeStart NOTIFY rangeStartChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY rangeEndChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(orvalo::ui::StoreListModel *googleEvents READ googleEvents CONSTANT)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    // Made by QML, which hands over the window in classBegin().
    explicit GoogleCalendarFeed(QObject *parent = nullptr);
    explicit GoogleCalendarFeed(CalendarDataProvider &store, QObject *parent = nullptr);
    // A store's address would be taken for the parent.
    GoogleCalendarFeed(CalendarDataProvider *store, QObject *parent = nullptr) = delete;
    // The window's store, from when the feed is made.
    CalendarDataProvider *store() const { return m_store; }

    void classBegin() override;
    void componentComplete() override {}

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

signals:
    void rangeStartChanged();
    void rangeEndChanged();
    void isConnectedChanged();
    void isLoadingChanged();
    void errorChanged();

private:
    void attach(CalendarDataProvider &store);
    bool hasRange() const { return m_start.isValid() && m_end.isValid(); }
    void follow();
    void followLater();

    CalendarDataProvider *m_store = nullptr;
    QDateTime m_start;
    QDateTime m_end;
    std::optional<std::pair<QDateTime, QDateTime>> m_requested;
    bool m_followPending = false;
};

} // namespace orvalo::ui
