#pragma once

#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/timer/currentitem.h"
#include "ui/timer/notificationservice.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <qcorotask.h>

namespace orvalo::ui {

// The main window's eye on the calendar item in progress: every 10 s and
// whenever the items change it tells the user when a new item begins, and
// makes an open task window follow that item.
class CurrentItemWatcher : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        orvalo::ui::CalendarItemModel *items READ items WRITE setItems NOTIFY dependenciesChanged)
    Q_PROPERTY(orvalo::ui::CalendarDataProvider *store READ store WRITE setStore NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::NotificationService *notifications READ notifications WRITE
                   setNotifications NOTIFY dependenciesChanged)

public:
    using Clock = std::function<QDateTime()>;
    static constexpr int kIntervalMs = 10000;

    explicit CurrentItemWatcher(QObject *parent = nullptr);

    CalendarItemModel *items() const { return m_items; }
    void setItems(CalendarItemModel *items);
    CalendarDataProvider *store() const { return m_store; }
    void setStore(CalendarDataProvider *store);
    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    NotificationService *notifications() const { return m_notifications; }
    void setNotifications(NotificationService *notifications);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    bool started() const { return m_started; }

    // One look at the items, and the task window brought in step.
    QCoro::Task<void> evaluate();

signals:
    void dependenciesChanged();

private:
    QDateTime now() const;
    // Starts once the store has its tasks: an item already under way when
    // the page opens is no news.
    void startWhenReady();
    void evaluateLater();
    QCoro::Task<void> synchronise(CurrentItem current);

    QPointer<CalendarItemModel> m_items;
    QPointer<CalendarDataProvider> m_store;
    QPointer<WindowServices> m_services;
    QPointer<NotificationService> m_notifications;
    Clock m_clock;
    QTimer m_timer;
    bool m_started = false;
    QDateTime m_startedAt;
    bool m_evaluationQueued = false;
    bool m_evaluated = false;
    QString m_previousId;
    bool m_synchronising = false;
    std::optional<CurrentItem> m_pendingSync;
};

} // namespace orvalo::ui
