pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// The background of full-window overlays: a glow from above the window,
// an ellipse 130 % of the width across and the full height down, fading
// into the application background at 68 %.
Rectangle {
    id: backdrop
    color: Theme.appBackground

    readonly property bool drawsGeometry: !SceneGraph.software

    // With a graphics API (software OpenGL included) the glow is a mesh of
    // interpolated colours: a gradient shader over the whole window would
    // be re-run on every frame any animation draws.
    EllipseGlow {
        anchors.fill: parent
        visible: backdrop.drawsGeometry
        innerColor: Theme.overlayTop
        outerColor: Theme.appBackground
        center: Qt.point(backdrop.width / 2, -0.1 * backdrop.height)
        radiusX: 0.68 * 1.3 * backdrop.width
        radiusY: 0.68 * backdrop.height
    }

    // The software scene graph repaints only what changed, and draws no
    // custom geometry: there the gradient is a circle in a shape stretched
    // vertically by `squash`, then scaled back, which makes it the ellipse.
    Shape {
        id: ellipse
        visible: !backdrop.drawsGeometry
        readonly property real rx: 1.3 * backdrop.width
        readonly property real squash: backdrop.height > 0 ? rx / backdrop.height : 1
        width: backdrop.width
        height: backdrop.height * squash
        transform: Scale { yScale: 1 / ellipse.squash }
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: backdrop.width / 2
                centerY: -0.1 * backdrop.height * ellipse.squash
                focalX: centerX; focalY: centerY
                centerRadius: ellipse.rx
                GradientStop { position: 0; color: Theme.overlayTop }
                GradientStop { position: 0.68; color: Theme.appBackground }
            }
            startX: 0; startY: 0
            PathLine { x: backdrop.width; y: 0 }
            PathLine { x: backdrop.width; y: backdrop.height * ellipse.squash }
            PathLine { x: 0; y: backdrop.height * ellipse.squash }
            PathLine { x: 0; y: 0 }
        }
    }
}
