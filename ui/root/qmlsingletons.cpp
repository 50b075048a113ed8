// Every per-window singleton that QML sees is the instance of the window
// whose engine asks: each `create()` looks it up in the window's context.
#include "ui/assistant/voicemodelstore.h"
#include "ui/root/rootgates.h"
#include "ui/root/router.h"
#include "ui/root/windowcontext.h"
#include "ui/state/authprovider.h"
#include "ui/state/mavichat.h"
#include "ui/state/taskdragprovider.h"
#include "ui/state/toastprovider.h"
#include "ui/state/userprovider.h"
#include "ui/state/windowservices.h"
#include "ui/store/calendardataprovider.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/notificationservice.h"
#include "ui/update/autoupdate.h"

#include <QQmlEngine>

namespace orvalo::ui {
namespace {
// Fetches one of the context's objects for the window that this engine belongs to, through the
// const getter passed as a member pointer. The context has to be attached to the engine before QML
// first touches a singleton, because of() finds it only through what attach() stored there.
template <typename T> T *windowOwned(QQmlEngine *qml, T *(WindowContext::*member)() const)
{
    // An engine by default takes ownership of what a singleton's create() returns and deletes it
    // when it goes itself. These objects belong to the context, so without exposeToQml() they
    // would have two owners and could be deleted twice.
    return WindowContext::exposeToQml((WindowContext::of(qml)->*member)());
}
} // namespace

AppGates *AppGates::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::gates);
}

Router *Router::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::router);
}

ToastProvider *ToastProvider::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::toasts);
}

AuthProvider *AuthProvider::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::authProvider);
}

UserProvider *UserProvider::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::userProvider);
}

TaskDragProvider *TaskDragProvider::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::taskDrag);
}

MaviChat *MaviChat::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::maviChat);
}

CalendarDataProvider *CalendarDataProvider::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::calendarData);
}

AudioService *AudioService::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::audioService);
}

NotificationService *NotificationService::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::notificationService);
}

WindowServices *WindowServices::create(QQmlEngine *qml, QJSEngine *)
{
    return windowOwned(qml, &WindowContext::windowServices);
}

VoiceModelStore *VoiceModelStore::create(QQmlEngine *qml, QJSEngine *)
{
    // voiceModels() builds the store on its first call and so is not const; windowOwned() accepts
    // only const getters, hence the direct call.
    return WindowContext::exposeToQml(WindowContext::of(qml)->voiceModels());
}

WindowServices &WindowServices::of(const QObject *madeByQml)
{
    // qmlEngine() finds the engine through the object's QML context, so it gives null for an
    // object that plain C++ code made.
    QQmlEngine *engine = qmlEngine(madeByQml);
    WindowContext *context = engine ? WindowContext::of(engine) : nullptr;
    // qFatal() ends the program, so the return below is reached only with a context.
    if (!context)
        qFatal("%s was made outside a window's engine", madeByQml->metaObject()->className());
    return *context->windowServices();
}

// Only the main window checks for updates: the task window's holder gets no
// facility and stays idle.
AutoUpdate *AutoUpdate::create(QQmlEngine *qml, QJSEngine *)
{
    WindowContext *context = WindowContext::of(qml);
    auto *updates = context->isTaskWindow() ? nullptr : platform::updateFacility();
    // Unlike the context's own holders, this object is made here, when QML first asks for it.
    return WindowContext::exposeToQml(
        new AutoUpdate(updates, platform::processFacility(), context));
}

} // namespace orvalo::ui
