#include "windowruntime.h"

#include "ui/controls/disabledstate.h"
#include "ui/root/windowcontext.h"
#include "ui/timer/audioservice.h"

#include <QEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <utility>

namespace orvalo::ui {

namespace {
// The type the window's root is; `import Orvalo` finds it here.
constexpr auto kRootTypeUrl = "qrc:/qt-project.org/imports/Orvalo/root/AppRoot.qml";
} // namespace

WindowRuntime::WindowRuntime(QQuickWindow *window, QObject *parent)
    : QObject(parent), m_window(window)
{
    // The app's Controls style (OrvaloStyle: Basic with the app's tooltips),
    // before any engine reads a control.
    if (QQuickStyle::name() != QLatin1String("OrvaloStyle"))
        QQuickStyle::setStyle(QStringLiteral("OrvaloStyle"));
    reportDisabledControls();
    // Sound may only start after a user gesture: wake the audio output on
    // the first press or key, before any screen sees it.
    m_window->installEventFilter(this);
}

WindowRuntime::~WindowRuntime()
{
    unload();
}

void WindowRuntime::unload()
{
    delete m_root;
    delete m_engine;
    m_engine = nullptr;
    delete m_context;
    m_context = nullptr;
    delete std::exchange(m_engineAhead, nullptr);
}

void WindowRuntime::readTypesAhead()
{
    if (m_engine || m_engineAhead)
        return;
    m_engineAhead = new QQmlEngine(this);
    // Read on the loader thread; the first load's component then waits for
    // what is still being read rather than reading it.
    auto *reading = new QQmlComponent(m_engineAhead, QUrl(QString::fromLatin1(kRootTypeUrl)),
                                      QQmlComponent::Asynchronous, m_engineAhead);
    // Nothing fails with it (the load reads what is missing), but start-up
    // would be slower: say so.
    auto warn = [reading] {
        qWarning("The interface's types could not be read ahead: %s",
                 qPrintable(reading->errorString()));
    };
    if (reading->isError())
        warn();
    connect(reading, &QQmlComponent::statusChanged, reading, [warn](QQmlComponent::Status status) {
        if (status == QQmlComponent::Error)
            warn();
    });
}

bool WindowRuntime::load(const QString &route, QString *error)
{
    // The engine that has read the types serves the first load.
    QQmlEngine *const ahead = std::exchange(m_engineAhead, nullptr);
    unload();
    m_primed = false;
    m_context = new WindowContext({route, m_apiBase,
                                   [this](const QString &next) {
                                       QString failure;
                                       if (!load(next, &failure))
                                           qWarning("Cannot load route %s: %s", qPrintable(next),
                                                    qPrintable(failure));
                                   },
                                   [window = m_window] { return window->isActive(); }},
                                  this);
    m_engine = ahead ? ahead : new QQmlEngine(this);
    m_context->attach(m_engine);
    m_engine->setIncubationController(m_window->incubationController());

    QQmlComponent component(m_engine);
    component.setData("import Orvalo\nAppRoot {}\n",
                      QUrl(QStringLiteral("qrc:/orvalo/window.qml")));
    if (!component.isReady()) {
        if (error)
            *error = component.errorString();
        return false;
    }
    QObject *created = component.createWithInitialProperties({{QStringLiteral("route"), route}});
    auto *root = qobject_cast<QQuickItem *>(created);
    if (!root) {
        if (error)
            *error = component.errorString();
        delete created;
        return false;
    }
    m_root = root;
    root->setParentItem(m_window->contentItem());
    return true;
}

bool WindowRuntime::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_primed && m_context &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::KeyPress ||
         event->type() == QEvent::TouchBegin)) {
        m_primed = true;
        m_context->audioService()->prime();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace orvalo::ui
