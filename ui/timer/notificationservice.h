#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcorotask.h>

class QQmlEngine;
class QJSEngine;

namespace orvalo::platform {
class DesktopNotifier;
}

namespace orvalo::ui {

// System notifications of one window. Permission is settled once per window
// life: "unknown" until the first notification, then "granted" or "denied".
class NotificationService : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    QML_UNCREATABLE("one per window")
public:
    explicit NotificationService(platform::DesktopNotifier *notifier, QObject *parent = nullptr);
    static NotificationService *create(QQmlEngine *qml, QJSEngine *js);

    QString permission() const { return m_permission; }

    QCoro::Task<void> notify(QString title, QString body, QString icon = {});

private:
    QCoro::Task<bool> ensurePermission();

    platform::DesktopNotifier *m_notifier;
    QString m_permission = QStringLiteral("unknown");
};

} // namespace orvalo::ui
