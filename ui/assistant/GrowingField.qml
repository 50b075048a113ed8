pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A text field of one line that grows with its text up to `maxHeight` and
// scrolls beyond. Enter submits; Enter with Shift, Ctrl or Cmd breaks the
// line. With `elided` it shows its text on one line cut with an ellipsis.
ScrollView {
    id: field
    property alias text: area.text
    property alias placeholderText: area.placeholderText
    property real minHeight: 24
    property real maxHeight: 88
    property bool elided: false
    readonly property alias editor: area
    readonly property bool hasText: area.text.trim() !== ""
    signal submitted()

    implicitHeight: Math.max(minHeight, Math.min(maxHeight, area.implicitHeight))
    contentWidth: availableWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
    ScrollBar.vertical.policy: area.implicitHeight > field.maxHeight ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

    function insertLineBreak() {
        const from = area.selectionStart
        area.remove(area.selectionStart, area.selectionEnd)
        area.insert(from, "\n")
        Qt.callLater(() => area.cursorPosition = from + 1)
    }

    TextArea {
        id: area
        padding: 0
        topPadding: 2
        bottomPadding: 2
        wrapMode: field.elided ? TextEdit.NoWrap : TextEdit.Wrap
        textFormat: TextEdit.PlainText
        color: field.elided ? "transparent" : Theme.text
        placeholderTextColor: Theme.textFaint
        selectionColor: Theme.focusSoft
        font.family: Theme.textFont
        font.pixelSize: Theme.baseFontSize
        background: null
        Accessible.role: Accessible.EditableText
        Accessible.name: area.placeholderText
        Keys.onPressed: (event) => {
            if (event.key !== Qt.Key_Return && event.key !== Qt.Key_Enter)
                return
            event.accepted = true
            if (event.modifiers & (Qt.ShiftModifier | Qt.ControlModifier | Qt.MetaModifier))
                field.insertLineBreak()
            else
                field.submitted()
        }
    }
    // The text cut on one line, while the field itself keeps it whole.
    Text {
        visible: field.elided
        width: field.availableWidth
        y: area.topPadding
        text: area.text.replace(/\n/g, " ")
        elide: Text.ElideRight
        color: Theme.text
        font.family: area.font.family
        font.pixelSize: area.font.pixelSize
    }
}
