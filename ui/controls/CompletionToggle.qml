pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The round completion toggle of a task: an empty ring, or a green disc
// with a check. It only asks; the task's state decides what it shows.
// A checkable CheckBox so that the accessibility bus calls it one (Qt 6.4's
// controls put their own role there over the one set in QML); a click
// keeps its state, which follows `done`.
CheckBox {
    id: toggle
    required property bool done
    property int diameter: 20
    signal requested()

    readonly property string tip: done ? "Desmarcar como concluída" : "Marcar como concluída"
    checked: done
    nextCheckState: () => checkState
    width: diameter
    height: diameter
    padding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: tip
    Accessible.onPressAction: requested()
    Accessible.onToggleAction: requested()
    Keys.onReturnPressed: requested()
    ToolTip.visible: hovered
    ToolTip.delay: 500
    ToolTip.text: tip
    onClicked: requested()
    indicator: null
    contentItem: null
    background: Rectangle {
        radius: toggle.diameter / 2
        color: toggle.done ? Theme.successSolid : "transparent"
        border.color: toggle.visualFocus ? Theme.focus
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
}
