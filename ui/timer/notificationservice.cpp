/*
 * Shows desktop notifications behind a permission check: notify awaits ensurePermission, which
 * asks the notifier while m_permission is still unsettled and answers from that field afterwards.
 */
#include "notificationservice.h"

#include "platform/notifier.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcNotifications, "orvalo.notifications")

namespace orvalo::ui {

NotificationService::NotificationService(platform::DesktopNotifier *notifier, QObject *parent)
    : QObject(parent), m_notifier(notifier)
{}

QCoro::Task<bool> NotificationService::ensurePermission()
{
    if (m_permission == u"granted")
        co_return true;
    if (m_permission == u"denied")
        co_return false;
    try {
        bool granted = co_await m_notifier->isPermissionGranted();
        qCInfo(lcNotifications) << "[notificationService] isPermissionGranted →" << granted;
        if (!granted) {
            const QString answer = co_await m_notifier->requestPermission();
            qCInfo(lcNotifications).noquote()
                << "[notificationService] requestPermission →" << answer;
            granted = answer == u"granted";
        }
        m_permission = granted ? QStringLiteral("granted") : QStringLiteral("denied");
    } catch (const std::exception &error) {
        qCWarning(lcNotifications)
            << "[notificationService] ensurePermission threw:" << error.what();
        // A throw counts as a refusal: with "denied" stored, later notifications return early
        // instead of asking again.
        m_permission = QStringLiteral("denied");
    }
    co_return m_permission == u"granted";
}

// The strings are taken by value because the coroutine may suspend while permission is sought, and
// its frame must still own them when the notifier is called.
QCoro::Task<void> NotificationService::notify(QString title, QString body, QString icon)
{
    const bool granted = co_await ensurePermission();
    qCInfo(lcNotifications) << "[notificationService] notify" << title << body << granted;
    if (!granted)
        co_return;
    const QString error = co_await m_notifier->notify(title, body, icon);
    // The notifier reports failure as text; an empty string leaves nothing to log.
    if (!error.isEmpty())
        qCWarning(lcNotifications).noquote() << "[notificationService] notify threw:" << error;
}

} // namespace orvalo::ui
