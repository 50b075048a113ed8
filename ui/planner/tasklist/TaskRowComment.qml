import QtQuick
import Orvalo

// A task's comment, unfolded under its row.
Text {
    property TaskRow row
    text: row ? row.commentText : ""
    textFormat: Text.PlainText
    wrapMode: Text.Wrap
    color: Theme.textMuted
    font.pixelSize: 13
    font.strikeout: row ? row.completed : false
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
