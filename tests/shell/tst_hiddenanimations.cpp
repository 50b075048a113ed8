#include "shell/windows/hiddenanimations.h"

#include <QAnimationDriver>
#include <QBasicTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// Stands in for the application's animation timer: it runs exactly while
// some animation of the thread is running, and counts its ticks.
class TickingDriver : public QAnimationDriver
{
public:
    int ticks = 0;

protected:
    // Qt calls this when the thread's first animation starts, and stop() when none is left. The
    // base call sets the state that isRunning() reports, and the 16 ms timer gives roughly 60
    // ticks a second.
    void start() override
    {
        QAnimationDriver::start();
        m_timer.start(16, Qt::PreciseTimer, this);
    }
    void stop() override
    {
        m_timer.stop();
        QAnimationDriver::stop();
    }
    // advance() is what moves the animations forward; counting alone would leave them standing
    // still.
    void timerEvent(QTimerEvent *) override
    {
        ++ticks;
        advance();
    }

private:
    QBasicTimer m_timer;
};

// Endless animations of the kinds the screens use: one on a property, a
// group, and one inside a component a Loader made.
constexpr const char *kScene = R"(
import QtQuick
Item {
    width: 200; height: 200
    Rectangle {
        id: box
        width: 20; height: 20
        NumberAnimation on opacity { objectName: "breathing"; from: 0.2; to: 1; duration: 400; loops: Animation.Infinite }
        SequentialAnimation {
            running: true; loops: Animation.Infinite
            NumberAnimation { target: box; property: "x"; to: 100; duration: 300 }
            NumberAnimation { target: box; property: "x"; to: 0; duration: 300 }
        }
    }
    Loader {
        sourceComponent: Rectangle {
            width: 10; height: 10
            RotationAnimation on rotation { from: 0; to: 360; duration: 900; loops: Animation.Infinite }
        }
    }
}
)";

} // namespace

using WindowStep = std::function<void(QQuickWindow &)>;
// Lets the data table keep such a function in a QVariant. It has to stand outside any namespace.
Q_DECLARE_METATYPE(WindowStep)

class TestHiddenAnimations : public QObject
{
    Q_OBJECT

    TickingDriver m_driver;

private slots:
    // Installed before any scene exists, so each animation in these tests runs on this driver.
    void initTestCase() { m_driver.install(); }

    void hiddenWindowRunsNoAnimationTimers_data()
    {
        QTest::addColumn<WindowStep>("leave");
        QTest::addColumn<WindowStep>("back");
        // The explicit WindowStep matters: a bare lambda has a type of its own, which would not
        // match the type of the column.
        QTest::newRow("hidden") << WindowStep([](QQuickWindow &w) { w.hide(); })
                                << WindowStep([](QQuickWindow &w) { w.show(); });
        QTest::newRow("minimized") << WindowStep([](QQuickWindow &w) { w.showMinimized(); })
                                   << WindowStep([](QQuickWindow &w) { w.showNormal(); });
    }

    void hiddenWindowRunsNoAnimationTimers()
    {
        QFETCH(WindowStep, leave);
        QFETCH(WindowStep, back);
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/scene.qml")));
        QQuickWindow window;
        // The unique_ptr owns the scene, since setParentItem() sets only the visual parent. Being
        // declared after the engine and the window, the scene is destroyed before them.
        std::unique_ptr<QQuickItem> scene(qobject_cast<QQuickItem *>(component.create()));
        QVERIFY2(scene, qPrintable(component.errorString()));
        scene->setParentItem(window.contentItem());
        // The call is given the window and not the scene, so it also has to cover items added
        // later, such as the second scene below.
        orvalo::shell::pauseAnimationsWhileHidden(&window);

        window.show();
        QTRY_VERIFY(m_driver.isRunning());
        const int shown = m_driver.ticks;
        // More than three further ticks show that the timer keeps going and did not just start
        // once.
        QTRY_VERIFY(m_driver.ticks > shown + 3);

        leave(window);
        // The driver stops only when no animation of the thread runs, so this one check covers the
        // property animation, the group and the one inside the Loader.
        QTRY_VERIFY(!m_driver.isRunning());

        // An interface built while the window is hidden starts paused.
        std::unique_ptr<QQuickItem> late(qobject_cast<QQuickItem *>(component.create()));
        late->setParentItem(window.contentItem());
        QObject *breathing = late->findChild<QObject *>(QStringLiteral("breathing"));
        QVERIFY(breathing);
        // No events are processed between attaching the scene and this check, so the pause has to
        // take effect as soon as the item joins the window.
        QVERIFY(breathing->property("paused").toBool());
        QTRY_VERIFY(!m_driver.isRunning());

        back(window);
        QTRY_VERIFY(m_driver.isRunning());
        // The scene that was added while hidden has never run, yet it must be released together
        // with the first one.
        QVERIFY(!breathing->property("paused").toBool());
        const int again = m_driver.ticks;
        QTRY_VERIFY(m_driver.ticks > again + 3);
    }

    // A hidden window destroyed with its items (the task window when the app
    // ends, or restarts after an update): the items leave while the content
    // item is already gone, and nothing may look for it.
    void aHiddenWindowIsDestroyedWithItsItems()
    {
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData(kScene, QUrl(QStringLiteral("qrc:/scene.qml")));
        auto window = std::make_unique<QQuickWindow>();
        orvalo::shell::pauseAnimationsWhileHidden(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (int i = 0; i < 2; ++i) {
            auto *scene = qobject_cast<QQuickItem *>(component.create());
            QVERIFY(scene);
            scene->setParentItem(window->contentItem());
            scene->setParent(window->contentItem());
        }
        window->hide();
        QTRY_VERIFY(!m_driver.isRunning());
        window.reset();
    }
};

QTEST_MAIN(TestHiddenAnimations)
#include "tst_hiddenanimations.moc"
