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

    // The gradient is drawn as a circle in a shape stretched vertically by
    // `squash`, then scaled back, which makes the circle the ellipse.
    Shape {
        id: ellipse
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
