import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE

// The product's mark: a soft violet blob with a glossy highlight.
Item {
    id: mark
    property real size: 128
    width: size
    height: size

    // Corner radii as fractions of the side: horizontal / vertical, from the
    // top-left corner clockwise.
    readonly property var rx: [0.47, 0.53, 0.55, 0.45]
    readonly property var ry: [0.48, 0.46, 0.54, 0.52]

    component BlobPath: ShapePath {
        readonly property real s: mark.size
        strokeWidth: -1
        startX: mark.rx[0] * s; startY: 0
        PathLine { x: (1 - mark.rx[1]) * s; y: 0 }
        PathArc { x: s; y: mark.ry[1] * s; radiusX: mark.rx[1] * s; radiusY: mark.ry[1] * s }
        PathLine { x: s; y: (1 - mark.ry[2]) * s }
        PathArc { x: (1 - mark.rx[2]) * s; y: s; radiusX: mark.rx[2] * s; radiusY: mark.ry[2] * s }
        PathLine { x: mark.rx[3] * s; y: s }
        PathArc { x: 0; y: (1 - mark.ry[3]) * s; radiusX: mark.rx[3] * s; radiusY: mark.ry[3] * s }
        PathLine { x: 0; y: mark.ry[0] * s }
        PathArc { x: mark.rx[0] * s; y: 0; radiusX: mark.rx[0] * s; radiusY: mark.ry[0] * s }
    }

    Shape {
        id: blob
        anchors.fill: parent
        // A 140° gradient spans the square's projection on its direction.
        BlobPath {
            fillGradient: LinearGradient {
                readonly property real len: mark.size * (Math.sin(140 * Math.PI / 180) + Math.abs(Math.cos(140 * Math.PI / 180)))
                readonly property real dx: Math.sin(140 * Math.PI / 180) * len / 2
                readonly property real dy: -Math.cos(140 * Math.PI / 180) * len / 2
                x1: mark.size / 2 - dx; y1: mark.size / 2 - dy
                x2: mark.size / 2 + dx; y2: mark.size / 2 + dy
                GradientStop { position: 0; color: "#a795e0" }
                GradientStop { position: 0.52; color: "#7a5fd0" }
                GradientStop { position: 1; color: "#5a469a" }
            }
        }
        BlobPath {
            fillGradient: RadialGradient {
                centerX: 0.30 * mark.size; centerY: 0.26 * mark.size
                focalX: centerX; focalY: centerY
                centerRadius: 0.56 * Math.hypot(0.70, 0.74) * mark.size
                GradientStop { position: 0; color: Qt.rgba(1, 1, 1, 0.72) }
                GradientStop { position: 1; color: Qt.rgba(1, 1, 1, 0) }
            }
        }
    }

    GE.DropShadow {
        anchors.fill: blob
        source: blob
        verticalOffset: 6
        radius: 18
        samples: 37
        color: Qt.rgba(122 / 255, 95 / 255, 208 / 255, 0.4)
        z: -1
    }
}
