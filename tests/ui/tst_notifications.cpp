/*
 * Sends notifications through the session bus to a fake server that takes the desktop service's
 * name. One test starts without any service and checks that the refusal sticks; the other has the
 * service in place from the start and checks what arrives. Both register the fake and remove it
 * again at the end, since the bus connection is shared between them.
 */
#include "fakenotificationserver.h"
#include "platform/notifier.h"
#include "syncwait.h"
#include "ui/timer/notificationservice.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QTest>
#include <qcorotask.h>

using namespace orvalo;

class TestNotifications : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase skips the whole class, so neither test runs without a bus or beside a
    // real service, whose name the fake could not take.
    void initTestCase()
    {
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("needs a session bus (run under dbus-run-session)");
        if (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                "org.freedesktop.Notifications"))
            QSKIP("a real notification service owns the name on this bus");
    }

    // The permission is asked for at the first notify and the answer kept by the service object,
    // so the second notify is dropped although a server exists by then.
    void withoutAServicePermissionIsDeniedForTheWindowsLife()
    {
        platform::DesktopNotifier notifier;
        ui::NotificationService service(&notifier);
        QTest::ignoreMessage(QtInfoMsg, "[notificationService] isPermissionGranted → false");
        QTest::ignoreMessage(QtInfoMsg, "[notificationService] requestPermission → denied");
        QTest::ignoreMessage(QtInfoMsg,
                             "[notificationService] notify \"Tempo esgotado\" \"Escrever\" false");
        syncWait(service.notify("Tempo esgotado", "Escrever"));
        QCOMPARE(service.permission(), QStringLiteral("denied"));

        // A service appearing later does not change this window's answer.
        FakeNotificationServer server;
        // The object is registered before the name, so whoever sees the name can already reach the
        // object.
        QVERIFY(QDBusConnection::sessionBus().registerObject(
            "/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().registerService("org.freedesktop.Notifications"));
        syncWait(service.notify("Tarefa concluída", "Mais uma fora da lista."));
        QVERIFY(server.shown.isEmpty());
        QDBusConnection::sessionBus().unregisterService("org.freedesktop.Notifications");
        QDBusConnection::sessionBus().unregisterObject("/org/freedesktop/Notifications");
    }

    void notificationsReachTheDesktopService()
    {
        FakeNotificationServer server;
        QVERIFY(QDBusConnection::sessionBus().registerObject(
            "/org/freedesktop/Notifications", &server, QDBusConnection::ExportAllSlots));
        QVERIFY(QDBusConnection::sessionBus().registerService("org.freedesktop.Notifications"));

        platform::DesktopNotifier notifier;
        ui::NotificationService service(&notifier);
        syncWait(service.notify("Tarefa concluída", "Mais uma fora da lista."));
        QCOMPARE(service.permission(), QStringLiteral("granted"));
        // The call travels over the bus and is handled in the event loop, so its arrival is waited
        // for.
        QTRY_COMPARE(server.shown.size(), 1);
        QCOMPARE(server.shown[0].summary, QStringLiteral("Tarefa concluída"));
        QCOMPARE(server.shown[0].body, QStringLiteral("Mais uma fora da lista."));
        QCOMPARE(server.shown[0].app, QStringLiteral("Orvalo"));
        syncWait(service.notify("Tempo esgotado", "Sua tarefa chegou ao fim."));
        QTRY_COMPARE(server.shown.size(), 2);

        QDBusConnection::sessionBus().unregisterService("org.freedesktop.Notifications");
        QDBusConnection::sessionBus().unregisterObject("/org/freedesktop/Notifications");
    }
};

// D-Bus needs an event loop but no GUI.
QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
