pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// The dotted green outline of a Google event's card.
Shape {
    id: outline
    property GridCard card
    readonly property real w: card ? card.width : 0
    readonly property real h: card ? card.height : 0
    ShapePath {
        strokeColor: Theme.success
        strokeWidth: 2
        strokeStyle: ShapePath.DashLine
        dashPattern: [1, 2]
        fillColor: "transparent"
        startX: 1; startY: 1
        PathLine { x: outline.w - 1; y: 1 }
        PathLine { x: outline.w - 1; y: outline.h - 1 }
        PathLine { x: 1; y: outline.h - 1 }
        PathLine { x: 1; y: 1 }
    }
}
