pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The controls on the right of a task row: category, start and delete.
// Made only while the pointer or the keyboard is on the row.
Row {
    id: actions
    property TaskRow row
    // A menu open from here keeps these controls, whatever the row's state.
    readonly property bool menuOpen: categoryMenu.shown
    onMenuOpenChanged: if (row) row.actionsMenuOpen = menuOpen
    spacing: 2

    IconButton {
        id: categoryButton
        iconName: "tag"
        tooltip: "Alterar categoria"
        width: 24; height: 24; iconSize: 14
        onClicked: categoryMenu.toggle()
        LazyMenu {
            id: categoryMenu
            host: categoryButton
            menu: TaskCategoryMenu {
                y: categoryButton.height + 4
                x: categoryButton.width - width
                controller: actions.row.controller
                categories: actions.row.categories
                taskId: actions.row.taskId
                current: actions.row.group
            }
        }
    }
    AbstractButton {
        id: play
        width: 24; height: 24
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: "Iniciar tarefa"
        Accessible.onPressAction: play.start()
        Keys.onReturnPressed: play.start()
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: "Iniciar tarefa"
        onClicked: play.start()
        function start() {
            if (actions.row)
                actions.row.controller.edits.startTask(actions.row.taskId)
        }
        contentItem: Item {}
        background: Rectangle {
            radius: 12
            color: Theme.play
            opacity: play.hovered ? 1 : 0.9
            border.color: play.visualFocus ? Theme.focus : "transparent"
            Icon { anchors.centerIn: parent; name: "play"; filled: true; size: 12; color: Theme.light }
        }
    }
    IconButton {
        iconName: "trash"
        tooltip: "Deletar tarefa"
        width: 24; height: 24; iconSize: 14
        hoverColor: Theme.danger
        onClicked: if (actions.row) actions.row.controller.edits.deleteTask(actions.row.taskId)
    }
}
