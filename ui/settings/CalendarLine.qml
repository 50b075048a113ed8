pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// One of the linked account's calendars in the calendars dialog: its check
// box and name, "Principal" for the account's main calendar, and its
// description in at most two lines. A press anywhere on it toggles it.
Item {
    id: line
    required property int index
    required property string name
    required property string description
    required property bool primary
    required property bool chosen
    property bool locked: false
    signal toggled()

    implicitHeight: content.implicitHeight + 16

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: hover.hovered && !line.locked ? Theme.tintHover : "transparent"
    }
    HoverHandler { id: hover }
    // Under the check box, which takes its own presses.
    MouseArea {
        anchors.fill: parent
        enabled: !line.locked
        onClicked: line.toggled()
    }

    Column {
        id: content
        x: 8
        y: 8
        width: parent.width - 16
        spacing: 2

        Row {
            width: parent.width
            spacing: 8
            CheckOption {
                id: box
                width: Math.min(implicitWidth, parent.width - (tag.visible ? tag.width + 8 : 0))
                text: line.name
                textSize: 14
                checked: line.chosen
                enabled: !line.locked
                Accessible.description: line.description
                // The row's state is the form's: a click asks it, and the
                // binding above shows what it decided.
                onToggled: {
                    checked = Qt.binding(() => line.chosen)
                    line.toggled()
                }
            }
            Rectangle {
                id: tag
                visible: line.primary
                anchors.verticalCenter: box.verticalCenter
                width: tagText.implicitWidth + 12
                height: tagText.implicitHeight + 4
                radius: height / 2
                color: Theme.focusSoft
                Text {
                    id: tagText
                    anchors.centerIn: parent
                    text: "Principal"
                    color: Theme.focus
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        Text {
            visible: line.description !== ""
            width: parent.width
            leftPadding: 26
            text: line.description
            color: Theme.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
