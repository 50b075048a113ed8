/*
 * Passes events to the listeners registered under exactly the same name. emitEvent() numbers the
 * event and copies the matching listeners under the mutex, then queues their handlers after
 * unlocking. A listener removed after that copy can therefore still receive the event.
 */
#include "eventbus.h"

#include <QMetaObject>
#include <QRegularExpression>

namespace orvalo::platform {

EventBus &EventBus::instance()
{
    static EventBus bus;
    return bus;
}

bool EventBus::isValidEventName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_:/-]+$"));
    return pattern.match(name).hasMatch();
}

QString EventBus::emitEvent(const QString &name, const QJsonObject &payload)
{
    if (!isValidEventName(name))
        return QStringLiteral("invalid event name \"%1\"").arg(name);

    QList<Listener> targets;
    BusEvent event{name, 0, payload};
    {
        QMutexLocker lock(&m_mutex);
        event.id = m_nextEvent++;
        for (auto it = m_listeners.cbegin(); it != m_listeners.cend(); ++it) {
            // A destroyed context leaves its entry in the table until unlisten(); the cleared
            // QPointer keeps it from being called.
            if (it->name == name && it->context)
                targets.append(*it);
        }
    }
    for (const Listener &target : targets) {
        // Queued even when emitter and context share a thread, so handlers run from the event loop
        // and may use the bus freely.
        QMetaObject::invokeMethod(
            target.context.data(), [handler = target.handler, event] { handler(event); },
            Qt::QueuedConnection);
    }
    return {};
}

std::optional<EventBus::ListenerId> EventBus::listen(const QString &name, QObject *context,
                                                     Handler handler, QString *error)
{
    if (!isValidEventName(name)) {
        if (error)
            *error = QStringLiteral("invalid event name \"%1\"").arg(name);
        return std::nullopt;
    }
    if (!context || !handler) {
        if (error)
            *error = QStringLiteral("a listener needs a context and a handler");
        return std::nullopt;
    }
    QMutexLocker lock(&m_mutex);
    // Ids count up and are not reused, so an old id cannot remove a newer listener.
    const ListenerId id = m_nextListener++;
    m_listeners.insert(id, Listener{name, context, std::move(handler)});
    return id;
}

bool EventBus::unlisten(ListenerId id)
{
    QMutexLocker lock(&m_mutex);
    return m_listeners.remove(id) > 0;
}

int EventBus::listenerCount(const QString &name) const
{
    QMutexLocker lock(&m_mutex);
    int count = 0;
    for (const Listener &l : m_listeners)
        count += (l.name == name && l.context) ? 1 : 0;
    return count;
}

} // namespace orvalo::platform
