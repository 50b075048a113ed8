pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A text field: dark, rounded, named by its placeholder.
TextField {
    id: field
    color: Theme.text
    placeholderTextColor: Theme.textFaint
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
}
