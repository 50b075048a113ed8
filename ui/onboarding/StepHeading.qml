pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A step's title and the line under it.
Column {
    id: heading
    property string title
    property string line
    width: parent ? parent.width : 0
    spacing: 8
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: heading.title
        Accessible.role: Accessible.Heading
        Accessible.name: text
        color: Theme.text
        font.family: Theme.displayFont
        font.pixelSize: 30
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: heading.line
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: Theme.textMuted
    }
}
