pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// What the time grid draws over its cards: the selected range, the drop
// preview of a task from the list, the current-time line and the times of
// a card being moved.
Item {
    id: marks
    required property WeeklyCalendarController calendar
    readonly property Item nowLine: nowLine

    component RedLabel: Rectangle {
        property alias text: label.text
        width: label.implicitWidth + 8
        height: label.implicitHeight + 2
        radius: 3
        color: Theme.gridSelection
        Text {
            id: label
            anchors.centerIn: parent
            color: Theme.light
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    // The selection, in each day it touches: a line and label at its start,
    // and at its end.
    Repeater {
        model: marks.calendar.selectionMarks
        delegate: Item {
            id: mark
            required property var modelData
            x: modelData.x
            width: modelData.width
            height: marks.height
            Rectangle {
                visible: mark.modelData.startY >= 0
                y: mark.modelData.startY - 1
                width: parent.width
                height: 2
                color: Theme.gridSelection
                RedLabel {
                    x: 4
                    y: -height - 1
                    text: mark.modelData.startLabel
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Início " + text
                }
            }
            Rectangle {
                visible: mark.modelData.endY >= 0
                y: mark.modelData.endY - 1
                width: parent.width
                height: 2
                color: Theme.gridSelection
                RedLabel {
                    x: 4
                    y: 3
                    text: mark.modelData.endLabel
                    Accessible.role: Accessible.StaticText
                    Accessible.name: "Fim " + text
                }
            }
        }
    }

    // Where a task dragged from the list would land.
    Item {
        visible: marks.calendar.previewVisible
        x: marks.calendar.previewRect.x
        y: marks.calendar.previewRect.y
        width: marks.calendar.previewRect.width
        height: marks.calendar.previewRect.height
        z: 20
        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: Theme.light
                strokeWidth: 1.5
                strokeStyle: ShapePath.DashLine
                dashPattern: [4, 3]
                fillColor: Theme.tintSoft
                startX: 0.75; startY: 0.75
                PathLine { x: marks.calendar.previewRect.width - 0.75; y: 0.75 }
                PathLine { x: marks.calendar.previewRect.width - 0.75; y: marks.calendar.previewRect.height - 0.75 }
                PathLine { x: 0.75; y: marks.calendar.previewRect.height - 0.75 }
                PathLine { x: 0.75; y: 0.75 }
            }
        }
        Text {
            x: 8
            y: 2
            width: parent.width - 12
            text: marks.calendar.previewTitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: 12
        }
        Rectangle {
            y: -height - 3
            width: previewLabel.implicitWidth + 12
            height: previewLabel.implicitHeight + 4
            radius: 4
            color: Theme.gridLabel
            Text {
                id: previewLabel
                anchors.centerIn: parent
                text: marks.calendar.previewLabel
                color: Theme.text
                font.pixelSize: 11
            }
        }
    }

    // The current time, in today's column only.
    Item {
        id: nowLine
        objectName: "data-current-time-line"
        visible: marks.calendar.nowVisible
        x: marks.calendar.nowX
        y: marks.calendar.nowY - 1
        width: marks.calendar.columnWidth
        height: 2
        z: 15
        Accessible.role: Accessible.StaticText
        Accessible.name: "Agora " + marks.calendar.nowLabel
        Rectangle { width: parent.width; height: 2; color: Theme.nowLine }
        Rectangle {
            x: -4; y: -3
            width: 8; height: 8; radius: 4
            color: Theme.nowLine
        }
        Text {
            x: 4
            y: -height - 1
            text: marks.calendar.nowLabel
            color: Theme.nowLine
            font.pixelSize: 10
            font.weight: Font.DemiBold
        }
    }

    // The new times of a card on the move.
    Rectangle {
        visible: marks.calendar.tooltipText !== ""
        z: 30
        x: Math.max(0, Math.min(marks.width - width, marks.calendar.tooltipX - width / 2))
        y: Math.max(0, marks.calendar.tooltipY - height - 6)
        width: tip.implicitWidth + 14
        height: tip.implicitHeight + 6
        radius: 5
        color: Theme.gridLabel
        Text {
            id: tip
            anchors.centerIn: parent
            text: marks.calendar.tooltipText
            color: Theme.text
            font.pixelSize: 12
            font.weight: Font.DemiBold
        }
    }
}
