pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A thin progress bar: filled to `value` (0 to 1), or full and pulsing
// while the share cannot be told (`value` below 0).
Rectangle {
    id: track
    property real value: 0
    readonly property bool indeterminate: value < 0
    implicitHeight: 4
    radius: height / 2
    color: Theme.track
    Accessible.role: Accessible.ProgressBar
    Accessible.name: indeterminate ? "Em andamento" : Math.floor(value * 100) + "%"

    Rectangle {
        id: fill
        height: parent.height
        radius: parent.radius
        color: Theme.timerRing
        width: track.indeterminate ? track.width : track.width * Math.max(0, Math.min(1, track.value))
        Behavior on width { NumberAnimation { duration: 200 } }

        AmbientClock {
            active: track.indeterminate
            period: 1400
            onActiveChanged: if (!active) fill.opacity = 1
            onTick: elapsed => {
                const phase = elapsed / period
                fill.opacity = 1 - 0.5 * (phase < 0.5 ? phase * 2 : 2 - phase * 2)
            }
        }
    }
}
