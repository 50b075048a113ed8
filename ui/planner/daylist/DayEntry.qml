pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Typing a new task into the list. Enter creates it and keeps the entry
// for the next one; Escape, "Cancelar" or leaving it blank close it;
// leaving it with a title creates it and closes.
FocusScope {
    id: entry
    required property Item view
    required property DayListController list
    required property CategoryActions categories
    implicitHeight: box.implicitHeight + 12

    Component.onCompleted: title.forceActiveFocus()

    // Focus left the entry for good (not into its own buttons or menus).
    onActiveFocusChanged: if (!activeFocus) settling.restart()
    Timer {
        id: settling
        interval: 0
        onTriggered: entry.settle()
    }
    function settle() {
        if (entry.activeFocus || durations.opened || picker.opened || !entry.list.entryOpen)
            return
        if (title.text.trim() !== "")
            entry.list.createFromEntry(title.text, false)
        else
            entry.list.closeEntry()
    }

    Rectangle {
        id: box
        y: 6
        width: parent.width
        implicitHeight: column.implicitHeight + 16
        radius: 10
        color: Theme.tintField
        border.color: Theme.focusSoft

        Column {
            id: column
            x: 8
            y: 8
            width: parent.width - 16
            spacing: 6

            Row {
                width: parent.width
                spacing: 4
                FormField {
                    id: title
                    width: parent.width - cancel.width - 4
                    placeholderText: "Nome da nova tarefa..."
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 8
                    font.pixelSize: 14
                    background: Item {}
                    Keys.onReturnPressed: create()
                    Keys.onEnterPressed: create()
                    Keys.onEscapePressed: entry.list.closeEntry()
                    function create() {
                        if (entry.list.createFromEntry(text, true))
                            text = ""
                    }
                }
                IconButton {
                    id: cancel
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    tooltip: "Cancelar"
                    iconSize: 14
                    onClicked: entry.list.closeEntry()
                }
            }

            Row {
                spacing: 6
                TextButton {
                    id: durationButton
                    height: 24
                    text: entry.list.entryLabel
                    chevron: true
                    tooltip: "Duração"
                    onClicked: durations.toggle()
                    LazyMenu {
                        id: durations
                        host: durationButton
                        menu: DurationMenu {
                            choices: entry.list.durationChoices
                            current: entry.list.entryMinutes
                            onChosen: (minutes) => entry.list.setEntryDuration(minutes)
                            onClosed: title.forceActiveFocus()
                        }
                    }
                }
                Text {
                    text: "·"
                    color: Theme.textFaint
                    anchors.verticalCenter: parent.verticalCenter
                }
                AbstractButton {
                    id: categoryButton
                    height: 24
                    implicitWidth: implicitContentWidth + 12
                    width: Math.min(implicitWidth, 100 + 12)
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.list.entryCategory
                    Accessible.description: "Categoria"
                    Accessible.onPressAction: picker.open()
                    Keys.onReturnPressed: picker.open()
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: "Categoria"
                    onClicked: picker.toggle()
                    contentItem: Row {
                        leftPadding: 6
                        spacing: 6
                        clip: true
                        Rectangle {
                            width: 8
                            height: 8
                            radius: 4
                            anchors.verticalCenter: parent.verticalCenter
                            color: {
                                void CalendarDataProvider.categoriesRevision
                                return CategoryPalette.colorOf(entry.list.entryCategoryId, entry.list.entryCategory,
                                                               CalendarDataProvider.storedColor(entry.list.entryCategoryId)).solid
                            }
                        }
                        Text {
                            width: Math.min(implicitWidth, 100 - 14)
                            text: entry.list.entryCategory
                            elide: Text.ElideRight
                            color: categoryButton.hovered ? Theme.text : Theme.textMuted
                            font.pixelSize: 13
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: categoryButton.hovered ? Theme.tintHover : "transparent"
                        border.color: categoryButton.visualFocus ? Theme.focus : "transparent"
                    }
                    LazyMenu {
                        id: picker
                        host: categoryButton
                        menu: MenuPopup {
                            width: 240
                            maxHeight: 240
                            onClosed: title.forceActiveFocus()
                            ScrollView {
                                anchors.fill: parent
                                contentWidth: availableWidth
                                CategoryPicker {
                                    width: parent.width
                                    scope: "daylist"
                                    actions: entry.categories
                                    activeName: entry.list.entryCategory
                                    onChosen: (name) => {
                                        entry.list.setEntryCategory(name)
                                        picker.close()
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
