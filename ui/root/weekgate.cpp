/*
 * Decides when the calendar page may be built. Changes of store or of the wanted flag go through
 * follow(), which closes the gate, opens it at once, or starts a load and a timer side by side;
 * whichever ends first calls ready(). That opens the page directly or after a warm-up frame, and a
 * round number makes callbacks from a withdrawn request harmless.
 */
#include "weekgate.h"

#include "platform/memoryrelief.h"
#include "platform/speedtricks.h"
#include "ui/store/calendardataprovider.h"

#include <QQuickWindow>

namespace orvalo::ui {

WeekGate::WeekGate(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDefaultWaitMs);
    connect(&m_timer, &QTimer::timeout, this, &WeekGate::ready);
}

void WeekGate::setStore(CalendarDataProvider *store)
{
    if (store == m_store)
        return;
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (store)
        connect(store, &CalendarDataProvider::hasLoadedTasksChanged, this,
                &WeekGate::releaseWhatTheWeekFreed);
    emit storeChanged();
    follow();
}

void WeekGate::setWanted(bool wanted)
{
    if (wanted == m_wanted)
        return;
    m_wanted = wanted;
    emit wantedChanged();
    follow();
}

void WeekGate::setWaitMs(int ms)
{
    if (ms == m_timer.interval())
        return;
    m_timer.setInterval(ms);
    emit waitMsChanged();
}

void WeekGate::setWarmUp(bool warmUp)
{
    if (warmUp == m_warmUp)
        return;
    m_warmUp = warmUp;
    emit warmUpChanged();
}

void WeekGate::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

void WeekGate::follow()
{
    if (!m_wanted) {
        // Moving to a new round disowns any load or warm-up still under way. If the first load was
        // round 1, withdrawing makes it 2 and asking again 3, so that load's late end no longer
        // matches.
        ++m_round;
        m_waiting = false;
        m_timer.stop();
        setWarming(false);
        setOpen(false);
        return;
    }
    if (m_open || m_waiting)
        return;
    if (!m_store || m_store->hasLoadedTasks()) {
        setOpen(true);
        return;
    }
    m_waiting = true;
    // The timer starts before the load because load() runs at once up to its first suspension: if
    // it finishes there, ready() must find the timer running to stop it.
    m_timer.start();
    load(++m_round);
}

QCoro::Task<void> WeekGate::load(quint64 round)
{
    // The gate may be deleted while the load is suspended; self is tested before any member is
    // read.
    QPointer self(this);
    co_await m_store->ensureLoaded();
    if (!self || round != m_round || !m_waiting)
        co_return;
    ready();
}

void WeekGate::ready()
{
    m_waiting = false;
    m_timer.stop();
    // A window off screen draws no frame to wait for.
    if (!m_warmUp || !platform::speedTrickOn(platform::SpeedTrick::ShaderWarmUp) || !m_window ||
        !m_window->isExposed()) {
        setOpen(m_wanted);
        return;
    }
    const quint64 round = m_round;
    // The warm-up frame is synchronised: what follows on this thread (the
    // page being built) goes on while the window draws it.
    connect(
        m_window, &QQuickWindow::afterSynchronizing, this, [this, round] { warmedUp(round); },
        static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    // Nor is the page held for long if no frame comes.
    QTimer::singleShot(kWarmUpLimitMs, this, [this, round] { warmedUp(round); });
    setWarming(true);
    m_window->update();
}

void WeekGate::warmedUp(quint64 round)
{
    // The frame and the time limit both end up here; the first clears m_warming, so the second
    // does nothing.
    if (round != m_round || !m_warming)
        return;
    setWarming(false);
    setOpen(m_wanted);
}

void WeekGate::setWarming(bool warming)
{
    if (warming == m_warming)
        return;
    m_warming = warming;
    emit warmingChanged();
}

void WeekGate::setOpen(bool open)
{
    if (open == m_open)
        return;
    m_open = open;
    emit openChanged();
    releaseWhatTheWeekFreed();
}

// Called both on opening and when the loaded state changes, since either may come last: after a
// timeout the page opens before its data is in.
void WeekGate::releaseWhatTheWeekFreed()
{
    // Reading the week and laying out the page that shows it freed much
    // more than they keep.
    if (m_open && m_store && m_store->hasLoadedTasks())
        platform::releaseFreeMemorySoon();
}

} // namespace orvalo::ui
