pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The title of a task row while it is renamed. Enter or leaving the field
// keeps the new title, Escape drops it; either way the row shows its title
// again and this editor goes.
TextField {
    id: field
    property TaskRow row
    property bool cancelled: false
    padding: 2
    color: Theme.text
    font.family: Theme.displayFont
    font.pixelSize: 15
    selectByMouse: true
    Accessible.name: "Título da tarefa"
    background: Rectangle { radius: 4; color: Theme.tintField; border.color: Theme.focus }

    function begin() {
        text = row.title
        forceActiveFocus()
        cursorPosition = text.length
    }
    Keys.onReturnPressed: (event) => {
        if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
        row.endRename()
    }
    Keys.onEscapePressed: {
        cancelled = true
        row.endRename()
    }
    onActiveFocusChanged: {
        if (activeFocus || !row || !row.editing)
            return
        row.editing = false
        if (!cancelled)
            row.controller.edits.renameTask(row.taskId, text)
    }
}
