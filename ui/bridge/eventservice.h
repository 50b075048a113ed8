#pragma once

#include "platform/eventbus.h"

#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTimer;

namespace orvalo::ui {

inline const QString kTaskCompleted = QStringLiteral("task-completed");
inline const QString kTaskStatusChanged = QStringLiteral("task-status-changed");
inline const QString kActiveTaskChanged = QStringLiteral("active-task-changed");
inline const QString kAuthTokenChanged = QStringLiteral("auth-token-changed");
// Asks the assistant's sheet to open (with `text` in the detail, to send it).
inline const QString kMaviChat = QStringLiteral("mavi:chat");

// The window's door to the cross-window events. Any number of callbacks
// share one bus listener per event name; the listener goes away only 30 ms
// after the last callback, so a screen that is rebuilt does not churn it.
class EventService : public QObject
{
    Q_OBJECT
public:
    // Callbacks are compared by identity: subscribing the same one twice
    // holds it once.
    using Callback = std::shared_ptr<const std::function<void(const QJsonObject &)>>;
    using Unsubscribe = std::function<void()>;
    struct Subscription
    {
        Unsubscribe unsubscribe; // always callable, also after a failure
        QString error;           // the bus registration's failure, if any
        bool ok() const { return error.isEmpty(); }
    };

    static constexpr int kTeardownDelayMs = 30;

    explicit EventService(platform::EventBus &bus = platform::EventBus::instance(),
                          QObject *parent = nullptr);
    ~EventService() override;

    static Callback callback(std::function<void(const QJsonObject &)> fn);

    Q_INVOKABLE void emitTaskCompleted(const QString &taskId, const QString &taskTitle);
    Q_INVOKABLE void emitTaskStatusChanged(const QString &taskId, const QString &taskTitle,
                                           const QString &status);
    Q_INVOKABLE void emitActiveTaskChanged();
    Q_INVOKABLE void emitAuthTokenChanged();

    Subscription listenForTaskCompleted(Callback cb);
    Subscription listenForTaskStatusChanged(Callback cb);
    Subscription listenForActiveTaskChanged(Callback cb);
    Subscription listenForAuthTokenChanged(Callback cb);

    // A request that stays inside this window (the other window never sees
    // it): listeners connect to windowEvent.
    void dispatchInWindow(const QString &name, const QJsonObject &detail = {})
    {
        emit windowEvent(name, detail);
    }

    Subscription subscribe(const QString &name, Callback cb, const QString &label);
    void cleanupEventListeners(const QString &name);
    void cleanupAllListeners();

    // Whether the registry holds an entry (listening or idle) for `name`.
    bool hasEntry(const QString &name) const { return m_entries.contains(name); }

signals:
    void windowEvent(const QString &name, const QJsonObject &detail);

private:
    struct Entry
    {
        QString label;
        std::optional<platform::EventBus::ListenerId> listener;
        QString registrationError;
        std::vector<Callback> callbacks;
        QTimer *teardown = nullptr;
    };

    void emitNamed(const QString &name, const QJsonObject &payload, const char *what);
    void dispatch(const QString &name, const QJsonObject &payload);
    void unsubscribeOne(const QString &name, const Callback &cb);
    void teardownIfIdle(const QString &name);
    void removeListener(Entry &entry, const char *failurePrefix, const QString &subject);

    platform::EventBus &m_bus;
    QHash<QString, Entry> m_entries;
};

} // namespace orvalo::ui
