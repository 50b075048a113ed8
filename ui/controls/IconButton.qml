pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A round icon button; its tooltip is also its name on the accessibility bus.
AbstractButton {
    id: control
    property string iconName
    property string tooltip
    property color iconColor: Theme.textMuted
    property color hoverColor: Theme.text
    property real iconSize: 16
    property bool filled: false
    implicitWidth: 28
    implicitHeight: 28
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 500
    ToolTip.text: tooltip
    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.iconName
            size: control.iconSize
            filled: control.filled
            color: control.hovered || control.activeFocus ? control.hoverColor : control.iconColor
        }
    }
    background: Rectangle {
        radius: height / 2
        color: control.down ? Theme.tintHoverStrong : control.hovered ? Theme.tintHover : "transparent"
        border.color: control.visualFocus ? Theme.focus : "transparent"
    }
}
