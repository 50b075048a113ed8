pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// Where a dragged task would land between two rows.
Shape {
    id: line
    height: 2
    ShapePath {
        strokeColor: Theme.focus
        strokeWidth: 2
        strokeStyle: ShapePath.DashLine
        dashPattern: [3, 3]
        fillColor: "transparent"
        startX: 0
        startY: 1
        PathLine { x: line.width; y: 1 }
    }
}
