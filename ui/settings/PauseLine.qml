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

    // Too narrow for the name beside the pickers: the name gets a line of its own.
    readonly property bool stacked: width - 16 - 8 * 3 - controls.width - remove.width < 140
    readonly property real rowHeight: 52

    height: stacked ? 92 : rowHeight
    radius: 12
    color: Theme.tintFaint
    border.color: Theme.hairline

    HoverHandler { id: hover }

    TextField {
        id: nameField
        x: 8
        y: line.stacked ? 6 : (line.rowHeight - height) / 2
        width: line.stacked ? line.width - 16 - 8 - remove.width
                            : line.width - 16 - 8 * 3 - controls.width - remove.width
        placeholderText: "Nome da pausa"
        Accessible.name: placeholderText
        text: line.name
        color: Theme.text
        placeholderTextColor: Theme.textFaint
        background: Item {}
        onTextEdited: line.pauses.setName(line.index, text)
    }
    Row {
        id: controls
        x: line.stacked ? 8 + nameField.leftPadding : nameField.x + nameField.width + 8
        y: line.stacked ? nameField.y + nameField.height + 2 : (line.rowHeight - height) / 2
        spacing: 8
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
    }
    Button {
        id: remove
        width: 28; height: 28
        x: line.width - 8 - width
        y: line.stacked ? nameField.y + (nameField.height - height) / 2 : (line.rowHeight - height) / 2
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
