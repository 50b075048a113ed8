/*
 * Watches for the calendar item in progress and passes it on to the user and to an open task
 * window. Nothing runs until the items, the store and the services are set and the store has
 * loaded its tasks or reported an error; from then on a timer and item changes lead to evaluate.
 * That finds the current item, notifies when a new one has begun, and hands it to synchronise,
 * which updates the shared record.
 */
#include "currentitemwatcher.h"

#include "platform/localsettings.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/timer/notificationservice.h"

namespace orvalo::ui {

CurrentItemWatcher::CurrentItemWatcher(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(kIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { evaluate(); });
}

void CurrentItemWatcher::setItems(CalendarItemModel *items)
{
    if (m_items == items)
        return;
    // Without this the replaced model would go on triggering looks.
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    if (items)
        connect(items, &CalendarItemModel::itemsChanged, this, &CurrentItemWatcher::evaluateLater);
    emit dependenciesChanged();
    startWhenReady();
}

void CurrentItemWatcher::setStore(CalendarDataProvider *store)
{
    if (m_store == store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store) {
        connect(store, &CalendarDataProvider::hasLoadedTasksChanged, this,
                &CurrentItemWatcher::startWhenReady);
        connect(store, &CalendarDataProvider::tasksErrorChanged, this,
                &CurrentItemWatcher::startWhenReady);
    }
    emit dependenciesChanged();
    startWhenReady();
}

void CurrentItemWatcher::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit dependenciesChanged();
    startWhenReady();
}

void CurrentItemWatcher::setNotifications(NotificationService *notifications)
{
    if (m_notifications == notifications)
        return;
    m_notifications = notifications;
    emit dependenciesChanged();
}

QDateTime CurrentItemWatcher::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void CurrentItemWatcher::startWhenReady()
{
    if (m_started || !m_items || !m_store || !m_services)
        return;
    // A failed load also counts as ready, so the watcher does not wait forever for tasks.
    if (!m_store->hasLoadedTasks() && m_store->tasksError().isEmpty())
        return;
    m_started = true;
    m_startedAt = now();
    m_timer.start();
    // After the item list has been rebuilt from what just loaded.
    QMetaObject::invokeMethod(
        this, [this] { evaluate(); }, Qt::QueuedConnection);
}

void CurrentItemWatcher::evaluateLater()
{
    // A burst of changes (a reload, a card being dragged) is one look.
    if (!m_started || m_evaluationQueued)
        return;
    m_evaluationQueued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the look, so a change made during it can queue another.
        m_evaluationQueued = false;
        evaluate();
    });
}

QCoro::Task<void> CurrentItemWatcher::evaluate()
{
    if (!m_items)
        co_return;
    const std::optional<CurrentItem> current = findCurrentItem(m_items->records(), now());
    const QString id = current ? current->item.id : QString();
    // Only an item that begins while the page is open is news: not the one
    // under way when it opened, even if it arrives with a later load
    // (standalone events, Google's).
    if (m_evaluated && !id.isEmpty() && id != m_previousId && m_notifications &&
        current->item.start >= m_startedAt) {
        // Not awaited, so the notice does not hold up the task window's update.
        auto shown = m_notifications->notify(current->item.title, startNoticeBody(current->item));
        Q_UNUSED(shown);
    }
    m_evaluated = true;
    // Empty when nothing is under way, so the next item to begin differs from it and can be
    // announced.
    m_previousId = id;
    if (current)
        co_await synchronise(*current);
}

QCoro::Task<void> CurrentItemWatcher::synchronise(CurrentItem current)
{
    // One exchange with the task window at a time; the latest look wins.
    if (m_synchronising) {
        // Overwrites an item already waiting; the running loop below picks this one up after its
        // exchange.
        m_pendingSync = current;
        co_return;
    }
    m_synchronising = true;
    // The watcher can be destroyed during the wait, so self is tested before a member is touched
    // again.
    QPointer self(this);
    std::optional<CurrentItem> next = current;
    while (next && self && m_services) {
        const CurrentItem item = *next;
        // Emptied before the wait, so an item found here afterwards arrived during it and earns
        // another round.
        m_pendingSync.reset();
        QPointer<WindowServices> services = m_services;
        const bool open = co_await services->taskWindow().isTaskWindowOpen();
        if (!self || !services)
            co_return;
        if (open) {
            // Read after the wait, so a pause made in the task window meanwhile is part of what
            // gets merged.
            platform::LocalSettings &settings = services->settings();
            const std::optional<ActiveTaskRecord> stored = ActiveTaskRecord::read(settings);
            const ActiveTaskRecord record = syncedRecord(stored, item);
            // Nothing new: no write, and the task window has nothing to re-read.
            if (!stored || stored->toJson() != record.toJson()) {
                record.write(settings);
                services->events().emitActiveTaskChanged();
            }
        }
        next = m_pendingSync;
    }
    if (self)
        m_synchronising = false;
}

} // namespace orvalo::ui
