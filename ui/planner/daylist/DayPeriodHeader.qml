pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A period's heading: its name in small capitals and its number of items;
// a click opens the new-task entry of the period.
AbstractButton {
    id: header
    required property DayListController list
    required property string dayKey
    required property int period
    required property string label
    required property int count
    readonly property string tip: "Nova tarefa (" + label + ")"

    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: tip
    onClicked: list.openEntryInPeriod(dayKey, period)

    contentItem: Item {
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            spacing: 8
            Text {
                text: header.label
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 1.2
                font.pixelSize: 11
                font.weight: Font.DemiBold
                color: header.hovered || header.activeFocus ? Theme.text : Theme.textMuted
                Accessible.role: Accessible.Heading
                Accessible.name: header.label + " (" + header.count + ")"
            }
            Text {
                text: header.count
                font.pixelSize: 11
                color: Theme.textFaint
            }
        }
        Icon {
            visible: header.hovered || header.activeFocus
            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 6
            name: "plus"
            size: 14
            color: Theme.textMuted
        }
    }
    background: Rectangle {
        color: "transparent"
        radius: 6
        border.color: header.visualFocus ? Theme.focus : "transparent"
    }

    DropArea {
        anchors.fill: parent
        keys: ["application/x-orvalo-task"]
        onDropped: (drop) => {
            header.list.dropAtIndicator()
            drop.accept()
        }
    }
}
