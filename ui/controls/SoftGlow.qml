pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes

// A blurred disc drawn as a radial gradient: the look of a large blur
// without running one, on both scene graph back ends.
Item {
    id: glow
    // The disc before blurring, and how far the blur spreads it.
    property real radius: 50
    property real spread: 20
    property color color: "white"
    readonly property real outer: radius + spread
    width: 2 * outer
    height: 2 * outer

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: glow.outer; centerY: glow.outer
                focalX: glow.outer; focalY: glow.outer
                centerRadius: glow.outer
                // A blurred edge: full inside, half on the disc's rim, none
                // one spread beyond it.
                GradientStop { position: Math.max(0, (glow.radius - glow.spread) / glow.outer); color: glow.color }
                GradientStop { position: glow.radius / glow.outer; color: Qt.rgba(glow.color.r, glow.color.g, glow.color.b, glow.color.a * 0.5) }
                GradientStop { position: 1; color: Qt.rgba(glow.color.r, glow.color.g, glow.color.b, 0) }
            }
            PathAngleArc {
                centerX: glow.outer; centerY: glow.outer
                radiusX: glow.outer; radiusY: glow.outer
                startAngle: 0; sweepAngle: 360
            }
        }
    }
}
