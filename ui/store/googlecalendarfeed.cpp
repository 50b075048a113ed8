#include "googlecalendarfeed.h"

#include "calendardataprovider.h"

namespace orvalo::ui {

GoogleCalendarFeed::GoogleCalendarFeed(QObject *parent) : QObject(parent) {}

GoogleCalendarFeed::GoogleCalendarFeed(CalendarDataProvider *store, QObject *parent)
    : QObject(parent)
{
    attach(store);
}

void GoogleCalendarFeed::attach(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (!store)
        return;
    connect(store, &CalendarDataProvider::googleConnectedChanged, this, [this] {
        // A link made again brings the visible range's events again.
        if (m_store && !m_store->googleConnected())
            m_requested.reset();
        emit isConnectedChanged();
        follow();
    });
    connect(store, &CalendarDataProvider::isLoadingGoogleChanged, this,
            &GoogleCalendarFeed::isLoadingChanged);
    connect(store, &CalendarDataProvider::googleErrorChanged, this,
            &GoogleCalendarFeed::errorChanged);
    emit storeChanged();
    emit isConnectedChanged();
    emit isLoadingChanged();
    emit errorChanged();
    store->ensureLoaded();
    follow();
}

void GoogleCalendarFeed::setRangeStart(const QDateTime &start)
{
    if (start == m_start)
        return;
    m_start = start;
    emit rangeChanged();
    followLater();
}

void GoogleCalendarFeed::setRangeEnd(const QDateTime &end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit rangeChanged();
    followLater();
}

void GoogleCalendarFeed::setRange(const QDateTime &start, const QDateTime &end)
{
    m_start = start;
    m_end = end;
    emit rangeChanged();
    follow();
}

bool GoogleCalendarFeed::isConnected() const
{
    return m_store && m_store->googleConnected();
}

StoreListModel *GoogleCalendarFeed::googleEvents() const
{
    return m_store ? m_store->googleEventsModel() : nullptr;
}

bool GoogleCalendarFeed::isLoading() const
{
    return m_store && m_store->isLoadingGoogle();
}

QString GoogleCalendarFeed::error() const
{
    return m_store ? m_store->googleError() : QString();
}

void GoogleCalendarFeed::follow()
{
    if (!m_store || !m_store->googleConnected() || !hasRange())
        return;
    if (m_requested && m_requested->first == m_start && m_requested->second == m_end)
        return;
    m_requested = std::pair(m_start, m_end);
    m_store->google().fetchEvents(m_start, m_end);
}

void GoogleCalendarFeed::followLater()
{
    if (m_followPending)
        return;
    m_followPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_followPending = false;
            follow();
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> GoogleCalendarFeed::connectGoogle()
{
    if (m_store)
        co_await m_store->google().connect();
}

QCoro::Task<void> GoogleCalendarFeed::disconnectGoogle()
{
    if (m_store)
        co_await m_store->google().disconnect();
}

QCoro::Task<void> GoogleCalendarFeed::refreshEvents(QDateTime start, QDateTime end)
{
    if (m_store)
        co_await m_store->google().fetchEvents(start, end);
}

QCoro::Task<void> GoogleCalendarFeed::refreshEventsForCurrentRange()
{
    if (!m_store || !m_store->googleConnected() || !hasRange())
        co_return;
    m_requested = std::pair(m_start, m_end);
    m_store->google().forgetRange();
    co_await m_store->google().fetchEvents(m_start, m_end);
}

} // namespace orvalo::ui
