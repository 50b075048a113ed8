/*
 * Tells when a window has been left alone, by filtering its events and restarting a single-shot
 * timer at each sign of use. A timeout turns idle on, and the next such event turns it off again.
 */
#include "ui/controls/inputidle.h"

#include "platform/speedtricks.h"

#include <QEvent>

namespace orvalo::ui {

InputIdle::InputIdle(QObject *parent)
    : QObject(parent), m_rests(platform::speedTrickOn(platform::SpeedTrick::AmbientRest))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultIdleAfterMs);
    // With the trick off m_rests is false, so the timeout leaves idle at false.
    connect(&m_timer, &QTimer::timeout, this, [this] { setIdle(m_rests); });
}

InputIdle::~InputIdle()
{
    // The pointer is null if the window was destroyed first.
    if (m_window)
        m_window->removeEventFilter(this);
}

void InputIdle::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window)
        m_window->installEventFilter(this);
    // A new window starts awake and gets a full idle period.
    touched();
    emit windowChanged();
}

void InputIdle::setIdleAfterMs(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    touched();
    emit idleAfterMsChanged();
}

bool InputIdle::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::Enter:
    case QEvent::FocusIn:
    case QEvent::WindowActivate:
    case QEvent::Expose:
        touched();
        break;
    default:
        break;
    }
    // Events are only observed here; the window still receives them.
    return QObject::eventFilter(watched, event);
}

void InputIdle::touched()
{
    m_timer.start();
    setIdle(false);
}

void InputIdle::setIdle(bool idle)
{
    if (idle == m_idle)
        return;
    m_idle = idle;
    emit idleChanged();
}

} // namespace orvalo::ui
