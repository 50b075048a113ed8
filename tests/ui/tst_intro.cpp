/*
 * Tests the introduction of the calendar page, from easing maths up to the rule that shows it once
 * per user. Curves, key-frame tracks, scene poses and the frame clock are checked as functions of
 * their input, with tables of rows; timelines, the scene surface, slides and the gate are driven
 * through call sequences and watched by signal spies or getters. The gate tests share one window
 * context and its settings, built once in initTestCase, so a marker stored by one test is still
 * there for the next. Each of them therefore works with user ids of its own.
 */
#include "platform/localsettings.h"
#include "ui/intro/introcarousel.h"
#include "ui/intro/introscenes.h"
#include "ui/intro/keyframes.h"
#include "ui/intro/scenesurface.h"
#include "ui/root/windowcontext.h"
#include "ui/state/windowservices.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace orvalo::ui;

// Registers the type with Qt's meta-type system, so that showsByItself can use it as a column type
// and fetch it from a row.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A gate as the calendar page sets it up.
std::unique_ptr<IntroCarouselGate> gateFor(WindowServices *services, const QString &userId,
                                           bool onboarded)
{
    // The same steps in the same order for each gate test: user, then onboarding state, then
    // completion. componentComplete comes last because no QML engine creates this gate, so nothing
    // else would call it after the initial properties are set.
    auto gate = std::make_unique<IntroCarouselGate>(*services);
    gate->setUserId(userId);
    gate->setOnboarded(onboarded);
    gate->componentComplete();
    return gate;
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot named with the suffix _data first to
// fill the rows, running the test once per row. initTestCase runs before all of them. Column names
// in a _data slot must match the QFETCH variable names, and the values of a row must follow the
// column order and types exactly.
class TestIntro : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    // Declared after m_data so that it is destroyed first: the context goes away before the
    // temporary directory is removed from disk.
    std::unique_ptr<WindowContext> m_context;

    WindowServices *services() { return m_context->windowServices(); }
    // Reads the stored marker straight from the settings, bypassing the gate, so a test can tell
    // what was written from what a gate reports. An empty optional means that nothing is stored
    // for this user.
    std::optional<QString> marker(const QString &userId)
    {
        return services()->settings().item(IntroCarouselGate::seenKey(userId));
    }

private slots:
    void initTestCase()
    {
        // Must precede the construction of the context, so that the data location already points
        // into the temporary directory when the context's services come up. In the other order
        // they could pick up the data directory of whoever runs the tests.
        qputenv("XDG_DATA_HOME", m_data.path().toUtf8());
        m_context = std::make_unique<WindowContext>(
            WindowContext::Window{QStringLiteral("/calendar"), {}, {}, {}});
    }

    void easing_data()
    {
        QTest::addColumn<double>("progress");
        QTest::addColumn<double>("expected");
        // Reference values of cubic-bezier(0.16, 1, 0.3, 1).
        QTest::newRow("start") << 0.0 << 0.0;
        QTest::newRow("a tenth") << 0.1 << 0.494391;
        QTest::newRow("a quarter") << 0.25 << 0.825622;
        QTest::newRow("half") << 0.5 << 0.971779;
        QTest::newRow("three quarters") << 0.75 << 0.997677;
        QTest::newRow("end") << 1.0 << 1.0;
        // Progress outside 0 to 1 is held at the nearest end instead of following the curve
        // further, so a frame before or after a segment can't overshoot its key values.
        QTest::newRow("before the start") << -0.5 << 0.0;
        QTest::newRow("after the end") << 1.5 << 1.0;
    }
    void easing()
    {
        QFETCH(double, progress);
        QFETCH(double, expected);
        // The reference values are rounded to six decimals, so they are compared within 1e-5.
        // QCOMPARE on doubles would ask for agreement to about twelve digits.
        QVERIFY2(std::abs(easeOut(progress) - expected) < 1e-5,
                 qPrintable(QString::number(easeOut(progress), 'f', 6)));
    }

    void easingOfOtherCurves()
    {
        // CSS "ease-in-out" and "ease" at their middles, and the identity.
        QVERIFY(std::abs(cubicBezier(0.42, 0, 0.58, 1, 0.5) - 0.5) < 1e-6);
        // The first four arguments are the two control points as x1, y1, x2, y2, and the fifth is
        // the progress in time. The ease-in-out curve is symmetric, so its middle is exactly 0.5,
        // while this one is already at about 0.8.
        QVERIFY(std::abs(cubicBezier(0.25, 0.1, 0.25, 1, 0.5) - 0.802403) < 1e-5);
        QVERIFY(std::abs(cubicBezier(0, 0, 1, 1, 0.3) - 0.3) < 1e-6);
    }

    void tracks_data()
    {
        QTest::addColumn<bool>("eased");
        QTest::addColumn<double>("frame");
        QTest::addColumn<double>("expected");
        // 0, 8, 142, 150 → 0, 1, 1, 0 (linear), and the zoom 26, 46, 58,
        // 82 → 1, 1.55, 1.55, 1 (eased).
        QTest::newRow("linear: before the first key") << false << -3.0 << 0.0;
        QTest::newRow("linear: on the first key") << false << 0.0 << 0.0;
        // Frame 2 lies 2/8 of the way from key 0 to key 8, which gives 0.25. On the falling side
        // frame 146 is 4/8 of the way from 142 to 150, which gives 0.5.
        QTest::newRow("linear: inside a segment") << false << 2.0 << 0.25;
        QTest::newRow("linear: on a middle key") << false << 8.0 << 1.0;
        QTest::newRow("linear: a flat segment") << false << 100.0 << 1.0;
        QTest::newRow("linear: falling") << false << 146.0 << 0.5;
        QTest::newRow("linear: after the last key") << false << 170.0 << 0.0;
        QTest::newRow("eased: before the first key") << true << 10.0 << 1.0;
        // Easing applies within each segment, not across the whole track. Frame 36 is (36 - 26) /
        // 20 = 0.5 of the way up, and easeOut(0.5) = 0.971779, so the value is about 1.5345 rather
        // than the linear 1.275.
        QTest::newRow("eased: half way up") << true << 36.0 << 1.0 + 0.55 * 0.971779;
        QTest::newRow("eased: on a key") << true << 46.0 << 1.55;
        // On the way down the curve again starts fast: frame 70 is (70 - 58) / 24 = 0.5 of the
        // segment, and the zoom has already fallen to about 1.0155.
        QTest::newRow("eased: half way down") << true << 70.0 << 1.55 - 0.55 * 0.971779;
        QTest::newRow("eased: after the last key") << true << 140.0 << 1.0;
    }
    void tracks()
    {
        QFETCH(bool, eased);
        QFETCH(double, frame);
        QFETCH(double, expected);
        // The keys are pairs of frame and value in ascending frame order. Without an Easing
        // argument the track is linear, which the "linear" rows rely on.
        const Track fade({{0, 0}, {8, 1}, {142, 1}, {150, 0}});
        const Track zoom({{26, 1}, {46, 1.55}, {58, 1.55}, {82, 1}}, Easing::Eased);
        const double value = (eased ? zoom : fade).at(frame);
        QVERIFY2(std::abs(value - expected) < 1e-5, qPrintable(QString::number(value)));
    }

    void viewSwitchScene_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<double>("zoom");
        QTest::addColumn<bool>("calendarView");
        QTest::addColumn<bool>("threeDays");
        QTest::addColumn<double>("switchRing");
        QTest::addColumn<double>("dayCountRing");
        QTest::addColumn<double>("pointerOpacity");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<double>("pointerScale");
        // Most rows sit on a key or next to a switch of state, where an error of one frame shows.
        // The expected values are compared with QCOMPARE, whose tolerance for doubles is relative,
        // so an expected 0 has to be met exactly.
        QTest::newRow("first frame")
            << 0 << 0.0 << 1.0 << false << false << 0.0 << 0.0 << 0.0 << QPointF(320, 230) << 1.0;
        QTest::newRow("pointer fading in")
            << 8 << 1.0 << 1.0 << false << false << 0.0 << 0.0 << 0.5 << QPointF(320, 230) << 1.0;
        QTest::newRow("pointer on the switch, zoomed in")
            << 46 << 1.0 << 1.55 << false << false << 0.6 << 0.0 << 1.0 << QPointF(579, 21) << 0.65;
        // The view flips between frames 51 and 52, so both sides are pinned. The ring is fading
        // meanwhile, by 1/16 per frame: 0.9375 here and 0.875 on the next row.
        QTest::newRow("list view until 51") << 51 << 1.0 << 1.55 << false << false << 0.9375 << 0.0
                                            << 1.0 << QPointF(579, 21) << 0.65;
        QTest::newRow("calendar view from 52") << 52 << 1.0 << 1.55 << true << false << 0.875 << 0.0
                                               << 1.0 << QPointF(579, 21) << 0.65;
        QTest::newRow("zoomed out, pointer leaving")
            << 82 << 1.0 << 1.0 << true << false << 0.0 << 0.0 << 1.0 << QPointF(579, 21) << 1.0;
        QTest::newRow("pointer on the day count")
            << 96 << 1.0 << 1.0 << true << false << 0.0 << 0.5 << 1.0 << QPointF(475, 21) << 1.0;
        // The day count flips between 97 and 98 while its ring is still growing by 1/8 per frame:
        // 0.5 at 96, 0.625 at 97, 0.75 at 98 and 1 at 100.
        QTest::newRow("one day until 97")
            << 97 << 1.0 << 1.0 << true << false << 0.0 << 0.625 << 1.0 << QPointF(475, 21) << 1.0;
        QTest::newRow("three days from 98")
            << 98 << 1.0 << 1.0 << true << true << 0.0 << 0.75 << 1.0 << QPointF(475, 21) << 1.0;
        QTest::newRow("day-count ring fully shown")
            << 100 << 1.0 << 1.0 << true << true << 0.0 << 1.0 << 1.0 << QPointF(475, 21) << 1.0;
        QTest::newRow("pointer gone")
            << 132 << 1.0 << 1.0 << true << true << 0.0 << 0.0 << 0.0 << QPointF(475, 21) << 1.0;
        QTest::newRow("fading out")
            << 146 << 0.5 << 1.0 << true << true << 0.0 << 0.0 << 0.0 << QPointF(475, 21) << 1.0;
    }
    void viewSwitchScene()
    {
        QFETCH(int, frame);
        const ViewSwitchPose pose = ViewSwitchPose::at(frame);
        QFETCH(double, opacity);
        QFETCH(double, zoom);
        QFETCH(bool, calendarView);
        QFETCH(bool, threeDays);
        QFETCH(double, switchRing);
        QFETCH(double, dayCountRing);
        QFETCH(double, pointerOpacity);
        QFETCH(QPointF, pointer);
        QFETCH(double, pointerScale);
        QCOMPARE(pose.opacity, opacity);
        QCOMPARE(pose.zoom, zoom);
        QCOMPARE(pose.calendarView, calendarView);
        QCOMPARE(pose.threeDays, threeDays);
        QCOMPARE(pose.switchRing, switchRing);
        QCOMPARE(pose.dayCountRing, dayCountRing);
        QCOMPARE(pose.pointerOpacity, pointerOpacity);
        QCOMPARE(pose.pointer, pointer);
        QCOMPARE(pose.pointerScale, pointerScale);
    }

    void viewSwitchPointerKeepsItsSizeOnScreen()
    {
        for (int frame = 0; frame < ScenePlayer::kFrameCount; ++frame) {
            const ViewSwitchPose pose = ViewSwitchPose::at(frame);
            // The pointer is scaled down as the scene is zoomed in, so the product of both factors
            // must stay near 1. Fully zoomed it is 1.55 * 0.65 = 1.0075. If both factors are the
            // same fraction t of the way, it is (1 + 0.55t)(1 - 0.35t), which peaks near 1.052
            // around half way; the limit of 0.06 leaves room for that. A change to either factor
            // alone soon breaks this.
            QVERIFY2(std::abs(pose.zoom * pose.pointerScale - 1) < 0.06,
                     qPrintable(QString::number(frame)));
        }
    }

    void playTimerScene_data()
    {
        QTest::addColumn<int>("frame");
        QTest::addColumn<double>("pointerOpacity");
        QTest::addColumn<QPointF>("pointer");
        QTest::addColumn<double>("buttonScale");
        QTest::addColumn<double>("halo");
        QTest::addColumn<double>("windowOpacity");
        QTest::addColumn<double>("windowOffset");
        QTest::addColumn<double>("windowScale");
        QTest::addColumn<QString>("countdown");
        QTest::newRow("first frame")
            << 0 << 0.0 << QPointF(300, 300) << 1.0 << 0.0 << 0.0 << 24.0 << 0.9 << "25:00";
        // The pointer's path runs from frame 4 to frame 30, so frame 6 is 2/26 of the way in time.
        // The offset (274, -216) is the whole path, from (300, 300) to the play button at (574,
        // 84).
        QTest::newRow("pointer shown")
            << 6 << 1.0 << QPointF(300, 300) + (QPointF(274, -216) * easeOut(2.0 / 26)) << 1.0
            << 0.0 << 0.0 << 24.0 << 0.9 << "25:00";
        QTest::newRow("pointer on the play button")
            << 30 << 1.0 << QPointF(574, 84) << 1.0 << 0.25 << 0.0 << 24.0 << 0.9 << "25:00";
        QTest::newRow("button pressed")
            << 34 << 1.0 << QPointF(574, 84) << 0.86 << 0.75 << 0.0 << 24.0 << 0.9 << "25:00";
        // The button springs back over the six frames from 34 to 40, so this frame is 1/3 of the
        // way and frame 38 is 2/3. The halo rises by 1/8 per frame up to here and then falls by
        // 1/16, hence 0.875 at 38 and 0.75 at 40.
        QTest::newRow("halo at its brightest")
            << 36 << 1.0 << QPointF(574, 84) << 0.86 + 0.14 * easeOut(1.0 / 3) << 1.0 << 0.0 << 24.0
            << 0.9 << "25:00";
        QTest::newRow("window starts to rise")
            << 38 << 1.0 << QPointF(574, 84) << 0.86 + 0.14 * easeOut(2.0 / 3) << 0.875 << 0.0
            << 24.0 << 0.9 << "25:00";
        // Opacity, offset and scale of the window share one eased progress from frame 38 to 65,
        // here 2/27 of the way. They have to arrive together: at 65 the opacity is 1, the offset 0
        // and the scale 1.
        QTest::newRow("button back")
            << 40 << 1.0 << QPointF(574, 84) << 1.0 << 0.75 << easeOut(2.0 / 27)
            << 24 * (1 - easeOut(2.0 / 27)) << 0.9 + 0.1 * easeOut(2.0 / 27) << "25:00";
        QTest::newRow("window in place")
            << 65 << 0.0 << QPointF(574, 84) << 1.0 << 0.0 << 1.0 << 0.0 << 1.0 << "25:00";
        QTest::newRow("last frame of 25:00")
            << 67 << 0.0 << QPointF(574, 84) << 1.0 << 0.0 << 1.0 << 0.0 << 1.0 << "25:00";
        // The countdown starts with the window at frame 38 and loses a second each 30 frames, so
        // 38 + 30 = 68 is the first frame of 24:59. The last frame is 111 frames after the start,
        // three whole seconds, which gives 24:57.
        QTest::newRow("one second later")
            << 68 << 0.0 << QPointF(574, 84) << 1.0 << 0.0 << 1.0 << 0.0 << 1.0 << "24:59";
        QTest::newRow("last frame")
            << 149 << 0.0 << QPointF(574, 84) << 1.0 << 0.0 << 1.0 << 0.0 << 1.0 << "24:57";
    }
    void playTimerScene()
    {
        QFETCH(int, frame);
        const PlayTimerPose pose = PlayTimerPose::at(frame);
        QFETCH(double, pointerOpacity);
        QFETCH(QPointF, pointer);
        QFETCH(double, buttonScale);
        QFETCH(double, halo);
        QFETCH(double, windowOpacity);
        QFETCH(double, windowOffset);
        QFETCH(double, windowScale);
        QFETCH(QString, countdown);
        QCOMPARE(pose.pointerOpacity, pointerOpacity);
        QCOMPARE(pose.pointer, pointer);
        QCOMPARE(pose.buttonScale, buttonScale);
        QCOMPARE(pose.halo, halo);
        QCOMPARE(pose.windowOpacity, windowOpacity);
        QCOMPARE(pose.windowOffset, windowOffset);
        QCOMPARE(pose.windowScale, windowScale);
        QCOMPARE(pose.countdown, countdown);
    }

    void countdownNeverGoesBelowZero()
    {
        // 25 minutes are 1500 seconds, so 1499 elapsed seconds leave one and 1500 leave none.
        // Larger frames stay at zero instead of turning negative. These frames lie far beyond the
        // loop, so the function is called directly and not through a pose.
        QCOMPARE(playTimerCountdown(38 + 30 * 1499), QStringLiteral("00:01"));
        QCOMPARE(playTimerCountdown(38 + 30 * 1500), QStringLiteral("00:00"));
        QCOMPARE(playTimerCountdown(38 + 30 * 2000), QStringLiteral("00:00"));
    }

    void frameClock_data()
    {
        QTest::addColumn<int>("from");
        // Row values must have the column's exact type, so the plain numbers below are wrapped in
        // qint64.
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<int>("frame");
        QTest::newRow("at once") << 0 << qint64(0) << 0;
        // At 30 frames per second a frame lasts 33.3 ms and partial frames are dropped: 33 ms is
        // 0.99 of a frame and still gives 0, while 34 ms gives 1.
        QTest::newRow("within the first frame") << 0 << qint64(33) << 0;
        QTest::newRow("second frame") << 0 << qint64(34) << 1;
        QTest::newRow("one second") << 0 << qint64(1000) << 30;
        QTest::newRow("last frame") << 0 << qint64(4999) << 149;
        QTest::newRow("loops after five seconds") << 0 << qint64(5000) << 0;
        // The elapsed time counts from the frame where playing resumed: 500 ms are 15 frames, 140
        // + 15 = 155, and the loop of 150 frames leaves 5.
        QTest::newRow("resumed late in the loop") << 140 << qint64(500) << 5;
        // An hour is 108000 frames, exactly 720 loops, so just the extra 100 ms count: 3 frames on
        // top of 10.
        QTest::newRow("many loops") << 10 << qint64(3600 * 1000 + 100) << 13;
    }
    void frameClock()
    {
        QFETCH(int, from);
        QFETCH(qint64, elapsedMs);
        QFETCH(int, frame);
        QCOMPARE(ScenePlayer::frameAfter(from, elapsedMs), frame);
    }

    // A frame tells QML only what moved, so a still frame draws nothing.
    void timelinesNotifyOnlyWhatChanged()
    {
        PlayTimerTimeline timeline;
        // The spies are attached after this jump, so the changes it causes are not counted. From
        // frame 65 the pointer and the window are at rest and only the countdown still moves.
        timeline.seek(70);
        QSignalSpy countdown(&timeline, &PlayTimerTimeline::countdownChanged);
        QSignalSpy pointer(&timeline, &PlayTimerTimeline::pointerChanged);
        QSignalSpy window(&timeline, &PlayTimerTimeline::windowOpacityChanged);
        QSignalSpy frame(&timeline, &ScenePlayer::frameChanged);
        timeline.seek(71);
        QCOMPARE(frame.count(), 1);
        QCOMPARE(countdown.count() + pointer.count() + window.count(), 0);
        // 98 = 38 + 2 * 30 is the frame where the second second has passed. The countdown changes
        // from 24:59 to 24:58 with a single signal, although 27 frames were skipped.
        timeline.seek(98);
        QCOMPARE(countdown.count(), 1);
        QCOMPARE(timeline.countdown(), QStringLiteral("24:58"));
        QCOMPARE(pointer.count() + window.count(), 0);

        ViewSwitchTimeline view;
        QSignalSpy mode(&view, &ViewSwitchTimeline::calendarViewChanged);
        QSignalSpy days(&view, &ViewSwitchTimeline::threeDaysChanged);
        view.seek(51);
        QCOMPARE(mode.count(), 0);
        view.seek(52);
        QCOMPARE(mode.count(), 1);
        QVERIFY(view.calendarView());
        QCOMPARE(days.count(), 0);
        view.seek(152); // frames wrap around the loop
        QCOMPARE(view.frame(), 2);
        // Frame 2 is back in the list view, so wrapping around counts as a second change of the
        // mode.
        QCOMPARE(mode.count(), 2);
        QVERIFY(!view.calendarView());
    }

    void playerRunsOnlyWhenAskedAndLoops()
    {
        ViewSwitchTimeline timeline;
        QCOMPARE(timeline.frame(), 0);
        QVERIFY(!timeline.running());
        QSignalSpy frames(&timeline, &ScenePlayer::frameChanged);
        timeline.setRunning(true);
        // The wait returns as soon as one frame change arrives, so the second is an upper limit
        // for slow machines and not the usual duration.
        QVERIFY(frames.wait(1000));
        QVERIFY(timeline.frame() > 0);
        timeline.setRunning(false);
        const int held = timeline.frame();
        // Here the wait must time out: 200 ms is about six frames, enough for a player that is
        // still running to give itself away.
        QVERIFY(!frames.wait(200));
        QCOMPARE(timeline.frame(), held);
    }

    // The scene's own window follows its place, shows only while the place
    // does, and hands the content back when it goes. (Offscreen it stands
    // as a window of its own.)
    void sceneSurface()
    {
        QQuickWindow host;
        host.resize(400, 300);
        // Declared after the host so that it is destroyed before it. Otherwise the host's content
        // item, its parent, would try to delete an object on the stack.
        QQuickItem card(host.contentItem());
        card.setPosition(QPointF(30, 40));
        // Held by pointer so that the test can destroy it while the content still lives.
        // setParentItem below sets just the visual parent, so ownership stays here.
        auto surface = std::make_unique<SceneSurface>();
        surface->setEmbedded(false);
        QVERIFY(!surface->surfaceWindow());
        QQuickItem content;
        surface->setContent(&content);
        // Without a window of its own the surface holds the content as a direct child item.
        QCOMPARE(content.parentItem(), surface.get());
        surface->setEmbedded(true);
        surface->setTopRadius(10);
        surface->setParentItem(&card);
        surface->setPosition(QPointF(5, 6));
        surface->setSize(QSizeF(200, 100));
        QQuickWindow *own = surface->surfaceWindow();
        QCOMPARE(content.window(), own);
        QCOMPARE(own->parent(), &host);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QTRY_VERIFY(own->isVisible());
        // The geometry adds up the positions of the parents: 30 + 5 and 40 + 6. After the card
        // moves to (50, 60) it must be 55 and 66, although the surface's own position has not
        // changed.
        QCOMPARE(own->geometry(), QRect(35, 46, 200, 100));
        // The top corners are cut, the rest is whole.
        QVERIFY(!own->mask().contains(QPoint(0, 0)));
        // With a radius of 10 the left arc ends at x = 10, so this point near the top edge is
        // kept. (0, 99) is the bottom left pixel of a window 100 high and shows that the bottom
        // corners stay square.
        QVERIFY(own->mask().contains(QPoint(10, 1)));
        QVERIFY(own->mask().contains(QPoint(0, 99)));

        card.setPosition(QPointF(50, 60));
        QTRY_COMPARE(own->geometry(), QRect(55, 66, 200, 100));
        card.setVisible(false);
        // Checked at once, without the retry used for the geometry: hiding or showing the card
        // must reach the window within the same call.
        QVERIFY(!own->isVisible());
        card.setVisible(true);
        QVERIFY(own->isVisible());

        surface->setEmbedded(false);
        QVERIFY(!surface->surfaceWindow());
        // The content is back in the item tree under the card and so belongs to the host's window.
        // From here on the pointer to the surface's window must not be used.
        QCOMPARE(content.window(), &host);
        surface.reset();
        // The content lives on the stack, so the surface has to let go of it when destroyed and
        // must not delete it.
        QCOMPARE(content.parentItem(), nullptr);
    }

    void slides()
    {
        IntroSlides slides;
        QSignalSpy changed(&slides, &IntroSlides::indexChanged);
        QCOMPARE(slides.count(), 2);
        QCOMPARE(slides.key(), QStringLiteral("view-switch"));
        QCOMPARE(slides.scene(), IntroSlides::Scene::ViewSwitch);
        QCOMPARE(slides.title(), QStringLiteral("Alterne entre visão de Lista e calendário"));
        QVERIFY(!slides.last());
        // Moving before the first slide or past the last one leaves the index alone and sends no
        // signal. Of the three moves in this test one takes effect, hence the single change
        // counted at the end.
        slides.move(-1);
        QCOMPARE(slides.index(), 0);
        slides.move(1);
        QCOMPARE(slides.key(), QStringLiteral("play-timer"));
        QCOMPARE(slides.scene(), IntroSlides::Scene::PlayTimer);
        QCOMPARE(slides.title(), QStringLiteral("Aperte o play na tarefa para abrir o timer"));
        QCOMPARE(slides.body(),
                 QStringLiteral("A janela fica por cima de tudo enquanto você "
                                "executa, para o foco não depender de lembrar dela."));
        QVERIFY(slides.last());
        slides.move(1);
        QCOMPARE(slides.index(), 1);
        QCOMPARE(changed.count(), 1);
    }

    void showsByItself_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("onboarded");
        QTest::addColumn<std::optional<QString>>("marker");
        QTest::addColumn<bool>("shows");
        QTest::newRow("onboarded, never seen") << "u1" << true << std::optional<QString>() << true;
        QTest::newRow("onboarded, seen") << "u1" << true << std::optional<QString>("true") << false;
        // The stored text is compared with "true"; the mere presence of a marker does not count as
        // seen.
        QTest::newRow("a marker that is not \"true\"")
            << "u1" << true << std::optional<QString>("false") << true;
        QTest::newRow("onboarding not completed")
            << "u1" << false << std::optional<QString>() << false;
        QTest::newRow("no profile") << "" << true << std::optional<QString>() << false;
    }
    void showsByItself()
    {
        QFETCH(QString, userId);
        QFETCH(bool, onboarded);
        QFETCH(std::optional<QString>, marker);
        QFETCH(bool, shows);
        QCOMPARE(IntroCarouselGate::showsByItself(userId, onboarded, marker), shows);
    }

    void gateShowsOncePerUser()
    {
        auto first = gateFor(services(), QStringLiteral("user-a"), true);
        QVERIFY(first->shown());
        first->finish();
        QVERIFY(!first->shown());
        // finish is what writes the marker. Showing alone does not, as the check on user-b below
        // confirms, so an introduction that was shown but not finished comes up again.
        QCOMPARE(marker(QStringLiteral("user-a")), std::optional<QString>("true"));

        // The page shown again (or after a restart): not by itself any more.
        auto again = gateFor(services(), QStringLiteral("user-a"), true);
        QVERIFY(!again->shown());
        // Another account on the same machine sees it too.
        auto other = gateFor(services(), QStringLiteral("user-b"), true);
        QVERIFY(other->shown());
        QVERIFY(!marker(QStringLiteral("user-b")));
    }

    void gateFollowsTheProfile()
    {
        auto gate = gateFor(services(), QString(), false);
        QVERIFY(!gate->shown());
        gate->setUserId(QStringLiteral("user-c"));
        // A user without completed onboarding is not enough. Both conditions may arrive one after
        // the other, and the gate decides again on each change.
        QVERIFY(!gate->shown());
        QSignalSpy shown(gate.get(), &IntroCarouselGate::shownChanged);
        gate->setOnboarded(true);
        QVERIFY(gate->shown());
        QCOMPARE(shown.count(), 1);
        gate->finish();
        // A later profile change does not bring it back.
        gate->setOnboarded(false);
        // Turning the flag off and on repeats the change that showed the introduction before, but
        // finish has stored the marker for user-c in the meantime. user-d has none, so switching
        // the account shows it at once.
        gate->setOnboarded(true);
        QVERIFY(!gate->shown());
        gate->setUserId(QStringLiteral("user-d"));
        QVERIFY(gate->shown());
    }

    void replayIgnoresTheMarker()
    {
        // Writes the marker before the gate exists, as if the user had finished the introduction
        // in an earlier session.
        services()->settings().setItem(IntroCarouselGate::seenKey(QStringLiteral("user-e")),
                                       QStringLiteral("true"));
        auto gate = gateFor(services(), QStringLiteral("user-e"), true);
        QVERIFY(!gate->shown());
        gate->replay();
        QVERIFY(gate->shown());
        gate->finish();
        QVERIFY(!gate->shown());
        QCOMPARE(marker(QStringLiteral("user-e")), std::optional<QString>("true"));

        // Without a profile nothing is marked.
        auto nobody = gateFor(services(), QString(), false);
        nobody->replay();
        QVERIFY(nobody->shown());
        nobody->finish();
        // With no user there is nobody to remember, so finish hides the introduction without
        // storing anything. A marker under the empty id would be shared by all sessions without a
        // profile.
        QVERIFY(!marker(QString()));
    }
};

// Generates main with an application object, which the windows and timers in these tests need. The
// moc file has to be included below because the class with Q_OBJECT is declared in a source file
// and not in a header.
QTEST_MAIN(TestIntro)
#include "tst_intro.moc"
