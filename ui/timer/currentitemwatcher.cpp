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

CurrentItemWatcher::CurrentItemWatcher(CalendarItemModel &items, WindowServices &window,
                                       Clock clock, QObject *parent)
    : CurrentItemWatcher(parent)
{
    m_clock = std::move(clock);
    m_window = &window;
    setItems(&items);
    start();
}

void CurrentItemWatcher::classBegin()
{
    m_window = &WindowServices::of(this);
}

void CurrentItemWatcher::setItems(CalendarItemModel *items)
{
    if (m_items == items)
        return;
    if (m_items)
        disconnect(m_items, nullptr, this, nullptr);
    m_items = items;
    connect(items, &CalendarItemModel::itemsChanged, this, &CurrentItemWatcher::evaluateLater);
    emit itemsChanged();
}

void CurrentItemWatcher::start()
{
    CalendarDataProvider &store = m_window->store();
    connect(&store, &CalendarDataProvider::hasLoadedTasksChanged, this,
            &CurrentItemWatcher::startWhenReady);
    connect(&store, &CalendarDataProvider::tasksErrorChanged, this,
            &CurrentItemWatcher::startWhenReady);
    startWhenReady();
}

QDateTime CurrentItemWatcher::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void CurrentItemWatcher::startWhenReady()
{
    const CalendarDataProvider &store = m_window->store();
    if (m_started || (!store.hasLoadedTasks() && store.tasksError().isEmpty()))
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
    const std::optional<CurrentItem> current = findCurrentItem(m_items->records(), now());
    const QString id = current ? current->item.id : QString();
    // Only an item that begins while the page is open is news: not the one
    // under way when it opened, even if it arrives with a later load
    // (standalone events, Google's).
    if (m_evaluated && !id.isEmpty() && id != m_previousId && current->item.start >= m_startedAt) {
        auto shown =
            m_window->notifications().notify(current->item.title, startNoticeBody(current->item));
        Q_UNUSED(shown);
    }
    m_evaluated = true;
    m_previousId = id;
    if (current)
        co_await synchronise(*current);
}

QCoro::Task<void> CurrentItemWatcher::synchronise(CurrentItem current)
{
    // One exchange with the task window at a time; the latest look wins.
    if (m_synchronising) {
        m_pendingSync = current;
        co_return;
    }
    m_synchronising = true;
    QPointer self(this);
    std::optional<CurrentItem> next = current;
    while (next) {
        const CurrentItem item = *next;
        m_pendingSync.reset();
        WindowServices &window = *m_window;
        const bool open = co_await window.taskWindow().isTaskWindowOpen();
        // The window's parts outlive the page, and the watcher with it.
        if (!self)
            co_return;
        if (open) {
            platform::LocalSettings &settings = window.settings();
            const std::optional<ActiveTaskRecord> stored = ActiveTaskRecord::read(settings);
            const ActiveTaskRecord record = syncedRecord(stored, item);
            // Nothing new: no write, and the task window has nothing to re-read.
            if (!stored || stored->toJson() != record.toJson()) {
                record.write(settings);
                window.events().emitActiveTaskChanged();
            }
        }
        next = m_pendingSync;
    }
    m_synchronising = false;
}

} // namespace orvalo::ui
