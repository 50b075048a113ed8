/*
 * Sends named events to the bus and fans incoming ones out to the callbacks subscribed in this
 * window. m_entries holds one Entry per event name, with the bus listener, its callbacks and a
 * pending teardown timer. The first subscribe for a name registers the listener, whose events
 * reach the callbacks through dispatch. When the last callback leaves, unsubscribeOne starts a
 * timer, and teardownIfIdle removes the entry unless a new subscriber has come in the meantime.
 * The cleanup methods skip that delay.
 */
#include "eventservice.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QTimer>
#include <algorithm>

Q_LOGGING_CATEGORY(lcEvents, "orvalo.events")

namespace orvalo::ui {
namespace {
QString nowIso()
{
    // Taken in UTC, so the text ends in Z and does not depend on the local time zone.
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
}
} // namespace

EventService::EventService(platform::EventBus &bus, QObject *parent) : QObject(parent), m_bus(bus)
{}

EventService::~EventService()
{
    // The listeners' lambdas capture this, so they must leave the bus before the object goes.
    // Pending teardown timers are children of this object and are deleted with it.
    for (Entry &entry : m_entries) {
        if (entry.listener)
            m_bus.unlisten(*entry.listener);
    }
}

EventService::Callback EventService::callback(std::function<void(const QJsonObject &)> fn)
{
    // Each call makes a new pointer and so a new identity, even for the same function. Keep the
    // returned Callback and pass it again if a repeated subscription should count as one.
    return std::make_shared<const std::function<void(const QJsonObject &)>>(std::move(fn));
}

void EventService::emitNamed(const QString &name, const QJsonObject &payload, const char *what)
{
    // An empty string means success. A failure is only logged; the emit methods return nothing to
    // their callers.
    const QString error = m_bus.emitEvent(name, payload);
    if (!error.isEmpty())
        qCCritical(lcEvents).noquote()
            << QStringLiteral("EventService: Error emitting %1 event:").arg(QLatin1String(what))
            << error;
}

void EventService::emitTaskCompleted(const QString &taskId, const QString &taskTitle)
{
    emitNamed(kTaskCompleted,
              {{QStringLiteral("taskId"), taskId},
               {QStringLiteral("taskTitle"), taskTitle},
               {QStringLiteral("status"), QStringLiteral("Completed")},
               {QStringLiteral("completedAt"), nowIso()}},
              "task completed");
}

void EventService::emitTaskStatusChanged(const QString &taskId, const QString &taskTitle,
                                         const QString &status)
{
    emitNamed(kTaskStatusChanged,
              {{QStringLiteral("taskId"), taskId},
               {QStringLiteral("taskTitle"), taskTitle},
               {QStringLiteral("status"), status},
               {QStringLiteral("changedAt"), nowIso()}},
              "task status changed");
}

void EventService::emitActiveTaskChanged()
{
    emitNamed(kActiveTaskChanged, {}, "active-task-changed");
}

void EventService::emitAuthTokenChanged()
{
    emitNamed(kAuthTokenChanged, {}, "auth-token-changed");
}

EventService::Subscription EventService::listenForTaskCompleted(Callback cb)
{
    return subscribe(kTaskCompleted, std::move(cb), QStringLiteral("task completed"));
}

EventService::Subscription EventService::listenForTaskStatusChanged(Callback cb)
{
    return subscribe(kTaskStatusChanged, std::move(cb), QStringLiteral("task status changed"));
}

EventService::Subscription EventService::listenForActiveTaskChanged(Callback cb)
{
    return subscribe(kActiveTaskChanged, std::move(cb), QStringLiteral("active task changed"));
}

EventService::Subscription EventService::listenForAuthTokenChanged(Callback cb)
{
    return subscribe(kAuthTokenChanged, std::move(cb), QStringLiteral("auth token changed"));
}

EventService::Subscription EventService::subscribe(const QString &name, Callback cb,
                                                   const QString &label)
{
    auto it = m_entries.find(name);
    // A subscriber that arrives during the teardown delay keeps the existing bus listener. The
    // pointer must be cleared as well, because unsubscribeOne starts no new timer while it is set.
    if (it != m_entries.end() && it->teardown) {
        it->teardown->stop();
        it->teardown->deleteLater();
        it->teardown = nullptr;
    }
    if (it == m_entries.end()) {
        Entry entry;
        entry.label = label;
        QString error;
        entry.listener = m_bus.listen(
            name, this,
            [this, name](const platform::BusEvent &event) { dispatch(name, event.payload); },
            &error);
        // The entry is stored even when registration failed. Later subscribers find it and get the
        // same error, with no new attempt until the entry has been removed.
        if (!entry.listener) {
            entry.registrationError = error;
            qCCritical(lcEvents).noquote()
                << QStringLiteral("EventService: Error listening for %1 events:").arg(label)
                << error;
        }
        it = m_entries.insert(name, std::move(entry));
    }
    // Comparing shared pointers compares identity, so a callback already in the list is not added
    // again.
    if (std::find(it->callbacks.begin(), it->callbacks.end(), cb) == it->callbacks.end())
        it->callbacks.push_back(cb);

    // Copies of the std::function share this flag, so one subscription's unsubscribe acts once. If
    // cb is unsubscribed and then subscribed again, calling the first unsubscribe a second time
    // leaves the new subscription alone.
    auto done = std::make_shared<bool>(false);
    Unsubscribe unsubscribe = [this, name, cb, done] {
        if (*done)
            return;
        *done = true;
        unsubscribeOne(name, cb);
    };
    return {std::move(unsubscribe), it->registrationError};
}

void EventService::dispatch(const QString &name, const QJsonObject &payload)
{
    const auto it = m_entries.constFind(name);
    if (it == m_entries.cend())
        return;
    // A callback may subscribe or unsubscribe; run over a copy of the set.
    const std::vector<Callback> callbacks = it->callbacks;
    // Copied like the callbacks, since a callback may call cleanupEventListeners and erase the
    // entry that `it` points to. A callback removed during the round still runs in it if its turn
    // had not come.
    const QString label = it->label;
    for (const Callback &cb : callbacks) {
        // An exception is logged and swallowed for each callback separately, so the remaining ones
        // still run and nothing propagates into the bus.
        try {
            (*cb)(payload);
        } catch (const std::exception &error) {
            qCCritical(lcEvents).noquote()
                << QStringLiteral("EventService: %1 callback threw:").arg(label) << error.what();
        } catch (...) {
            qCCritical(lcEvents).noquote()
                << QStringLiteral("EventService: %1 callback threw:").arg(label) << "unknown error";
        }
    }
}

void EventService::unsubscribeOne(const QString &name, const Callback &cb)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    std::erase(it->callbacks, cb);
    // Nothing to schedule while callbacks remain or when a timer is already running.
    if (!it->callbacks.empty() || it->teardown)
        return;
    auto *timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kTeardownDelayMs);
    connect(timer, &QTimer::timeout, this, [this, name] { teardownIfIdle(name); });
    it->teardown = timer;
    timer->start();
}

void EventService::removeListener(Entry &entry, const char *failurePrefix, const QString &subject)
{
    // No listener is held when registration failed, and then there is nothing to remove or log.
    if (entry.listener && !m_bus.unlisten(*entry.listener)) {
        qCCritical(lcEvents).noquote()
            << QStringLiteral("EventService: %1 %2:").arg(QLatin1String(failurePrefix), subject)
            << "the listener was not registered";
    }
    entry.listener.reset();
}

void EventService::teardownIfIdle(const QString &name)
{
    auto it = m_entries.find(name);
    // Checked again when the timer fires, so an entry that has gained a callback is kept.
    if (it == m_entries.end() || !it->callbacks.empty())
        return;
    if (it->teardown) {
        // This runs from the timer's own timeout signal, so the timer is deleted later and not on
        // the spot.
        it->teardown->deleteLater();
        it->teardown = nullptr;
    }
    // Must come before the erase, which destroys the entry passed by reference here.
    removeListener(*it, "Error during deferred unlisten for", it->label);
    m_entries.erase(it);
}

void EventService::cleanupEventListeners(const QString &name)
{
    auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    if (it->teardown) {
        it->teardown->stop();
        it->teardown->deleteLater();
        it->teardown = nullptr;
    }
    // Callbacks are dropped at once, without asking their owners. An Unsubscribe handed out
    // earlier then finds no entry and returns.
    it->callbacks.clear();
    removeListener(*it, "Error force-cleaning", name);
    m_entries.erase(it);
}

void EventService::cleanupAllListeners()
{
    // The names are copied first because each cleanup erases from m_entries, which would upset a
    // loop over the hash itself.
    const QStringList names = m_entries.keys();
    for (const QString &name : names)
        cleanupEventListeners(name);
}

} // namespace orvalo::ui
