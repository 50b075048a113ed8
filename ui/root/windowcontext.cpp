#include "windowcontext.h"

#include "platform/localsettings.h"
#include "platform/notifier.h"
#include "ui/bridge/authstorage.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/notificationservice.h"

#include <QQmlEngine>

namespace orvalo::ui {
namespace {
constexpr const char *kContextProperty = "_orvaloWindowContext";
}

WindowContext::WindowContext(QString route, QObject *parent)
    : QObject(parent),
      m_route(std::move(route)),
      m_localSettings(new platform::LocalSettings(platform::LocalSettingsStore::instance(), this)),
      m_events(new EventService(platform::EventBus::instance(), this)),
      m_authStorage(new AuthStorage(this)),
      m_taskWindowService(new TaskWindowService(this)),
      m_audioService(new AudioService(this)),
      m_notifier(new platform::DesktopNotifier(QDBusConnection::sessionBus(), this)),
      m_notificationService(new NotificationService(m_notifier, this))
{
}

WindowContext::~WindowContext() { m_events->cleanupAllListeners(); }

WindowContext *WindowContext::of(QQmlEngine *engine)
{
    return qobject_cast<WindowContext *>(engine->property(kContextProperty).value<QObject *>());
}

void WindowContext::attach(QQmlEngine *engine)
{
    engine->setProperty(kContextProperty, QVariant::fromValue(static_cast<QObject *>(this)));
}

} // namespace orvalo::ui
