pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A titled part of the settings dialog, with its explaining line.
Column {
    id: section
    required property string title
    required property string line
    default property alias content: holder.data
    spacing: 10

    Column {
        width: section.width
        spacing: 4
        Text {
            text: section.title
            color: Theme.text
            font.pixelSize: 15
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: section.width
            text: section.line
            color: Theme.textMuted
            wrapMode: Text.Wrap
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Column {
        id: holder
        width: section.width
        spacing: 8
    }
}
