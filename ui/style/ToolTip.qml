import QtQuick
import QtQuick.Templates as T
import Orvalo

// Every tooltip of the app, the attached ones included (`ToolTip.text`):
// dark like the dropdowns, and under its control rather than over it, so that
// it never hides the control or the line above it that the pointer works on.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + 6 : 0
    implicitWidth: Math.min(320, Math.max(implicitBackgroundWidth + leftInset + rightInset,
                                          implicitContentWidth + leftPadding + rightPadding))
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    margins: 8
    topPadding: 5
    bottomPadding: 5
    leftPadding: 9
    rightPadding: 9
    // A control without words shows no empty box.
    opacity: text !== "" ? 1 : 0
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        font.family: Theme.textFont
        font.pixelSize: 12
        color: Theme.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        radius: 6
        color: Theme.popup
        border.color: Theme.borderStrong
    }
}
