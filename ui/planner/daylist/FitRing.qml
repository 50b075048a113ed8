pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Orvalo

// The six seconds before a backlog task is fitted into the day: a lilac
// ring that empties; a click cancels.
AbstractButton {
    id: ring
    property bool running: false
    property real remaining: 1
    signal cancelled()
    width: 24
    height: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: "Cancelar"
    Accessible.onPressAction: cancelled()
    Keys.onReturnPressed: cancelled()
    Keys.onEnterPressed: cancelled()
    ToolTip.visible: hovered
    ToolTip.delay: 300
    ToolTip.text: "Cancelar"
    onClicked: cancelled()
    onRunningChanged: if (running) { remaining = 1; started = Date.now() }
    property double started: Date.now()

    // Stepped at the ambient pace: six seconds do not need every frame.
    Timer {
        interval: Theme.ambientFrameMs
        repeat: true
        running: ring.running && ring.remaining > 0
        onTriggered: ring.remaining = Math.max(0, 1 - (Date.now() - ring.started) / 6000)
    }

    contentItem: Item {}
    background: Item {
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.hairline
                strokeWidth: 2.5
                fillColor: "transparent"
                PathAngleArc { centerX: 12; centerY: 12; radiusX: 10; radiusY: 10; startAngle: 0; sweepAngle: 360 }
            }
            ShapePath {
                strokeColor: Theme.focus
                strokeWidth: 2.5
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc { centerX: 12; centerY: 12; radiusX: 10; radiusY: 10; startAngle: -90; sweepAngle: 360 * ring.remaining }
            }
        }
        Text {
            anchors.centerIn: parent
            visible: ring.hovered || ring.visualFocus
            text: "✕"
            color: Theme.focus
            font.pixelSize: 11
        }
    }
}
