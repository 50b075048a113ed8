pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A quiet button with a text, optionally followed by a chevron; its
// tooltip describes it on the accessibility bus.
AbstractButton {
    id: control
    property string tooltip
    property bool chevron: false
    property color textColor: Theme.textMuted
    leftPadding: 10
    rightPadding: 10
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: 32
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tooltip
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 500
    ToolTip.text: tooltip
    contentItem: Row {
        spacing: 4
        Text {
            text: control.text
            color: control.hovered || control.activeFocus ? Theme.text : control.textColor
            font.pixelSize: 13
            font.weight: Font.Medium
            anchors.verticalCenter: parent.verticalCenter
        }
        Icon {
            visible: control.chevron
            name: "chevron-down"
            size: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 8
        color: control.down ? Theme.tintHoverStrong : control.hovered ? Theme.tintHover : Theme.tintFaint
        border.color: control.visualFocus ? Theme.focus : Theme.hairline
    }
}
