#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace orvalo::ui {

// Where everything of the view-switch scene stands at one frame, in the
// units of its 640 × 360 canvas.
struct ViewSwitchPose
{
    double opacity = 0;
    // The mock-up's zoom around the "Calendário" half of its view switch.
    double zoom = 1;
    bool calendarView = false;
    bool threeDays = false;
    double switchRing = 0;
    double dayCountRing = 0;
    double pointerOpacity = 0;
    QPointF pointer;
    // Counters the zoom, so that the pointer keeps its size on screen.
    double pointerScale = 1;

    static ViewSwitchPose at(int frame);
};

// The same for the play-timer scene.
struct PlayTimerPose
{
    double pointerOpacity = 0;
    QPointF pointer;
    double buttonScale = 1;
    double halo = 0;
    double windowOpacity = 0;
    // How far below its place the mock task window is.
    double windowOffset = 0;
    double windowScale = 1;
    QString countdown;

    static PlayTimerPose at(int frame);
};

// The mock task window's countdown: 25:00 from the play press on, a second
// less every second of the scene, never below 00:00.
QString playTimerCountdown(int frame);

// The clock of an animated scene: it counts the scene's frames while it
// runs, from frame 0, and loops. It runs only while `running` is set (the
// scene is on screen); stopped, it holds its frame and costs nothing.
class ScenePlayer : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)
    Q_PROPERTY(int frame READ frame NOTIFY frameChanged)
public:
    static constexpr int kFrameCount = 150;
    static constexpr int kFramesPerSecond = 30;
    // How often the clock looks: the scene is drawn 24 times a second, each
    // time at the frame its time has reached. Without a GPU each drawing
    // costs its whole surface, and a mock pointer gliding over a mock page
    // looks the same at film's pace.
    static constexpr int kDrawsPerSecond = 24;

    explicit ScenePlayer(QObject *parent = nullptr);

    bool running() const { return m_timer.isActive(); }
    void setRunning(bool running);
    int frame() const { return m_frame; }
    // Shows `frame` at once.
    void seek(int frame);

    // The frame `elapsedMs` after `from` at the scene's pace, looping.
    static int frameAfter(int from, qint64 elapsedMs);

signals:
    void runningChanged();
    void frameChanged();

protected:
    virtual void showFrame(int frame) { Q_UNUSED(frame) }

private:
    void tick();

    QTimer m_timer;
    QElapsedTimer m_clock;
    int m_startFrame = 0;
    int m_frame = 0;
};

// The timelines name their base in full: the QML type registrar of Qt 6.4
// finds no shorter name, and QML would not see the base's properties.
class ViewSwitchTimeline : public orvalo::ui::ScenePlayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal opacity READ opacity NOTIFY opacityChanged)
    Q_PROPERTY(qreal zoom READ zoom NOTIFY zoomChanged)
    Q_PROPERTY(bool calendarView READ calendarView NOTIFY calendarViewChanged)
    Q_PROPERTY(bool threeDays READ threeDays NOTIFY threeDaysChanged)
    Q_PROPERTY(qreal switchRing READ switchRing NOTIFY switchRingChanged)
    Q_PROPERTY(qreal dayCountRing READ dayCountRing NOTIFY dayCountRingChanged)
    Q_PROPERTY(qreal pointerOpacity READ pointerOpacity NOTIFY pointerOpacityChanged)
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY pointerChanged)
    Q_PROPERTY(qreal pointerScale READ pointerScale NOTIFY pointerScaleChanged)
public:
    explicit ViewSwitchTimeline(QObject *parent = nullptr);

    qreal opacity() const { return m_pose.opacity; }
    qreal zoom() const { return m_pose.zoom; }
    bool calendarView() const { return m_pose.calendarView; }
    bool threeDays() const { return m_pose.threeDays; }
    qreal switchRing() const { return m_pose.switchRing; }
    qreal dayCountRing() const { return m_pose.dayCountRing; }
    qreal pointerOpacity() const { return m_pose.pointerOpacity; }
    QPointF pointer() const { return m_pose.pointer; }
    qreal pointerScale() const { return m_pose.pointerScale; }

signals:
    void opacityChanged();
    void zoomChanged();
    void calendarViewChanged();
    void threeDaysChanged();
    void switchRingChanged();
    void dayCountRingChanged();
    void pointerOpacityChanged();
    void pointerChanged();
    void pointerScaleChanged();

protected:
    void showFrame(int frame) override;

private:
    ViewSwitchPose m_pose;
};

class PlayTimerTimeline : public orvalo::ui::ScenePlayer
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal pointerOpacity READ pointerOpacity NOTIFY pointerOpacityChanged)
    Q_PROPERTY(QPointF pointer READ pointer NOTIFY pointerChanged)
    Q_PROPERTY(qreal buttonScale READ buttonScale NOTIFY buttonScaleChanged)
    Q_PROPERTY(qreal halo READ halo NOTIFY haloChanged)
    Q_PROPERTY(qreal windowOpacity READ windowOpacity NOTIFY windowOpacityChanged)
    Q_PROPERTY(qreal windowOffset READ windowOffset NOTIFY windowOffsetChanged)
    Q_PROPERTY(qreal windowScale READ windowScale NOTIFY windowScaleChanged)
    Q_PROPERTY(QString countdown READ countdown NOTIFY countdownChanged)
public:
    explicit PlayTimerTimeline(QObject *parent = nullptr);

    qreal pointerOpacity() const { return m_pose.pointerOpacity; }
    QPointF pointer() const { return m_pose.pointer; }
    qreal buttonScale() const { return m_pose.buttonScale; }
    qreal halo() const { return m_pose.halo; }
    qreal windowOpacity() const { return m_pose.windowOpacity; }
    qreal windowOffset() const { return m_pose.windowOffset; }
    qreal windowScale() const { return m_pose.windowScale; }
    QString countdown() const { return m_pose.countdown; }

signals:
    void pointerOpacityChanged();
    void pointerChanged();
    void buttonScaleChanged();
    void haloChanged();
    void windowOpacityChanged();
    void windowOffsetChanged();
    void windowScaleChanged();
    void countdownChanged();

protected:
    void showFrame(int frame) override;

private:
    PlayTimerPose m_pose;
};

} // namespace orvalo::ui
