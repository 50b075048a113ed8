pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A day's heading or one task of the built day, entering a little after
// the one above it.
Item {
    id: line
    required property bool heading
    required property string text
    required property string details
    required property color color
    required property int order

    implicitHeight: heading ? 34 : 54
    Accessible.role: heading ? Accessible.Heading : Accessible.ListItem
    Accessible.name: heading ? text : text + ", " + details

    Text {
        visible: line.heading
        x: 10
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 6
        text: line.text
        color: Theme.textMuted
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.4
    }

    Item {
        id: task
        visible: !line.heading
        anchors.fill: parent
        opacity: 0
        // "onb-block-in"
        SequentialAnimation {
            running: task.visible
            PauseAnimation { duration: line.order * 120 }
            NumberAnimation { target: task; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }
        }
        Rectangle {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 8
            height: 8
            radius: 4
            color: line.color
        }
        Column {
            x: 30
            width: parent.width - 30 - 40
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                width: parent.width
                text: line.text
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: 15
            }
            Text {
                width: parent.width
                text: line.details
                elide: Text.ElideRight
                color: Theme.textMuted
                font.pixelSize: 12
            }
        }
        Rectangle {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            radius: 9
            color: "transparent"
            border.color: Theme.checkBorder
            border.width: 1.5
        }
    }
}
