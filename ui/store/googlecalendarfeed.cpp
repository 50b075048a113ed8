/*
 * Keeps the Google events of the date range on view requested from the store's Google service. A
 * store must be attached before anything else is used, since the getters and the fetches go
 * through it. Range changes lead to follow(), which fetches only when the account is linked, the
 * range is set and it differs from the one last requested. Events, loading state and errors stay
 * in the store, and its change signals are passed on.
 */
#include "googlecalendarfeed.h"

#include "calendardataprovider.h"
#include "ui/state/windowservices.h"

namespace orvalo::ui {

GoogleCalendarFeed::GoogleCalendarFeed(QObject *parent) : QObject(parent) {}

GoogleCalendarFeed::GoogleCalendarFeed(CalendarDataProvider &store, QObject *parent)
    : QObject(parent)
{
    attach(store);
}

// QML calls this before it assigns properties, so the store is there when a binding sets the
// range.
void GoogleCalendarFeed::classBegin()
{
    attach(WindowServices::of(this).store());
}

void GoogleCalendarFeed::attach(CalendarDataProvider &store)
{
    m_store = &store;
    connect(&store, &CalendarDataProvider::googleConnectedChanged, this, [this] {
        // A link made again brings the visible range's events again.
        if (!m_store->googleConnected())
            m_requested.reset();
        emit isConnectedChanged();
        follow();
    });
    connect(&store, &CalendarDataProvider::isLoadingGoogleChanged, this,
            &GoogleCalendarFeed::isLoadingChanged);
    connect(&store, &CalendarDataProvider::googleErrorChanged, this,
            &GoogleCalendarFeed::errorChanged);
    store.ensureLoaded();
    follow();
}

void GoogleCalendarFeed::setRangeStart(const QDateTime &start)
{
    if (start == m_start)
        return;
    m_start = start;
    emit rangeStartChanged();
    // Queued because bindings set the two ends one by one: moving both to the next week gives one
    // fetch, not an extra one for a mix of old and new dates.
    followLater();
}

void GoogleCalendarFeed::setRangeEnd(const QDateTime &end)
{
    if (end == m_end)
        return;
    m_end = end;
    emit rangeEndChanged();
    followLater();
}

void GoogleCalendarFeed::setRange(const QDateTime &start, const QDateTime &end)
{
    const bool startMoved = start != m_start;
    const bool endMoved = end != m_end;
    // Both ends are stored before either signal, so a listener never reads half a change.
    m_start = start;
    m_end = end;
    if (startMoved)
        emit rangeStartChanged();
    if (endMoved)
        emit rangeEndChanged();
    follow();
}

bool GoogleCalendarFeed::isConnected() const
{
    return m_store->googleConnected();
}

StoreListModel *GoogleCalendarFeed::googleEvents() const
{
    return m_store->googleEventsModel();
}

bool GoogleCalendarFeed::isLoading() const
{
    return m_store->isLoadingGoogle();
}

QString GoogleCalendarFeed::error() const
{
    return m_store->googleError();
}

void GoogleCalendarFeed::follow()
{
    if (!m_store->googleConnected() || !hasRange())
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
    co_await m_store->google().connect();
}

QCoro::Task<void> GoogleCalendarFeed::disconnectGoogle()
{
    co_await m_store->google().disconnect();
}

QCoro::Task<void> GoogleCalendarFeed::refreshEvents(QDateTime start, QDateTime end)
{
    co_await m_store->google().fetchEvents(start, end);
}

QCoro::Task<void> GoogleCalendarFeed::refreshEventsForCurrentRange()
{
    if (!m_store->googleConnected() || !hasRange())
        co_return;
    // Skips follow()'s same-range check to fetch the same dates again; recording them keeps a
    // queued follow() from asking once more.
    m_requested = std::pair(m_start, m_end);
    m_store->google().forgetRange();
    co_await m_store->google().fetchEvents(m_start, m_end);
}

} // namespace orvalo::ui
