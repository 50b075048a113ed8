import QtQuick
import Orvalo

// The completion circle of a task's card as a check box on the
// accessibility bus. The grid's card layer draws it; the grid takes its
// clicks and shows its tooltip; Space on the card toggles it too.
Item {
    id: circle
    required property CalendarItemEdits edits
    required property string itemId
    required property real cardX
    required property real cardY
    required property real cardWidth
    required property int circleSize
    required property bool completed
    readonly property string tip: completed ? "Desmarcar como concluída" : "Marcar como concluída"
    function toggle() {
        circle.edits.toggleCompletion(circle.itemId)
    }

    visible: circleSize > 0
    x: cardX + cardWidth - circleSize - 4
    y: cardY + 4
    width: circleSize
    height: circleSize
    Accessible.role: Accessible.CheckBox
    Accessible.name: tip
    Accessible.checkable: true
    Accessible.checked: completed
    Accessible.onPressAction: circle.toggle()
    Accessible.onToggleAction: circle.toggle()
    Keys.onSpacePressed: circle.toggle()
}
