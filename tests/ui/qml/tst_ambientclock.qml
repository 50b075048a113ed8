import QtQuick
import QtTest
import Orvalo

// An ambient animation's beat runs only while somebody can see it, and
// rests in a window nobody has touched for a while.
Item {
    Window {
        id: second
        width: 100; height: 100
        AmbientClock {
            id: clock
            period: 10000
            property int ticks: 0
            onTick: ticks += 1
        }
    }

    TestCase {
        name: "AmbientClock"
        when: windowShown

        function test_stopsWhileItsWindowIsHiddenOrMinimized() {
            second.show()
            tryVerify(() => clock.ticks >= 2)
            second.showMinimized()
            tryCompare(clock, "showing", false)
            let ticks = clock.ticks
            wait(3 * Theme.ambientFrameMs)
            compare(clock.ticks, ticks)
            second.showNormal()
            tryVerify(() => clock.ticks > ticks)
            second.hide()
            tryCompare(clock, "showing", false)
            ticks = clock.ticks
            wait(3 * Theme.ambientFrameMs)
            compare(clock.ticks, ticks)
        }

        function test_restsInAWindowLeftAlone() {
            second.show()
            clock.restAfterMs = 400
            tryCompare(clock, "showing", false, 3000)
            const ticks = clock.ticks
            wait(3 * Theme.ambientFrameMs)
            compare(clock.ticks, ticks)
            // The pointer in the window wakes it.
            mouseMove(clock, 5, 5)
            tryCompare(clock, "showing", true)
            tryVerify(() => clock.ticks > ticks)
            clock.restAfterMs = 20000
            second.hide()
        }

        function test_stopsWhileItsPlaceIsHidden() {
            second.show()
            clock.visible = false
            const ticks = clock.ticks
            wait(3 * Theme.ambientFrameMs)
            compare(clock.ticks, ticks)
            clock.visible = true
            tryVerify(() => clock.ticks > ticks)
            second.hide()
        }
    }
}
