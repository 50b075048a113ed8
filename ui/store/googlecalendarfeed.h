#pragma once

#include "storelistmodel.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>
#include <optional>
#include <qcorotask.h>
#include <utility>

namespace orvalo::ui {

class CalendarDataProvider;

// Follows a visible range of the calendar: while the Google link is on,
// each new range (and each time the link comes on) brings that range's
// events into the store.
class GoogleCalendarFeed : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart WRITE setRangeStart NOTIFY rangeChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY rangeChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(orvalo::ui::StoreListModel *googleEvents READ googleEvents NOTIFY storeChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
public:
    // Created from QML: the window's store is taken once the feed is built.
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
    QCoro::Task<void> refreshEventsForCurrentRange();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void rangeChanged();
    void isConnectedChanged();
    void storeChanged();
    void isLoadingChanged();
    void errorChanged();

private:
    void attach(CalendarDataProvider *store);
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
