import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The completion circle of a task's card. The grid tells it when the
// pointer is over it; a click on it never starts a drag. Its components
// stay unbound so that a plain Loader can make the check mark only for a
// completed task. Plain items rather than a button: a busy week shows
// hundreds of them.
Rectangle {
    id: circle
    property GridCard card
    readonly property bool completed: card ? card.completed : false
    readonly property bool hovered: card ? card.calendar.hoveredCircle === card.itemId : false
    readonly property string tip: completed ? "Desmarcar como concluída" : "Marcar como concluída"
    function toggle() {
        if (circle.card)
            circle.card.page.toggleCompletion(circle.card.itemId)
    }

    radius: width / 2
    color: circle.completed ? Theme.successSolid : "transparent"
    border.width: 1.5
    border.color: circle.activeFocus ? Theme.focus
                : circle.completed ? Theme.successSolid
                : circle.hovered ? Theme.text : circle.card ? circle.card.ink : Theme.text
    activeFocusOnTab: true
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

    // Takes the press for itself, so the grid below never sees it.
    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
        onTapped: circle.toggle()
    }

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
