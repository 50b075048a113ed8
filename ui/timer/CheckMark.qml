pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// A check mark that pops in once when it appears.
Item {
    id: mark
    property real size: 80
    property color color: Theme.success
    property bool badge: false
    width: size
    height: size

    Rectangle {
        visible: mark.badge
        anchors.fill: parent
        radius: width / 2
        color: Theme.successGlow
        border.color: mark.color
        border.width: 2
    }
    Shape {
        id: tick
        anchors.centerIn: parent
        width: 24
        height: 24
        scale: mark.size / (mark.badge ? 40 : 28)
        ShapePath {
            strokeColor: mark.color
            fillColor: "transparent"
            strokeWidth: 2.4
            capStyle: ShapePath.RoundCap
            joinStyle: ShapePath.RoundJoin
            PathSvg { path: "M5 12.5 L10 17 L19 7.5" }
        }
    }
    ParallelAnimation {
        running: true
        NumberAnimation { target: mark; property: "opacity"; from: 0; to: 1; duration: 300 }
        NumberAnimation { target: mark; property: "scale"; from: 0.6; to: 1; duration: 300; easing.type: Easing.OutBack }
    }
}
