pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// The pointer of a scene: an arrow whose tip is the item's origin, so that
// its position is where it points and it grows or shrinks about its tip.
Item {
    id: pointer
    property real arrowHeight: 15
    property color fill: Theme.light
    readonly property real unit: arrowHeight / 15
    transformOrigin: Item.TopLeft

    Shape {
        scale: pointer.unit
        transformOrigin: Item.TopLeft
        ShapePath {
            fillColor: pointer.fill
            strokeColor: Theme.scenePointerEdge
            strokeWidth: 0.8
            joinStyle: ShapePath.RoundJoin
            // Closed: the OpenGL path fills no open one.
            PathSvg { path: "M0 0 L0 12.6 L3.2 9.8 L5.5 15 L7.6 14.1 L5.4 9 L9.6 9 Z" }
        }
    }
}
