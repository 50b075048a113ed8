/*
 * Runs the task window's countdown from the record kept in the settings. tick() reads the stored
 * text and parses it when it has changed, show() works out what is left, publish() turns that into
 * phase, text and ring, and schedule() arms the timer for the next tick. The controls take the
 * same path from the other end: update() changes the record, writes it and hands it to show().
 * Finishing a task and starting the next one are coroutines, which check after each wait that the
 * timer still exists.
 */
#include "tasktimer.h"

#include "platform/localsettings.h"
#include "ui/api/apierror.h"
#include "ui/api/servicesupport.h"
#include "ui/api/servicetables.h"
#include "ui/bridge/eventservice.h"
#include "ui/bridge/taskwindowservice.h"
#include "ui/state/windowservices.h"
#include "ui/store/planningcommands.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/notificationservice.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <cmath>
#include <qcorotimer.h>

Q_LOGGING_CATEGORY(lcTaskTimer, "orvalo.timer.window")

namespace orvalo::ui {
namespace {

// A tick lands just after the shown second has changed, not just before.
constexpr int kTickMarginMs = 15;

// tick() compares stored texts to see whether the record has changed, and update() remembers the
// text made here, so reading the same text back needs no second parse.
QString recordText(const ActiveTaskRecord &record)
{
    return QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

TaskTimer::TaskTimer(QObject *parent) : QObject(parent)
{
    // Each tick arms the next one through schedule(), because the wait differs from tick to tick.
    m_timer.setSingleShot(true);
    // A coarse timer may be off by about 5 %, or 50 ms in a second, which is more than
    // kTickMarginMs allows for.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &TaskTimer::tick);
}

TaskTimer::~TaskTimer()
{
    if (m_stopListening)
        m_stopListening();
}

void TaskTimer::setServices(WindowServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    // The signal goes out last, so whoever hears it finds the new services already read. With
    // null, listen() only drops the old subscriptions and tick() returns at once, which leaves the
    // last values on screen.
    listen();
    readSecondsDisplay();
    tick();
    emit dependenciesChanged();
}

void TaskTimer::setAudio(AudioService *audio)
{
    if (m_audio == audio)
        return;
    m_audio = audio;
    emit dependenciesChanged();
}

void TaskTimer::setNotifications(NotificationService *notifications)
{
    if (m_notifications == notifications)
        return;
    m_notifications = notifications;
    emit dependenciesChanged();
}

void TaskTimer::setWindowShown(bool shown)
{
    if (m_windowShown == shown)
        return;
    m_windowShown = shown;
    emit windowShownChanged();
    // Shown again: catch up at once. Hidden: only the end still matters.
    if (shown)
        tick();
    else
        schedule();
}

void TaskTimer::setWindowActive(bool active)
{
    if (m_windowActive == active)
        return;
    m_windowActive = active;
    emit windowActiveChanged();
    if (active)
        tick();
}

void TaskTimer::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

QDateTime TaskTimer::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTimeUtc();
}

void TaskTimer::listen()
{
    if (m_stopListening)
        m_stopListening();
    // Emptied so that neither a later listen() nor the destructor calls the old unsubscribe again
    // when no new services follow.
    m_stopListening = {};
    disconnect(m_settingsConnection);
    if (!m_services)
        return;
    // The event service holds a plain callback that knows nothing of this object's life, hence the
    // guarded pointer. The settings connection below has `this` as its context, so Qt breaks it by
    // itself.
    QPointer self(this);
    const auto subscription = m_services->events().listenForActiveTaskChanged(
        EventService::callback([self](const QJsonObject &) {
            if (self)
                self->tick();
        }));
    m_stopListening = subscription.unsubscribe;
    // The other window's writes also arrive as store changes; the setting
    // of seconds is only ever announced that way.
    m_settingsConnection =
        connect(&m_services->settings(), &platform::LocalSettings::changedElsewhere, this,
                [this](const QString &key) {
                    if (key == kSecondsDisplayKey) {
                        readSecondsDisplay();
                        // Only the format has changed, not the time left, so the values in memory
                        // are published again without reading the record.
                        publish();
                    } else if (key == kActiveTaskKey) {
                        // Removed at sign-out: nothing is counted
                        // down, nor announced, any more.
                        if (!m_services->settings().item(key))
                            forgetRecord();
                        else
                            tick();
                    }
                });
}

void TaskTimer::readSecondsDisplay()
{
    if (m_services)
        m_mode = secondsDisplayFrom(m_services->settings().item(kSecondsDisplayKey));
}

void TaskTimer::tick()
{
    if (!m_services)
        return;
    const std::optional<QString> text = m_services->settings().item(kActiveTaskKey);
    if (!text) {
        schedule();
        return;
    }
    // The same text still has to be shown again, since what is left depends on the clock; only the
    // parsing is saved. A damaged text returns without arming the timer.
    if (text == m_lastText) {
        if (m_lastTextDamaged || !m_record)
            return;
        readSecondsDisplay();
        show(*m_record);
        return;
    }
    // Remembered before it is parsed, so a damaged text is recognised at the next tick as well.
    m_lastText = text;
    std::optional<ActiveTaskRecord> record;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (document.isObject())
        record = ActiveTaskRecord::fromJson(document.object());
    m_lastTextDamaged = !record;
    if (!record) {
        // The screen stays as it was, and says so once per damaged text,
        // not once a second.
        qCWarning(lcTaskTimer).noquote() << "Error parsing task data:" << *text;
        // Nothing ticks on its own from here; the next call to tick(), from an event or from the
        // window being shown, looks at the store again.
        m_timer.stop();
        return;
    }
    readSecondsDisplay();
    show(*record);
}

void TaskTimer::forgetRecord()
{
    // If the old text were kept, storing the same record again would match it in tick(), which
    // would return early because m_record is empty.
    m_lastText.reset();
    m_lastTextDamaged = false;
    if (!m_record)
        return;
    m_record.reset();
    m_remaining.reset();
    m_previousRemaining.reset();
    m_shownId.clear();
    forgetNextTask();
    emit titleChanged();
    publish();
}

void TaskTimer::show(const ActiveTaskRecord &record)
{
    const bool otherTask = record.id != m_shownId;
    if (otherTask) {
        forgetNextTask();
        // The time left of the previous task must not count as this one's: a task first seen with
        // 0 left has no earlier value and so ends without an announcement.
        m_previousRemaining.reset();
        m_shownId = record.id;
    }
    const bool titleChange = !m_record || m_record->title != record.title || otherTask;
    m_record = record;
    const qint64 left = remainingMs(record, now());
    m_remaining = left;
    // The end is announced on the step from above 0 to 0, for example 400 ms at the last tick and
    // 0 now. m_announcedId keeps the same task from being announced twice if its time rises again
    // through a record written elsewhere; restart() and extend() clear it.
    if (m_previousRemaining && *m_previousRemaining > 0 && left == 0 &&
        record.status == TaskStatus::ToDo && m_announcedId != record.id) {
        m_announcedId = record.id;
        announceEnd(record);
    }
    m_previousRemaining = left;
    if (titleChange)
        emit titleChanged();
    publish();
}

void TaskTimer::announceEnd(const ActiveTaskRecord &record)
{
    if (m_audio)
        m_audio->playTimerEnded();
    if (m_notifications) {
        // A QCoro task starts when it is called and runs on after its handle is dropped, so the
        // countdown does not wait for the notification.
        auto shown = m_notifications->notify(
            QStringLiteral("Tempo esgotado"),
            record.title.isEmpty() ? QStringLiteral("Sua tarefa chegou ao fim.") : record.title);
        Q_UNUSED(shown);
    }
}

void TaskTimer::publish()
{
    Phase phase = Phase::Empty;
    QString text = QStringLiteral("--:--");
    double ring = 0;
    if (m_record && m_remaining) {
        const qint64 left = *m_remaining;
        // The order decides when several hold: a completed task shows as completed whatever time
        // is left, and a paused one with 0 left shows as time up, not as paused.
        if (m_record->status == TaskStatus::Completed)
            phase = Phase::Completed;
        else if (left == 0)
            phase = Phase::TimeUp;
        else if (m_record->paused)
            phase = Phase::Paused;
        else
            phase = Phase::Running;
        text = orvalo::ui::timeText(left, m_mode);
        // Whole pixels of the ring's length: a change nobody could see is
        // not drawn.
        ring = phase == Phase::Completed
                   ? 1.0
                   : std::min(1.0, std::round(ringFraction(left, m_record->totalDuration) *
                                              kRingCircumference) /
                                       kRingCircumference);
    }
    // Has to be worked out before m_phase is overwritten below. The first publish after a pause or
    // a new start is not yet counting, so speak() passes its text on at once.
    const bool counting = phase == Phase::Running && m_phase == Phase::Running;
    if (phase != m_phase) {
        m_phase = phase;
        emit phaseChanged();
    }
    if (text != m_timeText) {
        m_timeText = text;
        emit timeTextChanged();
    }
    // Comes after m_timeText is set, because speak() and compactTime() both read it.
    speak(counting, m_remaining);
    // The ring moves in steps of one pixel in about 521.5, so ticks within the same pixel give the
    // same value and emit nothing. A fraction of 0.5 is 260.75 px, rounded to 261, which gives
    // about 0.5005. A full ring rounds up to 522, hence the cap at 1.
    if (ring != m_ring) {
        // Counting down steps the arc, undrawn between ticks; only a ring
        // that grows (a restart, more time, another task) glides.
        m_ringEases = ring > m_ring;
        m_ring = ring;
        emit ringChanged();
    }
    schedule();
}

void TaskTimer::speak(bool counting, std::optional<qint64> left)
{
    // A second at a time the name changes under a screen reader faster than
    // it can be read, and each change is a signal to every listener of the
    // bus: counting down, the name moves in steps. Anything else (another
    // task, a pause, more time, the end) is said at once.
    const bool step = !counting || !left || !m_spokenLeft || *left > *m_spokenLeft ||
                      *m_spokenLeft - *left >= kSpokenStepMs || compactTime();
    // Spoken last at 60000 ms, a running countdown stays silent at 51000 and speaks again at
    // 50000. With compactTime() each new text is passed on.
    if (!step || m_spokenTime == m_timeText)
        return;
    m_spokenTime = m_timeText;
    // Set only together with the text, so the next step is measured from what was last said and
    // not from the last tick.
    m_spokenLeft = left;
    emit spokenTimeChanged();
}

std::optional<int> TaskTimer::nextTickMs() const
{
    if (!m_record || !m_remaining || m_record->paused || m_record->status != TaskStatus::ToDo ||
        *m_remaining <= 0)
        return std::nullopt;
    const qint64 left = *m_remaining;
    // Hidden, a single wait covers all that is left. QTimer takes an int, so a wait beyond about
    // 24.8 days is cut there, and the tick that follows works out the rest.
    if (!m_windowShown)
        return int(std::min<qint64>(left + kTickMarginMs, std::numeric_limits<int>::max()));
    // With 61250 ms left the wait is 250 + 1 + 15 = 266 ms, which leaves 60984, just inside the
    // next second. At exactly 60000 it is 16 ms, never 0.
    return int(left % 1000) + 1 + kTickMarginMs;
}

void TaskTimer::schedule()
{
    const std::optional<int> next = nextTickMs();
    if (!next) {
        m_timer.stop();
        return;
    }
    // Starting a running timer restarts it, so there is at most one tick pending however often
    // this is called.
    m_timer.start(*next);
}

QString TaskTimer::caption() const
{
    switch (m_phase) {
    case Phase::Empty:
        return QStringLiteral("sem tarefa ativa");
    case Phase::Running:
        return QStringLiteral("restante");
    case Phase::Paused:
        return QStringLiteral("pausado");
    case Phase::TimeUp:
        return QStringLiteral("tempo esgotado");
    case Phase::Completed:
        return QStringLiteral("concluída");
    }
    return {};
}

QString TaskTimer::nextTaskStarts() const
{
    // m_next is a snapshot that ticks do not refresh, so the words stay as they were when the task
    // was chosen.
    return m_next ? startsText(m_next->minutesUntilStart) : QString();
}

void TaskTimer::update(const std::function<ActiveTaskRecord(ActiveTaskRecord)> &change,
                       bool tellOtherWindow)
{
    if (!m_services)
        return;
    try {
        // The store comes before the copy in memory, so a change the other window has just written
        // is built upon and not overwritten.
        std::optional<ActiveTaskRecord> current = ActiveTaskRecord::read(m_services->settings());
        if (!current)
            current = m_record;
        if (!current)
            return;
        const ActiveTaskRecord changed = change(*current);
        const QString text = recordText(changed);
        // Written before it is shown: if setItem() throws, m_record and the screen stay as they
        // were.
        m_services->settings().setItem(kActiveTaskKey, text);
        // Set before the event goes out, so a tick it sets off here finds the text already known.
        m_lastText = text;
        m_lastTextDamaged = false;
        show(changed);
        if (tellOtherWindow)
            m_services->events().emitActiveTaskChanged();
    } catch (...) {
        qCCritical(lcTaskTimer).noquote()
            << "Error updating task data:" << failureMessage(std::current_exception());
    }
}

void TaskTimer::togglePause()
{
    if (m_phase == Phase::TimeUp || m_phase == Phase::Completed || m_phase == Phase::Empty)
        return;
    const QDateTime at = now();
    // The choice rests on the record update() has just read, not on the phase on screen: if the
    // other window has paused it meanwhile, this resumes it.
    update([at](ActiveTaskRecord record) {
        return record.paused ? resumedAt(record, at) : pausedAt(record, at);
    });
}

void TaskTimer::restart()
{
    if (!m_record)
        return;
    const QDateTime at = now();
    // Without this, show() would take the end of the new run as already announced and stay silent.
    // It must come before update(), which calls show().
    m_announcedId.clear();
    update([at](ActiveTaskRecord record) { return restartedAt(record, at); });
}

void TaskTimer::extend(int minutes)
{
    if (!m_record || minutes <= 0)
        return;
    const QDateTime at = now();
    // As in restart(): the end may come a second time for the same task and has to be announced
    // again.
    m_announcedId.clear();
    update([at, minutes](ActiveTaskRecord record) { return extendedAt(record, minutes, at); });
}

void TaskTimer::close()
{
    if (!m_services)
        return;
    auto closing = m_services->taskWindow().closeTaskWindow();
    Q_UNUSED(closing);
}

void TaskTimer::reportPanelHeight(qreal height)
{
    // Written as a negation so that NaN is turned away too, along with zero and negative heights.
    if (!m_services || !(height > 0))
        return;
    const int whole = int(std::ceil(height));
    // A change of one pixel is not sent: after 300, a height of 300.4 rounds up to 301 and is
    // dropped, while 301.2 becomes 302 and goes out.
    if (std::abs(whole - m_sentHeight) < 2)
        return;
    m_sentHeight = whole;
    auto resizing = m_services->taskWindow().resizeTaskWindow(kWindowWidth, whole);
    Q_UNUSED(resizing);
}

QCoro::Task<void> TaskTimer::completeTask()
{
    // m_completing keeps a second click out while the first run is still waiting.
    if (!m_record || m_completing || m_record->status == TaskStatus::Completed || !m_services)
        co_return;
    QPointer self(this);
    QPointer<WindowServices> services = m_services;
    setCompleting(true);
    // Copied because the record may be replaced or forgotten by a tick during the waits below.
    const QString taskId = m_record->id;
    const QString title = m_record->title;
    if (!taskId.isEmpty()) {
        // Fire and forget: the status goes out without holding up the screen,
        // and its failure is logged by the service table.
        auto sending = services->commands().sendCompletion(taskId);
        Q_UNUSED(sending);
    }
    const QDateTime at = now();
    // The other window is not told here; the two events after the pause do that.
    update([at](ActiveTaskRecord record) { return completedAt(record, at); }, false);

    co_await QCoro::sleepFor(std::chrono::milliseconds(kHandOffMs));
    if (!self || !services)
        co_return;
    try {
        services->events().emitTaskCompleted(taskId, title);
        services->events().emitTaskStatusChanged(taskId, title, QStringLiteral("Completed"));
    } catch (...) {
        qCCritical(lcTaskTimer).noquote()
            << "Error emitting task completion events:" << failureMessage(std::current_exception());
    }
    std::optional<NextTask> next;
    if (!taskId.isEmpty()) {
        auto fetching =
            attempt([&services] { return services->tables().task.getTasksWithSchedules(false); });
        const Attempt<QList<Task>> tasks = co_await std::move(fetching);
        if (!self)
            co_return;
        // A failed fetch is logged and then treated like having no next task: the window closes.
        if (tasks)
            next = chooseNextTask(*tasks.value, taskId, now());
        else
            qCCritical(lcTaskTimer).noquote()
                << "Error finding next task:" << failureMessage(tasks.failure);
    }
    setCompleting(false);
    if (next) {
        m_next = next;
        m_nextShown = true;
        emit nextTaskChanged();
    } else {
        close();
    }
}

QCoro::Task<void> TaskTimer::startNextTask()
{
    if (!m_next || !m_record || m_startingNext || !m_services)
        co_return;
    QPointer self(this);
    QPointer<WindowServices> services = m_services;
    // Copied because a tick that shows another task during the wait clears m_next.
    const NextTask next = *m_next;
    setStartingNext(true);
    auto fetching = attempt([&services] { return services->tables().schedule.getSchedules(); });
    const Attempt<QList<Schedule>> schedules = co_await std::move(fetching);
    if (!self)
        co_return;
    setStartingNext(false);
    // The offer is left in place on failure, so the user can try again.
    if (!schedules) {
        qCCritical(lcTaskTimer).noquote()
            << "Error starting next task:" << failureMessage(schedules.failure);
        co_return;
    }
    // The first slot of the task wins; with none, the record is made from the task alone.
    std::optional<Schedule> slot;
    for (const Schedule &schedule : *schedules.value)
        if (schedule.taskId == next.id) {
            slot = schedule;
            break;
        }
    const ActiveTaskRecord record = recordForNextTask(next, slot, now());
    // The main window learns of it at its next look at the task window.
    update([record](const ActiveTaskRecord &) { return record; }, false);
    // show() has already dropped the offer if the task's id changed, and then this emits nothing.
    forgetNextTask();
}

void TaskTimer::setCompleting(bool completing)
{
    if (m_completing == completing)
        return;
    m_completing = completing;
    emit completingChanged();
}

void TaskTimer::setStartingNext(bool starting)
{
    if (m_startingNext == starting)
        return;
    m_startingNext = starting;
    emit startingNextChanged();
}

void TaskTimer::forgetNextTask()
{
    if (!m_next && !m_nextShown)
        return;
    m_next.reset();
    m_nextShown = false;
    emit nextTaskChanged();
}

} // namespace orvalo::ui
