pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A button that reads like a link.
Button {
    id: control
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: clicked()
    property bool muted: false
    flat: true
    padding: 2
    Accessible.role: muted ? Accessible.Button : Accessible.Link
    contentItem: Text {
        text: control.text
        font.pixelSize: 15
        font.underline: !control.muted && control.hovered
        color: !control.enabled ? Theme.textFaint : control.muted ? Theme.textMuted : Theme.focus
    }
    background: Rectangle {
        color: "transparent"
        border.color: control.activeFocus ? Theme.focus : "transparent"
        radius: 4
    }
}
