pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Where a part of the page that does not exist yet will stand.
Rectangle {
    id: box
    property string text
    radius: 12
    color: Theme.tintFaint
    border.color: Theme.hairline
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Text {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        text: box.text
        color: Theme.textFaint
        font.pixelSize: 14
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
    }
}
