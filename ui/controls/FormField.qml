pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A text field: dark, rounded, named by its placeholder. The placeholder is
// its own, shown until something is typed: the style's hides a centred one
// as soon as the field has the focus, and a field focused on arrival would
// never show its hint.
TextField {
    id: field
    color: Theme.text
    placeholderTextColor: "transparent"
    font.pixelSize: 15
    leftPadding: 14
    rightPadding: 14
    topPadding: 12
    bottomPadding: 12
    selectByMouse: true
    Accessible.name: placeholderText
    // Password fields lose their name on the bus; the description stays.
    Accessible.description: placeholderText
    background: Rectangle {
        radius: 10
        color: Theme.tintField
        border.color: field.activeFocus ? Theme.focus : Theme.border
    }

    Text {
        x: field.leftPadding
        y: field.topPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height - field.topPadding - field.bottomPadding
        visible: field.length === 0 && field.preeditText === ""
        text: field.placeholderText
        font: field.font
        color: Theme.textFaint
        horizontalAlignment: field.horizontalAlignment
        verticalAlignment: field.verticalAlignment
        elide: Text.ElideRight
    }
}
