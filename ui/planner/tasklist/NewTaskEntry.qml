pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Typing a new task: its title, its duration and (in the form) its
// category. Enter creates it and leaves the entry open for the next one;
// Escape, or leaving it blank, closes it.
Column {
    id: entry
    required property TaskListController controller
    required property CategoryActions categories
    property bool showCategory: false
    property bool showCancel: false
    spacing: 4

    function focusTitle() { title.forceActiveFocus() }

    function create() {
        if (entry.controller.edits.createTask(title.text)) {
            title.text = ""
            durationMenu.close()
            categoryMenu.close()
        }
    }

    Row {
        width: parent.width
        spacing: 4
        FormField {
            id: title
            width: parent.width - (cancel.visible ? cancel.width + 4 : 0)
            placeholderText: "Nome da nova tarefa..."
            topPadding: 7
            bottomPadding: 7
            leftPadding: 10
            font.pixelSize: 14
            Component.onCompleted: forceActiveFocus()
            Keys.onReturnPressed: entry.create()
            Keys.onEnterPressed: entry.create()
            Keys.onEscapePressed: entry.controller.closeEntry()
            onActiveFocusChanged: if (!activeFocus) settle.restart()
        }
        IconButton {
            id: cancel
            visible: entry.showCancel
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            tooltip: "Cancelar"
            onClicked: entry.controller.closeEntry()
        }
    }

    // After focus leaves the entry (and not into its own menus), a typed
    // title becomes a task and a blank one closes the entry.
    Timer {
        id: settle
        interval: 200
        onTriggered: {
            if (title.activeFocus || durationButton.activeFocus || categoryButton.activeFocus
                    || durationMenu.opened || categoryMenu.opened)
                return
            if (title.text.trim() !== "")
                entry.create()
            else
                entry.controller.closeEntry()
        }
    }

    Row {
        spacing: 6
        TextButton {
            id: durationButton
            height: 24
            text: entry.controller.entryLabel
            chevron: true
            tooltip: "Duração"
            onClicked: durationMenu.opened ? durationMenu.close() : durationMenu.open()
            DurationMenu {
                id: durationMenu
                preferAbove: true
                choices: entry.controller.durationChoices
                current: entry.controller.entryMinutes
                onChosen: (minutes) => {
                    entry.controller.setEntryDuration(minutes)
                    title.forceActiveFocus()
                }
            }
        }
        Text {
            visible: entry.showCategory
            text: "•"
            color: Theme.textFaint
            anchors.verticalCenter: parent.verticalCenter
        }
        CategoryColorDot {
            visible: entry.showCategory
            anchors.verticalCenter: parent.verticalCenter
            // Read the revision in the condition: the binding then follows
            // category changes.
            categoryId: CalendarDataProvider.categoriesRevision < 0 ? "" : entry.controller.entryCategoryId()
            name: entry.controller.entryCategory
            actions: entry.categories
        }
        TextButton {
            id: categoryButton
            visible: entry.showCategory
            height: 24
            width: Math.min(implicitWidth, 80 + 20)
            text: entry.controller.entryCategory
            tooltip: "Selecionar categoria"
            onClicked: categoryMenu.opened ? categoryMenu.close() : categoryMenu.open()
            MenuPopup {
                id: categoryMenu
                width: 240
                maxHeight: 300
                ScrollView {
                    anchors.fill: parent
                    contentWidth: availableWidth
                    CategoryPicker {
                        width: parent.width
                        scope: "manual"
                        actions: entry.categories
                        activeName: entry.controller.entryCategory
                        pendingNames: entry.controller.usedGroups
                        onChosen: (name) => {
                            entry.controller.setEntryCategory(name)
                            categoryMenu.close()
                            title.forceActiveFocus()
                        }
                    }
                }
            }
        }
    }
}
