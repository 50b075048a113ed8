pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The right side of a task's row: off the day, start, and the completion
// circle (always there).
Row {
    id: actions
    required property CalendarItemEdits edits
    required property string itemId
    required property bool isTask
    required property bool done
    required property bool inFocus
    // The pointer or the keyboard is on the row.
    required property bool shown
    spacing: 4
    visible: isTask

    IconButton {
        visible: !actions.done && actions.shown
        width: 24; height: 24; iconSize: 13
        iconName: "close"
        tooltip: "Remover do dia (volta ao backlog)"
        hoverColor: Theme.danger
        onClicked: actions.edits.removeEvent(actions.itemId)
    }

    AbstractButton {
        id: play
        visible: !actions.done && (actions.inFocus || actions.shown)
        width: 24; height: 24
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: "Iniciar tarefa"
        Accessible.onPressAction: actions.edits.startTask(actions.itemId)
        Keys.onReturnPressed: actions.edits.startTask(actions.itemId)
        Keys.onEnterPressed: actions.edits.startTask(actions.itemId)
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: "Iniciar tarefa"
        onClicked: actions.edits.startTask(actions.itemId)
        contentItem: Item {}
        background: Rectangle {
            radius: 12
            color: Theme.play
            opacity: play.hovered ? 1 : 0.9
            border.color: play.visualFocus ? Theme.focus : "transparent"
            Icon { anchors.centerIn: parent; name: "play"; filled: true; size: 12; color: Theme.light }
        }
    }

    AbstractButton {
        id: toggle
        width: 22; height: 22
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        readonly property string tip: actions.done ? "Desmarcar como concluída" : "Marcar como concluída"
        Accessible.role: Accessible.CheckBox
        Accessible.name: tip
        Accessible.checkable: true
        Accessible.checked: actions.done
        Accessible.onPressAction: actions.edits.toggleCompletion(actions.itemId)
        Accessible.onToggleAction: actions.edits.toggleCompletion(actions.itemId)
        Keys.onSpacePressed: actions.edits.toggleCompletion(actions.itemId)
        Keys.onReturnPressed: actions.edits.toggleCompletion(actions.itemId)
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: tip
        onClicked: actions.edits.toggleCompletion(actions.itemId)
        contentItem: Item {}
        background: Rectangle {
            radius: 11
            color: actions.done ? Theme.successSolid : "transparent"
            border.width: 1.5
            border.color: toggle.visualFocus ? Theme.light
                        : actions.done ? Theme.successSolid
                        : actions.inFocus ? Theme.focus
                        : toggle.hovered ? Theme.textMuted : Theme.textFaint
            Icon {
                anchors.centerIn: parent
                visible: actions.done
                name: "check"
                size: 14
                strokeWidth: 2.4
                color: Theme.textOnLight
            }
        }
    }
}
