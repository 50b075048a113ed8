pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The beat of an endless ambient animation (breathing, rings): it steps at
// the ambient pace instead of every display frame, and only while its
// place is visible in a window that shows and the user has been in it
// lately (see InputIdle). Place it inside what it animates.
Item {
    id: clock
    // Whether the animation wants to run at all.
    property bool active: true
    // Milliseconds since the clock first ran, wrapped at `period`.
    property int period: 1000
    property int elapsed: 0
    // How long the window goes untouched before the animation rests.
    property alias restAfterMs: rest.idleAfterMs
    signal tick(int elapsed)

    readonly property bool showing: visible && Window.visibility !== Window.Hidden
                                    && Window.visibility !== Window.Minimized
                                    && !rest.idle
    InputIdle { id: rest; window: clock.Window.window }
    Timer {
        interval: Theme.ambientFrameMs
        repeat: true
        running: clock.active && clock.showing
        onTriggered: {
            clock.elapsed = (clock.elapsed + interval) % clock.period
            clock.tick(clock.elapsed)
        }
    }
}
