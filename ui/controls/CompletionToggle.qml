pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The round completion toggle of a task: an empty ring, or a green disc
// with a check. It only asks; the task's state decides what it shows.
// A check box on the accessibility bus; a plain item, since long lists
// hold one per row.
Item {
    id: toggle
    required property bool done
    property int diameter: 20
    signal requested()

    readonly property string tip: done ? "Desmarcar como concluída" : "Marcar como concluída"
    readonly property bool hovered: area.containsMouse
    // Focus that came with a click shows no ring.
    property bool pointerFocus: false
    onActiveFocusChanged: if (!activeFocus) pointerFocus = false

    width: diameter
    height: diameter
    activeFocusOnTab: true
    Accessible.role: Accessible.CheckBox
    Accessible.name: tip
    Accessible.checkable: true
    Accessible.checked: done
    Accessible.onPressAction: requested()
    Accessible.onToggleAction: requested()
    Keys.onReturnPressed: requested()
    Keys.onSpacePressed: requested()
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: tip

    Rectangle {
        anchors.fill: parent
        radius: toggle.diameter / 2
        color: toggle.done ? Theme.successSolid : "transparent"
        border.color: toggle.activeFocus && !toggle.pointerFocus ? Theme.focus
                    : toggle.done ? Theme.successSolid
                    : toggle.hovered ? Theme.textMuted : Theme.textFaint
        border.width: 1.5
        Icon {
            anchors.centerIn: parent
            visible: toggle.done
            name: "check"
            size: toggle.diameter * 0.7
            strokeWidth: 2.4
            color: Theme.textOnLight
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: {
            toggle.pointerFocus = true
            toggle.forceActiveFocus()
        }
        onClicked: toggle.requested()
    }
}
