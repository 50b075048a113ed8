pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A full-width button with the Google mark before its text; while `busy`
// a small spinner takes the mark's place.
Button {
    id: control
    property bool busy: false
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: clicked()
    implicitHeight: 44
    contentItem: Row {
        spacing: 10
        anchors.centerIn: parent
        Item {
            visible: control.busy
            width: 16
            height: 16
            anchors.verticalCenter: parent.verticalCenter
            Spinner { anchors.centerIn: parent; scale: 0.4 }
        }
        Text {
            visible: !control.busy
            text: "G"
            font.pixelSize: 17
            font.weight: Font.Bold
            color: Theme.google
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            color: Theme.text
            font.pixelSize: 15
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 10
        color: control.hovered ? Theme.tintHoverStrong : Theme.tintSoft
        border.color: control.activeFocus ? Theme.focus : Theme.track
        opacity: control.enabled ? 1 : 0.5
    }
}
