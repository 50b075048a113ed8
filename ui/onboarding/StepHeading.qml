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
        color: Theme.text
        font.family: Theme.displayFont
        font.pixelSize: 30
    }
    Text {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: heading.line
        color: Theme.textMuted
    }
}
