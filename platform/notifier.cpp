/*
 * Shows desktop notifications by sending D-Bus messages and awaiting the replies in coroutines, so
 * the calling thread is not blocked meanwhile. Permission is derived from the bus: it counts as
 * granted if the notification service is running or can be started on demand. notify() does not
 * check this first; it sends the call and reports an error reply as text.
 */
#include "notifier.h"

#include "config.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QVariantMap>
#include <qcorodbuspendingcall.h>

namespace orvalo::platform {
namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
} // namespace

DesktopNotifier::DesktopNotifier(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{}

QCoro::Task<bool> DesktopNotifier::isPermissionGranted()
{
    if (!m_bus.isConnected() || !m_bus.interface())
        co_return false;
    // The question goes to the bus daemon and not to the notification service, so asking does not
    // start the service.
    auto registered = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameHasOwner"));
    registered << kService;
    const QDBusMessage owner = co_await m_bus.asyncCall(registered);
    if (owner.type() == QDBusMessage::ReplyMessage && !owner.arguments().isEmpty() &&
        owner.arguments().constFirst().toBool())
        co_return true;
    // Without an owner, or after an error reply, the service may still be one that the bus starts
    // when the first message reaches it.
    auto activatable = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ListActivatableNames"));
    const QDBusMessage names = co_await m_bus.asyncCall(activatable);
    co_return names.type() == QDBusMessage::ReplyMessage && !names.arguments().isEmpty() &&
        names.arguments().constFirst().toStringList().contains(kService);
}

QCoro::Task<QString> DesktopNotifier::requestPermission()
{
    const bool granted = co_await isPermissionGranted();
    co_return granted ? QStringLiteral("granted") : QStringLiteral("denied");
}

QCoro::Task<QString> DesktopNotifier::notify(const QString &title, const QString &body,
                                             const QString &icon)
{
    if (!m_bus.isConnected())
        co_return QStringLiteral("no session bus");
    auto call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // The argument types form the D-Bus signature, hence the explicit uint and int. Id 0 asks for
    // a new notification instead of replacing one, the empty list and map mean no actions and no
    // hints, and -1 leaves the display time to the service. The reference parameters are copied
    // into the message here, before the first suspension; they must not be used after it.
    call << config::productName() << uint(0) << icon << title << body << QStringList()
         << QVariantMap() << int(-1);
    const QDBusMessage reply = co_await m_bus.asyncCall(call);
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return reply.errorMessage();
    co_return QString();
}

} // namespace orvalo::platform
