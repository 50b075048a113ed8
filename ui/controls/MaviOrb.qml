pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// Mavi's orb: a blob in her gradient whose outline slowly changes shape.
// It moves at the ambient pace, only while its window shows it and the
// user has been in that window lately (see InputIdle).
Item {
    id: orb
    property real size: 112
    property real phase: 0
    width: size
    height: size

    readonly property bool animating: visible && Window.window !== null
                                      && Window.window.visibility !== Window.Minimized
                                      && Window.window.visibility !== Window.Hidden
                                      && !rest.idle
    InputIdle { id: rest; window: orb.Window.window }

    // The outline: a circle with a few slow waves running round it.
    readonly property var outline: {
        const points = []
        const steps = 48
        const centre = orb.size / 2
        const radius = orb.size * 0.44
        for (let i = 0; i <= steps; ++i) {
            const a = 2 * Math.PI * i / steps
            const wave = 0.045 * Math.sin(3 * a + orb.phase)
                       + 0.035 * Math.sin(2 * a - 1.3 * orb.phase + 1)
                       + 0.02 * Math.sin(5 * a + 0.7 * orb.phase)
            const r = radius * (1 + wave)
            points.push(Qt.point(centre + r * Math.cos(a), centre + r * Math.sin(a)))
        }
        return points
    }

    Timer {
        interval: Theme.ambientFrameMs
        repeat: true
        running: orb.animating
        onTriggered: orb.phase = (orb.phase + interval / 1400) % (2 * Math.PI * 10)
    }

    SoftGlow {
        anchors.centerIn: parent
        radius: orb.size * 0.42
        spread: orb.size * 0.22
        color: Theme.maviGlow
    }
    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: orb.size; y2: orb.size
                GradientStop { position: 0; color: Theme.maviStart }
                GradientStop { position: 0.48; color: Theme.maviMiddle }
                GradientStop { position: 1; color: Theme.maviEnd }
            }
            PathPolyline { path: orb.outline }
        }
    }
}
