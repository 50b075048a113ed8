pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The floating timer panel. With no active task it shows its empty state.
Item {
    id: screen

    Rectangle {
        id: panel
        width: parent.width
        height: 168
        radius: 16
        color: Theme.taskPanel
        border.color: Theme.hairline
        border.width: 1

        WindowDragStrip {
            anchors { top: parent.top; left: parent.left; right: parent.right }
            height: 24
        }

        Column {
            anchors.centerIn: parent
            spacing: 10

            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "sem tarefa ativa"
                color: Theme.textMuted
                font.pixelSize: 12
                font.letterSpacing: 1.5
                font.capitalization: Font.AllUppercase
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "--:--"
                color: Theme.text
                font.pixelSize: 44
            }
        }
    }
}
