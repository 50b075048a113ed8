#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace orvalo::platform {

// What a listener receives: the event's name, the bus's own identity of the
// emission, and the payload.
struct BusEvent
{
    QString name;
    quint64 id = 0;
    QJsonObject payload;
};

// Delivers named JSON payloads to every listener in every window, the
// emitting one included. Each handler runs queued on the thread of its
// context object, never inside emit().
class EventBus
{
public:
    using Handler = std::function<void(const BusEvent &)>;
    using ListenerId = quint64;

    static EventBus &instance();

    // An empty error means delivered to the queue of every listener.
    QString emitEvent(const QString &name, const QJsonObject &payload);

    // Registers a handler; on failure (an unusable event name) answers the
    // reason instead of an id.
    std::optional<ListenerId> listen(const QString &name, QObject *context, Handler handler,
                                     QString *error = nullptr);
    // Answers false when the listener was not registered.
    bool unlisten(ListenerId id);

    int listenerCount(const QString &name) const;

    static bool isValidEventName(const QString &name);

private:
    struct Listener
    {
        QString name;
        QPointer<QObject> context;
        Handler handler;
    };

    mutable QMutex m_mutex;
    QHash<ListenerId, Listener> m_listeners;
    ListenerId m_nextListener = 1;
    quint64 m_nextEvent = 1;
};

} // namespace orvalo::platform
