#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <qcorotask.h>

namespace orvalo::platform {

// System notifications through the desktop's notification service
// (org.freedesktop.Notifications on the session bus).
class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    explicit DesktopNotifier(QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject *parent = nullptr);

    // Granted when a notification service is reachable on the bus.
    QCoro::Task<bool> isPermissionGranted();
    // "granted" or "denied": there is no user prompt on this platform, only
    // whether a service can show notifications at all.
    QCoro::Task<QString> requestPermission();
    // Answers the error text, empty on success.
    QCoro::Task<QString> notify(const QString &title, const QString &body,
                                const QString &icon = {});

private:
    QDBusConnection m_bus;
};

} // namespace orvalo::platform
