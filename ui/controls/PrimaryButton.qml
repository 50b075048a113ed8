pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The primary button, white unless `fill` says otherwise; shows a small
// spinner while `busy`.
Button {
    id: control
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.onPressAction: clicked()
    property bool busy: false
    property color fill: Theme.light
    // The edge of the focused button, which must stand out from `fill`.
    property color focusColor: Theme.focus
    rightPadding: 22
    topPadding: 11
    bottomPadding: 11
    implicitHeight: Theme.buttonHeight
    font.pixelSize: 15
    font.weight: Font.DemiBold
    // While busy, a small spinner stands before the text.
    leftPadding: busy ? 22 + 24 : 22
    contentItem: Text {
        text: control.text
        font: control.font
        color: Theme.textOnLight
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    indicator: Spinner {
        visible: control.busy
        x: control.leftPadding - 24 + (16 - width) / 2
        y: (control.height - height) / 2
        scale: 0.4
    }
    background: Rectangle {
        radius: 10
        color: control.fill
        opacity: control.enabled ? (control.hovered ? 0.92 : 1) : 0.4
        border.color: control.activeFocus ? control.focusColor : "transparent"
        border.width: 2
    }
}
