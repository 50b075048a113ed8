pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A dialog's one-line error, in a red box; shown while there is one.
Rectangle {
    id: box
    property string text
    visible: text !== ""
    implicitHeight: label.implicitHeight + 20
    radius: 10
    color: Theme.dangerFill
    border.color: Theme.dangerBorder
    Text {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        text: box.text
        color: Theme.danger
        wrapMode: Text.Wrap
        font.pixelSize: 14
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }
}
