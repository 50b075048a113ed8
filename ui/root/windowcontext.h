#pragma once

#include <QJSEngine>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QQmlEngine;

namespace orvalo::platform {
class LocalSettings;
class DesktopNotifier;
} // namespace orvalo::platform

namespace orvalo::ui {

class ApiClient;
class AppGates;
class AudioService;
class AuthProvider;
class MaviChat;
class AuthStorage;
class CalendarDataProvider;
class Router;
class TaskDragProvider;
class ToastProvider;
class UserProvider;
struct ServiceTables;
class EventService;
class NotificationService;
class PlanningCommands;
class TaskWindowService;
class WindowServices;
class VoiceModelStore;

// Everything one window's user interface holds, built with its engine and
// gone with it: nothing UI-side is shared between the windows.
class WindowContext : public QObject
{
    Q_OBJECT
public:
    // WindowRuntime's loadRoute deletes this context before it returns, so code that calls it must
    // not touch the context or its objects afterwards.
    struct Window
    {
        QString route;
        // The planning service's origin.
        QString apiBase;
        // Loads a route as a fresh page (tears this context down).
        std::function<void(const QString &route)> loadRoute;
        // May be left empty; hasFocus() then answers false.
        std::function<bool()> hasFocus;
    };

    explicit WindowContext(Window window, QObject *parent = nullptr);
    ~WindowContext() override;

    // The context of the window whose engine this is.
    static WindowContext *of(QQmlEngine *engine);
    void attach(QQmlEngine *engine);

    // Per-window singletons stay owned by the context, not by the engine.
    template <typename T> static T *exposeToQml(T *object)
    {
        // Without this the engine could take an object that has no parent for its own and
        // garbage-collect it while C++ still points to it.
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
        return object;
    }

    // The route the context was built with; the current one is the router's path().
    QString route() const { return m_window.route; }
    // Compares the whole string: "/task-window/1" would not count.
    bool isTaskWindow() const { return m_window.route == u"/task-window"; }
    bool hasFocus() const { return m_window.hasFocus && m_window.hasFocus(); }

    EventService *events() const { return m_events; }
    AuthStorage *authStorage() const { return m_authStorage; }
    TaskWindowService *taskWindowService() const { return m_taskWindowService; }
    AudioService *audioService() const { return m_audioService; }
    NotificationService *notificationService() const { return m_notificationService; }
    ApiClient *api() const { return m_api; }
    ServiceTables &services() const { return *m_services; }
    Router *router() const { return m_router; }
    ToastProvider *toasts() const { return m_toasts; }
    AuthProvider *authProvider() const { return m_authProvider; }
    UserProvider *userProvider() const { return m_userProvider; }
    CalendarDataProvider *calendarData() const { return m_calendarData; }
    PlanningCommands *commands() const { return m_commands; }
    TaskDragProvider *taskDrag() const { return m_taskDrag; }
    MaviChat *maviChat() const { return m_maviChat; }
    AppGates *gates() const { return m_gates; }
    WindowServices *windowServices() const { return m_windowServices; }
    // Made on first use: only a window that offers voice needs one.
    VoiceModelStore *voiceModels();

private:
    Window m_window;
    platform::LocalSettings *m_localSettings;
    EventService *m_events;
    AuthStorage *m_authStorage;
    TaskWindowService *m_taskWindowService;
    AudioService *m_audioService;
    platform::DesktopNotifier *m_notifier;
    NotificationService *m_notificationService;
    ApiClient *m_api;
    std::unique_ptr<ServiceTables> m_services;
    Router *m_router = nullptr;
    ToastProvider *m_toasts = nullptr;
    AuthProvider *m_authProvider = nullptr;
    UserProvider *m_userProvider = nullptr;
    CalendarDataProvider *m_calendarData = nullptr;
    PlanningCommands *m_commands = nullptr;
    TaskDragProvider *m_taskDrag = nullptr;
    MaviChat *m_maviChat = nullptr;
    AppGates *m_gates = nullptr;
    WindowServices *m_windowServices = nullptr;
    VoiceModelStore *m_voiceModels = nullptr;
};

} // namespace orvalo::ui
