/*
 * Computes the two animated scenes of the introduction as poses, each a pure function of the frame
 * number, and plays them in a loop. ScenePlayer turns elapsed time into a frame and, when it
 * differs from the one shown, calls showFrame() and then emits frameChanged. The timelines answer
 * showFrame() by replacing their pose and emitting a signal just for the fields that changed, so
 * bindings to unchanged values are not run again.
 */
#include "ui/intro/introscenes.h"

#include "ui/intro/keyframes.h"

#include <algorithm>
#include <utility>

namespace orvalo::ui {

namespace {

// Emits `signal` of `owner` when the field differs between the poses.
template <typename Owner, typename Pose, typename Field>
void notifyIfChanged(Owner *owner, const Pose &before, const Pose &after, Field Pose::*field,
                     void (Owner::*signal)())
{
    if (before.*field != after.*field)
        (owner->*signal)();
}

} // namespace

ViewSwitchPose ViewSwitchPose::at(int frame)
{
    // Tracks list pairs of frame and value; being static, they are built once, on the first call.
    static const Track opacity({{0, 0}, {8, 1}, {142, 1}, {150, 0}});
    static const Track zoom({{26, 1}, {46, 1.55}, {58, 1.55}, {82, 1}}, Easing::Eased);
    static const Track switchRing({{40, 0}, {50, 1}, {66, 0}});
    static const Track dayCountRing({{92, 0}, {100, 1}, {114, 0}});
    static const Track pointerOpacity({{4, 0}, {12, 1}, {120, 1}, {132, 0}});
    // The pointer goes to the "Calendário" half, then to the day count.
    static const Track pointerX({{8, 320}, {44, 579}, {82, 579}, {96, 475}}, Easing::Eased);
    static const Track pointerY({{8, 230}, {44, 21}, {82, 21}, {96, 21}}, Easing::Eased);
    static const Track pointerScale({{26, 1}, {46, 0.65}, {58, 0.65}, {82, 1}}, Easing::Eased);

    ViewSwitchPose pose;
    pose.opacity = opacity.at(frame);
    pose.zoom = zoom.at(frame);
    // The view flips at frame 52, while the pointer rests on the switch (frames 44 to 82) and is
    // pressed down to 0.65 (46 to 58).
    pose.calendarView = frame >= 52;
    // Two frames after the pointer arrives at the day count, at frame 96.
    pose.threeDays = frame >= 98;
    pose.switchRing = switchRing.at(frame);
    pose.dayCountRing = dayCountRing.at(frame);
    pose.pointerOpacity = pointerOpacity.at(frame);
    pose.pointer = QPointF(pointerX.at(frame), pointerY.at(frame));
    pose.pointerScale = pointerScale.at(frame);
    return pose;
}

PlayTimerPose PlayTimerPose::at(int frame)
{
    static const Track pointerOpacity({{0, 0}, {6, 1}, {44, 1}, {54, 0}});
    static const Track pointerX({{4, 300}, {30, 574}}, Easing::Eased);
    static const Track pointerY({{4, 300}, {30, 84}}, Easing::Eased);
    // The press begins as the pointer arrives at frame 30; the window starts to appear at 38,
    // before the button is back to full size at 40.
    static const Track buttonScale({{30, 1}, {34, 0.86}, {40, 1}}, Easing::Eased);
    static const Track halo({{28, 0}, {36, 1}, {52, 0}});
    // The task window's appearance: one eased progress for its opacity,
    // rise and growth.
    static const Track appearance({{38, 0}, {65, 1}}, Easing::Eased);

    PlayTimerPose pose;
    pose.pointerOpacity = pointerOpacity.at(frame);
    pose.pointer = QPointF(pointerX.at(frame), pointerY.at(frame));
    pose.buttonScale = buttonScale.at(frame);
    pose.halo = halo.at(frame);
    const double shown = appearance.at(frame);
    pose.windowOpacity = shown;
    // At a progress of 0.5 the window sits 12 below its place at a scale of 0.95; at 1 it is in
    // place at full size.
    pose.windowOffset = 24 * (1 - shown);
    pose.windowScale = 0.9 + 0.1 * shown;
    pose.countdown = playTimerCountdown(frame);
    return pose;
}

QString playTimerCountdown(int frame)
{
    // Must match the frame at which the window's appearance track starts, so that the clock starts
    // with the window.
    constexpr int kPressFrame = 38;
    // Whole seconds since the press, 0 before it. One second after the press, 1500 - 1 = 1499
    // seconds reads "24:59".
    const int elapsed = std::max(0, frame - kPressFrame) / ScenePlayer::kFramesPerSecond;
    const int seconds = std::max(0, 25 * 60 - elapsed);
    return QStringLiteral("%1:%2")
        .arg(seconds / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

ScenePlayer::ScenePlayer(QObject *parent) : QObject(parent)
{
    // The frame shown is read from the clock, so a late tick (or one of
    // the fewer draws) skips ahead instead of slowing the scene down.
    m_timer.setInterval(1000 / kDrawsPerSecond);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &ScenePlayer::tick);
}

void ScenePlayer::setRunning(bool running)
{
    // The timer's own state serves as the running flag, so there is no second one to keep in step.
    if (running == m_timer.isActive())
        return;
    if (running) {
        // Playing resumes from the frame shown, and time spent paused is not counted.
        m_startFrame = m_frame;
        m_clock.start();
        m_timer.start();
    } else {
        m_timer.stop();
    }
    emit runningChanged();
}

void ScenePlayer::seek(int frame)
{
    // The remainder of a negative number is negative in C++, so the count is added before the
    // second one: -1 becomes the last frame.
    const int wrapped = ((frame % kFrameCount) + kFrameCount) % kFrameCount;
    m_startFrame = wrapped;
    // A running scene counts on from the new frame; with the old elapsed time the next tick would
    // jump past it.
    m_clock.restart();
    if (wrapped == m_frame)
        return;
    m_frame = wrapped;
    showFrame(m_frame);
    emit frameChanged();
}

int ScenePlayer::frameAfter(int from, qint64 elapsedMs)
{
    // Multiplied before dividing, in 64 bits, to keep the precision. The part of a frame dropped
    // here does not add up, since each tick counts from the fixed start frame.
    const qint64 frames = elapsedMs * kFramesPerSecond / 1000;
    return static_cast<int>((from + frames) % kFrameCount);
}

void ScenePlayer::tick()
{
    const int next = frameAfter(m_startFrame, m_clock.elapsed());
    // A tick may come before the next frame is due.
    if (next == m_frame)
        return;
    m_frame = next;
    // The pose is updated before frameChanged, so its handlers read values of the new frame.
    showFrame(m_frame);
    emit frameChanged();
}

ViewSwitchTimeline::ViewSwitchTimeline(QObject *parent)
    : ScenePlayer(parent), m_pose(ViewSwitchPose::at(0))
{}

void ViewSwitchTimeline::showFrame(int frame)
{
    // The new pose is in place before the first signal, so a handler that reads several properties
    // finds them all from the same frame.
    const ViewSwitchPose before = std::exchange(m_pose, ViewSwitchPose::at(frame));
    using T = ViewSwitchTimeline;
    using P = ViewSwitchPose;
    notifyIfChanged(this, before, m_pose, &P::opacity, &T::opacityChanged);
    notifyIfChanged(this, before, m_pose, &P::zoom, &T::zoomChanged);
    notifyIfChanged(this, before, m_pose, &P::calendarView, &T::calendarViewChanged);
    notifyIfChanged(this, before, m_pose, &P::threeDays, &T::threeDaysChanged);
    notifyIfChanged(this, before, m_pose, &P::switchRing, &T::switchRingChanged);
    notifyIfChanged(this, before, m_pose, &P::dayCountRing, &T::dayCountRingChanged);
    notifyIfChanged(this, before, m_pose, &P::pointerOpacity, &T::pointerOpacityChanged);
    notifyIfChanged(this, before, m_pose, &P::pointer, &T::pointerChanged);
    notifyIfChanged(this, before, m_pose, &P::pointerScale, &T::pointerScaleChanged);
}

PlayTimerTimeline::PlayTimerTimeline(QObject *parent)
    : ScenePlayer(parent), m_pose(PlayTimerPose::at(0))
{}

void PlayTimerTimeline::showFrame(int frame)
{
    const PlayTimerPose before = std::exchange(m_pose, PlayTimerPose::at(frame));
    using T = PlayTimerTimeline;
    using P = PlayTimerPose;
    notifyIfChanged(this, before, m_pose, &P::pointerOpacity, &T::pointerOpacityChanged);
    notifyIfChanged(this, before, m_pose, &P::pointer, &T::pointerChanged);
    notifyIfChanged(this, before, m_pose, &P::buttonScale, &T::buttonScaleChanged);
    notifyIfChanged(this, before, m_pose, &P::halo, &T::haloChanged);
    notifyIfChanged(this, before, m_pose, &P::windowOpacity, &T::windowOpacityChanged);
    notifyIfChanged(this, before, m_pose, &P::windowOffset, &T::windowOffsetChanged);
    notifyIfChanged(this, before, m_pose, &P::windowScale, &T::windowScaleChanged);
    // The text changes once a second at most, so most frames emit nothing for it.
    notifyIfChanged(this, before, m_pose, &P::countdown, &T::countdownChanged);
}

} // namespace orvalo::ui
