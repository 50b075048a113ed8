import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The white primary button; shows a small spinner while `busy`.
Button {
    id: control
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: clicked()
    property bool busy: false
    leftPadding: 22
    rightPadding: 22
    topPadding: 11
    bottomPadding: 11
    font.pixelSize: 15
    font.weight: Font.DemiBold
    contentItem: Item {
        implicitWidth: content.implicitWidth
        implicitHeight: content.implicitHeight
        Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        Spinner {
            visible: control.busy
            width: 16; height: 16
            scale: 0.4
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            font: control.font
            color: "#0a0d15"
            anchors.verticalCenter: parent.verticalCenter
        }
        }
    }
    background: Rectangle {
        radius: 10
        color: "white"
        opacity: control.enabled ? (control.hovered ? 0.92 : 1) : 0.4
        border.color: control.activeFocus ? Theme.focus : "transparent"
        border.width: 2
    }
}
