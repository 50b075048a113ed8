#pragma once

#include <QJSEngine>
#include <QObject>
#include <QString>

class QQmlEngine;

namespace orvalo::platform {
class LocalSettings;
class DesktopNotifier;
} // namespace orvalo::platform

namespace orvalo::ui {

class AudioService;
class AuthStorage;
class EventService;
class NotificationService;
class TaskWindowService;

// Everything one window's user interface holds, built with its engine and
// gone with it: nothing UI-side is shared between the windows.
class WindowContext : public QObject
{
    Q_OBJECT
public:
    explicit WindowContext(QString route, QObject *parent = nullptr);
    ~WindowContext() override;

    // The context of the window whose engine this is.
    static WindowContext *of(QQmlEngine *engine);
    void attach(QQmlEngine *engine);

    // Per-window singletons stay owned by the context, not by the engine.
    template <typename T> static T *exposeToQml(T *object)
    {
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

    QString route() const { return m_route; }
    bool isTaskWindow() const { return m_route == u"/task-window"; }

    platform::LocalSettings *localSettings() const { return m_localSettings; }
    EventService *events() const { return m_events; }
    AuthStorage *authStorage() const { return m_authStorage; }
    TaskWindowService *taskWindowService() const { return m_taskWindowService; }
    AudioService *audioService() const { return m_audioService; }
    NotificationService *notificationService() const { return m_notificationService; }

private:
    QString m_route;
    platform::LocalSettings *m_localSettings;
    EventService *m_events;
    AuthStorage *m_authStorage;
    TaskWindowService *m_taskWindowService;
    AudioService *m_audioService;
    platform::DesktopNotifier *m_notifier;
    NotificationService *m_notificationService;
};

} // namespace orvalo::ui
