pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Agendar no calendário" on the second line of an unscheduled task row,
// made only while the pointer or the keyboard is on the row.
Row {
    id: schedule
    property TaskRow row
    // Its open menu keeps the button, whatever the row's state.
    readonly property bool menuOpen: scheduleMenu.shown
    onMenuOpenChanged: if (row) row.scheduleMenuOpen = menuOpen
    spacing: 6

    Text {
        text: "•"
        color: Theme.textFaint
        font.pixelSize: 12
        anchors.verticalCenter: parent.verticalCenter
    }
    IconButton {
        id: scheduleButton
        iconName: "calendar"
        tooltip: "Agendar no calendário"
        width: 20; height: 20; iconSize: 13
        anchors.verticalCenter: parent.verticalCenter
        onClicked: scheduleMenu.toggle()
        LazyMenu {
            id: scheduleMenu
            host: scheduleButton
            menu: ScheduleMenu {
                y: scheduleButton.height + 4
                controller: schedule.row.controller
                taskId: schedule.row.taskId
            }
        }
    }
}
