pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// One pause being edited: its name, start and end, weekdays, and a remove
// button that shows while the pointer or the keyboard is on the line.
Rectangle {
    id: line
    required property PauseListModel pauses
    required property int index
    required property string name
    required property string startTime
    required property string endTime
    required property var daysOfWeek
    // The settings dialog uses the small days-of-week picker.
    property bool smallPicker: false

    height: 52
    radius: 12
    color: Theme.tintFaint
    border.color: Theme.hairline

    HoverHandler { id: hover }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        TextField {
            width: line.width - 16 - 8 * 3 - pickers.width - days.width - remove.width
            anchors.verticalCenter: parent.verticalCenter
            placeholderText: "Nome da pausa"
            Accessible.name: placeholderText
            text: line.name
            color: Theme.text
            placeholderTextColor: Theme.textFaint
            background: Item {}
            onTextEdited: line.pauses.setName(line.index, text)
        }
        Row {
            id: pickers
            spacing: 6
            anchors.verticalCenter: parent.verticalCenter
            TimeOfDayPicker {
                value: line.startTime
                onPicked: (value) => line.pauses.setStart(line.index, value)
            }
            Text { text: "—"; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
            TimeOfDayPicker {
                value: line.endTime
                onPicked: (value) => line.pauses.setEnd(line.index, value)
            }
        }
        DaysOfWeekPicker {
            id: days
            days: line.daysOfWeek
            small: line.smallPicker
            anchors.verticalCenter: parent.verticalCenter
            onPicked: (value) => line.pauses.setDays(line.index, value)
        }
        Button {
            id: remove
            width: 28; height: 28
            anchors.verticalCenter: parent.verticalCenter
            text: "×"
            opacity: hover.hovered || activeFocus ? 1 : 0
            Accessible.name: "Remover pausa"
            Accessible.onPressAction: clicked()
            ToolTip.visible: hovered
            ToolTip.text: "Remover pausa"
            onClicked: line.pauses.remove(line.index)
            Keys.onReturnPressed: clicked()
            contentItem: Text { text: "×"; color: Theme.textMuted; font.pixelSize: 18; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
            background: Rectangle { radius: 14; color: remove.hovered ? Theme.hairline : "transparent" }
        }
    }
}
