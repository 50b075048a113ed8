#pragma once

#include "ui/state/windowservices.h"
#include "ui/timer/activetask.h"
#include "ui/timer/audioservice.h"
#include "ui/timer/countdown.h"
#include "ui/timer/notificationservice.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>
#include <qcorotask.h>

namespace orvalo::ui {

// The task window's countdown. The record under `activeTaskData` is the
// only truth: every tick reads it again and computes what is left from the
// clock, so sleep, a hidden window or a reload never put it wrong. Ticks
// run only while something counts down, once a second while the window is
// shown (and then only what changed is published), once at the end while it
// is hidden, so the end is still announced.
class TaskTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
public:
    enum class Phase { Empty, Running, Paused, TimeUp, Completed };
    Q_ENUM(Phase)

private:
    Q_PROPERTY(orvalo::ui::WindowServices *services READ services WRITE setServices NOTIFY
                   dependenciesChanged)
    Q_PROPERTY(orvalo::ui::AudioService *audio READ audio WRITE setAudio NOTIFY dependenciesChanged)
    Q_PROPERTY(orvalo::ui::NotificationService *notifications READ notifications WRITE
                   setNotifications NOTIFY dependenciesChanged)
    Q_PROPERTY(bool windowShown READ windowShown WRITE setWindowShown NOTIFY windowShownChanged)
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY windowActiveChanged)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(bool compactTime READ compactTime NOTIFY timeTextChanged)
    // The countdown as the accessibility bus hears it (see kSpokenStepMs).
    Q_PROPERTY(QString spokenTime READ spokenTime NOTIFY spokenTimeChanged)
    Q_PROPERTY(QString caption READ caption NOTIFY phaseChanged)
    Q_PROPERTY(double ring READ ring NOTIFY ringChanged)
    Q_PROPERTY(bool ringEases READ ringEases NOTIFY ringChanged)
    Q_PROPERTY(bool completing READ completing NOTIFY completingChanged)
    Q_PROPERTY(bool nextTaskShown READ nextTaskShown NOTIFY nextTaskChanged)
    Q_PROPERTY(QString nextTaskTitle READ nextTaskTitle NOTIFY nextTaskChanged)
    Q_PROPERTY(QString nextTaskStarts READ nextTaskStarts NOTIFY nextTaskChanged)
    Q_PROPERTY(bool startingNext READ startingNext NOTIFY startingNextChanged)

public:
    using Clock = std::function<QDateTime()>;

    static constexpr int kWindowWidth = 260;
    static constexpr int kHandOffMs = 600;
    // The ring's path: radius 83 px.
    static constexpr double kRingCircumference = 2 * 3.14159265358979 * 83;
    // How far the countdown runs between two changes of its spoken time.
    static constexpr qint64 kSpokenStepMs = 10000;

    explicit TaskTimer(QObject *parent = nullptr);
    ~TaskTimer() override;

    WindowServices *services() const { return m_services; }
    void setServices(WindowServices *services);
    AudioService *audio() const { return m_audio; }
    void setAudio(AudioService *audio);
    NotificationService *notifications() const { return m_notifications; }
    void setNotifications(NotificationService *notifications);
    bool windowShown() const { return m_windowShown; }
    void setWindowShown(bool shown);
    bool windowActive() const { return m_windowActive; }
    void setWindowActive(bool active);

    Phase phase() const { return m_phase; }
    QString title() const { return m_record ? m_record->title : QString(); }
    QString timeText() const { return m_timeText; }
    bool compactTime() const { return m_timeText.size() > 5; }
    QString spokenTime() const { return m_spokenTime; }
    QString caption() const;
    double ring() const { return m_ring; }
    bool ringEases() const { return m_ringEases; }
    bool completing() const { return m_completing; }
    bool nextTaskShown() const { return m_nextShown; }
    QString nextTaskTitle() const { return m_next ? m_next->title : QString(); }
    QString nextTaskStarts() const;
    bool startingNext() const { return m_startingNext; }

    // The record as last read, and what is left of it.
    const std::optional<ActiveTaskRecord> &record() const { return m_record; }
    qint64 remaining() const { return m_remaining.value_or(0); }
    SecondsDisplay secondsDisplay() const { return m_mode; }
    // When the next tick comes, in ms; none while nothing counts down.
    std::optional<int> nextTickMs() const;

    // Tests run the screen on their own clock.
    void setClock(Clock clock);

    // Reads the record now (the screen opened, the other window wrote).
    Q_INVOKABLE void tick();
    Q_INVOKABLE void togglePause();
    Q_INVOKABLE void restart();
    Q_INVOKABLE void extend(int minutes);
    Q_INVOKABLE void complete() { completeTask(); }
    Q_INVOKABLE void startNext() { startNextTask(); }
    // "×" and "Esperar".
    Q_INVOKABLE void close();
    // The panel's measured height; the window follows it.
    Q_INVOKABLE void reportPanelHeight(qreal height);

    // The coroutines behind `complete` and `startNext`, for tests to wait on.
    QCoro::Task<void> completeTask();
    QCoro::Task<void> startNextTask();

signals:
    void dependenciesChanged();
    void windowShownChanged();
    void windowActiveChanged();
    void phaseChanged();
    void titleChanged();
    void timeTextChanged();
    void spokenTimeChanged();
    void ringChanged();
    void completingChanged();
    void nextTaskChanged();
    void startingNextChanged();

private:
    QDateTime now() const;
    void speak(bool counting, std::optional<qint64> left);
    void listen();
    void readSecondsDisplay();
    // Takes `record` as the one shown, at `now`: what is left, the end's
    // announcement, the screen's values and the next tick.
    void show(const ActiveTaskRecord &record);
    // The record is gone from the store: back to the empty screen.
    void forgetRecord();
    void publish();
    void schedule();
    // The one way the controls change the record: read it (or take the one
    // in memory), change it, write it back and show it.
    void update(const std::function<ActiveTaskRecord(ActiveTaskRecord)> &change,
                bool tellOtherWindow = true);
    void announceEnd(const ActiveTaskRecord &record);
    void setCompleting(bool completing);
    void setStartingNext(bool starting);
    void forgetNextTask();

    QPointer<WindowServices> m_services;
    QPointer<AudioService> m_audio;
    QPointer<NotificationService> m_notifications;
    std::function<void()> m_stopListening;
    QMetaObject::Connection m_settingsConnection;
    Clock m_clock;
    QTimer m_timer;
    bool m_windowShown = false;
    bool m_windowActive = false;

    std::optional<ActiveTaskRecord> m_record;
    std::optional<QString> m_lastText; // the stored text last read
    bool m_lastTextDamaged = false;
    SecondsDisplay m_mode = SecondsDisplay::Last5;
    QString m_shownId;
    std::optional<qint64> m_remaining;
    std::optional<qint64> m_previousRemaining;
    QString m_announcedId;

    Phase m_phase = Phase::Empty;
    QString m_timeText = QStringLiteral("--:--");
    QString m_spokenTime = QStringLiteral("--:--");
    // What was left when the spoken time last changed.
    std::optional<qint64> m_spokenLeft;
    double m_ring = 0;
    bool m_ringEases = false;

    bool m_completing = false;
    std::optional<NextTask> m_next;
    bool m_nextShown = false;
    bool m_startingNext = false;
    int m_sentHeight = 0;
};

} // namespace orvalo::ui
