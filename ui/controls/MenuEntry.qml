pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// One line of a dropdown: a text, an optional mark that it is the current
// choice, and a tooltip that names it on the accessibility bus when set.
// A MenuItem, not a plain delegate: Qt 6.4's controls put their own role on
// the accessibility bus over the one set here.
MenuItem {
    id: entry
    property bool current: false
    property string tooltip
    property color textColor: Theme.text
    width: parent ? parent.width : implicitWidth
    implicitHeight: 32
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    indicator: null
    arrow: null
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Accessible.description: tooltip
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 500
    ToolTip.text: tooltip
    contentItem: Text {
        text: entry.text
        color: entry.enabled ? entry.textColor : Theme.textFaint
        font.pixelSize: 14
        font.weight: entry.current ? Font.DemiBold : Font.Normal
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 6
        color: entry.current ? Theme.focusSoft : entry.hovered || entry.visualFocus ? Theme.tintHover : "transparent"
    }
}
