import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The completion circle of a task's card: the click, the keyboard and the
// check box on the accessibility bus. The grid's card layer draws it; the
// grid tells both when the pointer is over it. A click on it never starts
// a drag.
Item {
    id: circle
    property GridCard card
    readonly property bool completed: card ? card.completed : false
    readonly property bool hovered: card ? card.calendar.hoveredCircle === card.itemId : false
    readonly property string tip: completed ? "Desmarcar como concluída" : "Marcar como concluída"
    function toggle() {
        if (circle.card)
            circle.card.page.toggleCompletion(circle.card.itemId)
    }

    activeFocusOnTab: true
    onActiveFocusChanged: if (circle.card) circle.card.calendar.circleFocused = circle.activeFocus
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
}
