/*
 * Builds and owns the objects behind one window's interface, and lets code that has only the QML
 * engine find them through a property on it. Platform and service objects come first, then the
 * state holders that use them, which report errors through the toasts. Teardown runs the other
 * way, so nothing outlives what it refers to.
 */
#include "windowcontext.h"

#include "platform/localsettings.h"
#include "platform/notifier.h"
#include "ui/api/apiclient.h"
#include "ui/api/servicetables.h"
#include "ui/assistant/voicemodelstore.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/root/rootgates.h"
#include "ui/root/router.h"
#include "ui/state/authprovider.h"
#include "ui/state/mavichat.h"
#include "ui/state/taskdragprovider.h"
#include "ui/state/toastprovider.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/store/planningcommands.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/completioncue.h"
#include "ui/timer/notificationservice.h"

#include <QQmlEngine>

namespace orvalo::ui {
namespace {
constexpr const char *kContextProperty = "_orvaloWindowContext";
}

// Members are initialised in the order the header declares them, so m_window is filled before
// m_api reads its origin, and m_api exists before m_services. The router is made only in the body;
// the path callback therefore captures this and reads m_router when called, not now.
WindowContext::WindowContext(Window window, QObject *parent)
    : QObject(parent), m_window(std::move(window)),
      m_localSettings(new platform::LocalSettings(platform::LocalSettingsStore::instance(), this)),
      m_events(new EventService(platform::EventBus::instance(), this)),
      m_authStorage(new AuthStorage(this)), m_taskWindowService(new TaskWindowService(this)),
      m_audioService(new AudioService(this)),
      m_notifier(new platform::DesktopNotifier(QDBusConnection::sessionBus(), this)),
      m_notificationService(new NotificationService(m_notifier, this)),
      m_api(new ApiClient(
          m_window.apiBase,
          {m_authStorage, m_events, [this] { return m_router->path(); }, m_window.loadRoute},
          this)),
      m_services(std::make_unique<ServiceTables>(*m_api, *m_authStorage, [this] {
          // Focus is passed as a function, so it can be asked for at the time of the announcement.
          announceTaskCompleted(m_audioService, m_notificationService,
                                [this] { return hasFocus(); });
      }))
{
    // The window's state holders, from the outside in: each may use the
    // ones built before it.
    m_router = new Router(m_window.route, this);
    m_toasts = new ToastProvider(this);
    m_authProvider = new AuthProvider(
        {m_api, &m_services->auth, m_authStorage, m_events, m_taskWindowService, m_localSettings},
        this);
    m_userProvider = new UserProvider(*m_authProvider, m_services->user, this);
    m_calendarData =
        new CalendarDataProvider({m_authProvider, &m_services->task, &m_services->schedule,
                                  &m_services->category, &m_services->google, &m_services->routine,
                                  [this](const QString &message) { m_toasts->showError(message); }},
                                 this);
    m_commands = new PlanningCommands(
        *m_calendarData, *m_services,
        [this](const QString &message) { m_toasts->showError(message); }, this);
    m_taskDrag = new TaskDragProvider(this);
    m_maviChat = new MaviChat(m_events, this);
    m_gates = new AppGates(*m_authProvider, *m_userProvider, this);
    m_windowServices = new WindowServices({*m_services, *m_localSettings, *m_events,
                                           *m_taskWindowService, *m_commands, *m_calendarData,
                                           *m_userProvider, *m_notificationService, *m_taskDrag},
                                          this);
}

// The holders are deleted by hand because QObject would delete its children only after the members
// are gone, when m_services, which several of them were given, no longer exists.
WindowContext::~WindowContext()
{
    delete m_voiceModels;
    delete m_windowServices;
    delete m_gates;
    delete m_maviChat;
    delete m_taskDrag;
    // Edits still under way end with the commands, before the store goes.
    delete m_commands;
    delete m_calendarData;
    delete m_userProvider;
    delete m_authProvider;
    // m_events is still alive here: as a child of this object it goes later, in QObject's
    // destructor.
    m_events->cleanupAllListeners();
}

VoiceModelStore *WindowContext::voiceModels()
{
    if (!m_voiceModels)
        m_voiceModels = new VoiceModelStore(this);
    return m_voiceModels;
}

WindowContext *WindowContext::of(QQmlEngine *engine)
{
    // An engine without the property yields null rather than an error, which callers such as
    // WindowServices::of() test for.
    return qobject_cast<WindowContext *>(engine->property(kContextProperty).value<QObject *>());
}

void WindowContext::attach(QQmlEngine *engine)
{
    // The property is a plain pointer and does not keep the context alive, so the engine should go
    // first, as WindowRuntime::unload() arranges.
    engine->setProperty(kContextProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

} // namespace orvalo::ui
