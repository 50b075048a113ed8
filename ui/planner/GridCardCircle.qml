import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The completion circle of a task's card; a click on it never starts a drag.
// Its components stay unbound so that a plain Loader can make the check
// mark only for a completed task.
AbstractButton {
    id: circle
    property GridCard card
    readonly property bool completed: card ? card.completed : false
    readonly property string tip: completed ? "Desmarcar como concluída" : "Marcar como concluída"
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: tip
    Accessible.checkable: true
    Accessible.checked: completed
    Accessible.onPressAction: circle.toggle()
    Accessible.onToggleAction: circle.toggle()
    Keys.onSpacePressed: circle.toggle()
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: tip
    onClicked: circle.toggle()
    function toggle() {
        if (circle.card)
            circle.card.page.toggleCompletion(circle.card.itemId)
    }
    contentItem: Item {}
    background: Rectangle {
        radius: width / 2
        color: circle.completed ? Theme.successSolid : "transparent"
        border.width: 1.5
        border.color: circle.visualFocus ? Theme.focus
                    : circle.completed ? Theme.successSolid
                    : circle.hovered ? Theme.text : circle.card ? circle.card.ink : Theme.text
        Loader {
            anchors.centerIn: parent
            width: circle.width - 5
            height: width
            active: circle.completed
            sourceComponent: Component {
                Icon {
                    name: "check"
                    size: parent ? parent.width : 0
                    strokeWidth: 2.4
                    color: Theme.textOnLight
                }
            }
        }
    }
}
