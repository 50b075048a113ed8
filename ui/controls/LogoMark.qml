pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// The product's mark: a soft violet blob with a glossy highlight.
Item {
    id: mark
    property real size: 128
    width: size
    height: size

    // The blob's outline. Corner radii are fractions of the side,
    // horizontal (rx) and vertical (ry), from the top-left corner clockwise.
    component BlobPath: ShapePath {
        id: path
        required property real s
        readonly property real rx0: 0.47
        readonly property real rx1: 0.53
        readonly property real rx2: 0.55
        readonly property real rx3: 0.45
        readonly property real ry0: 0.48
        readonly property real ry1: 0.46
        readonly property real ry2: 0.54
        readonly property real ry3: 0.52
        strokeWidth: -1
        startX: path.rx0 * path.s; startY: 0
        PathLine { x: (1 - path.rx1) * path.s; y: 0 }
        PathArc { x: path.s; y: path.ry1 * path.s; radiusX: path.rx1 * path.s; radiusY: path.ry1 * path.s }
        PathLine { x: path.s; y: (1 - path.ry2) * path.s }
        PathArc { x: (1 - path.rx2) * path.s; y: path.s; radiusX: path.rx2 * path.s; radiusY: path.ry2 * path.s }
        PathLine { x: path.rx3 * path.s; y: path.s }
        PathArc { x: 0; y: (1 - path.ry3) * path.s; radiusX: path.rx3 * path.s; radiusY: path.ry3 * path.s }
        PathLine { x: 0; y: path.ry0 * path.s }
        PathArc { x: path.rx0 * path.s; y: 0; radiusX: path.rx0 * path.s; radiusY: path.ry0 * path.s }
    }

    Shape {
        id: blob
        anchors.fill: parent
        // A 140° gradient spans the square's projection on its direction.
        BlobPath {
            s: mark.size
            fillGradient: LinearGradient {
                readonly property real len: mark.size * (Math.sin(140 * Math.PI / 180) + Math.abs(Math.cos(140 * Math.PI / 180)))
                readonly property real dx: Math.sin(140 * Math.PI / 180) * len / 2
                readonly property real dy: -Math.cos(140 * Math.PI / 180) * len / 2
                x1: mark.size / 2 - dx; y1: mark.size / 2 - dy
                x2: mark.size / 2 + dx; y2: mark.size / 2 + dy
                GradientStop { position: 0; color: Theme.logoLight }
                GradientStop { position: 0.52; color: Theme.logoMiddle }
                GradientStop { position: 1; color: Theme.logoDark }
            }
        }
        BlobPath {
            s: mark.size
            fillGradient: RadialGradient {
                centerX: 0.30 * mark.size; centerY: 0.26 * mark.size
                focalX: centerX; focalY: centerY
                centerRadius: 0.56 * Math.hypot(0.70, 0.74) * mark.size
                GradientStop { position: 0; color: Theme.logoGloss }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }

    // The shadow under the mark, 6 px down.
    SoftGlow {
        z: -1
        anchors.centerIn: blob
        anchors.verticalCenterOffset: 6
        radius: mark.size / 2
        spread: 18
        color: Theme.logoShadow
    }
}
