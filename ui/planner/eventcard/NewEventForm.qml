pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvalo

// "Novo evento": a title, the selected range, a category and whether it is
// a task with a slot or a standalone event. Shown while the draft is open.
Popup {
    id: form
    required property NewEventDraft draft
    required property CategoryActions categories
    // Closed without creating: the grid drops its selection.
    signal dismissed()

    parent: T.Overlay.overlay
    modal: true
    dim: true
    width: 320
    padding: 18
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // Near the pointer that released the selection, inside the window.
    height: Math.min(implicitHeight, (parent ? parent.height : 0) - 40)
    property bool editingTimes: false
    property bool applyingTime: false
    function applyTime(start: bool, text: string) {
        applyingTime = true
        if (start)
            draft.applyStart(text)
        else
            draft.applyEnd(text)
        applyingTime = false
    }
    // Focus leaving both time fields ends the time editing; moving from one
    // field to the other does not.
    readonly property bool timesFocused: startField.activeFocus || endField.activeFocus
    onTimesFocusedChanged: if (!timesFocused && editingTimes) timesLeft.restart()
    Timer {
        id: timesLeft
        interval: 0
        onTriggered: if (!form.timesFocused) form.editingTimes = false
    }
    // Placed once per opening, near the pointer that released the selection.
    onAboutToShow: {
        const placed = form.draft.place(form.draft.pointer, parent ? parent.width : 0, parent ? parent.height : 0)
        form.x = placed.x
        form.y = placed.y
        editingTimes = false
        titleField.forceActiveFocus()
    }
    // Made while its draft opens (the page makes it on first use).
    Component.onCompleted: if (draft.open) open()
    // Escape, a press beside it, "Cancelar" and "Fechar" all end here.
    onClosed: dismiss()
    function dismiss() {
        if (!draft.open)
            return
        editingTimes = false
        draft.close()
        dismissed()
    }
    function create() {
        if (draft.create())
            dismissed()
    }
    function rangeMoved() {
        if (!form.applyingTime)
            form.editingTimes = false
    }
    Connections {
        target: form.draft
        // A new range closes the time editing, but not the times typed
        // into it: moving from the start to the end applies the start.
        function onStartChanged() { form.rangeMoved() }
        function onEndChanged() { form.rangeMoved() }
        function onOpenChanged() {
            if (form.draft.open)
                form.open()
            else
                form.close()
        }
    }

    // A time that applies when it loses focus; Enter makes it lose it.
    component TimeField: FormField {
        id: timeField
        required property Item sink
        signal apply(string text)
        width: 70
        topPadding: 4
        bottomPadding: 4
        leftPadding: 8
        rightPadding: 8
        font.pixelSize: 14
        inputMethodHints: Qt.ImhPreferNumbers
        onAccepted: timeField.sink.forceActiveFocus()
        onActiveFocusChanged: if (!activeFocus && visible) apply(text)
    }

    T.Overlay.modal: Rectangle {
        color: Theme.scrim
    }

    background: Rectangle {
        radius: 14
        color: Theme.panelRaised
        border.color: Theme.separator
    }

    FocusScope {
        width: parent.width
        implicitHeight: content.implicitHeight
        Accessible.role: Accessible.Dialog
        Accessible.name: "Novo evento"
        Column {
            id: content
            width: parent.width
            spacing: 12

            Item {
                width: parent.width
                height: 28
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Novo evento"
                    color: Theme.text
                    font.family: Theme.displayFont
                    font.pixelSize: 20
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                IconButton {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    tooltip: "Fechar"
                    onClicked: form.dismiss()
                }
            }

            FormField {
                id: titleField
                width: parent.width
                placeholderText: "Título"
                text: form.draft.title
                onTextEdited: form.draft.title = text
                onAccepted: form.create()
            }

            // The range: click to edit its two times.
            Row {
                spacing: 8
                height: 30
                Icon { name: "today"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                AbstractButton {
                    id: rangeButton
                    visible: !form.editingTimes
                    anchors.verticalCenter: parent.verticalCenter
                    height: 28
                    hoverEnabled: true
                    focusPolicy: Qt.StrongFocus
                    leftPadding: 4
                    rightPadding: 4
                    text: form.draft.startText + " — " + form.draft.endText
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.description: "Clique para editar"
                    Accessible.onPressAction: form.editTimes()
                    Keys.onReturnPressed: form.editTimes()
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: "Clique para editar"
                    onClicked: form.editTimes()
                    contentItem: Text {
                        text: rangeButton.text
                        // A range that ends before it starts cannot be created.
                        color: form.draft.end > form.draft.start ? Theme.text : Theme.danger
                        font.pixelSize: 14
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: 6
                        color: rangeButton.hovered ? Theme.tintHover : "transparent"
                        border.color: rangeButton.visualFocus ? Theme.focus : "transparent"
                    }
                }
                TimeField {
                    id: startField
                    sink: content
                    visible: form.editingTimes
                    placeholderText: "Início"
                    onApply: (text) => form.applyTime(true, text)
                }
                Text {
                    visible: form.editingTimes
                    text: "-"
                    color: Theme.textFaint
                    anchors.verticalCenter: parent.verticalCenter
                }
                TimeField {
                    id: endField
                    sink: content
                    visible: form.editingTimes
                    placeholderText: "Fim"
                    onApply: (text) => form.applyTime(false, text)
                }
            }

            Row {
                spacing: 10
                height: 32
                TextButton {
                    id: categoryButton
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 150)
                    leftPadding: 26
                    chevron: true
                    text: form.draft.category !== "" ? form.draft.category : "Categoria"
                    tooltip: "Selecionar categoria"
                    onClicked: picker.opened ? picker.close() : picker.open()
                    Rectangle {
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 9; height: 9; radius: 4.5
                        color: form.draft.categoryId !== ""
                               ? CategoryPalette.colorOf(form.draft.categoryId, form.draft.category,
                                                         CalendarDataProvider.storedColor(form.draft.categoryId)).solid
                               : Theme.textFaint
                    }
                    MenuPopup {
                        id: picker
                        width: 240
                        maxHeight: 300
                        ScrollView {
                            anchors.fill: parent
                            contentWidth: availableWidth
                            CategoryPicker {
                                width: parent.width
                                actions: form.categories
                                activeName: form.draft.category
                                scope: "calendar-create"
                                onChosen: (name) => {
                                    form.draft.category = name
                                    picker.close()
                                }
                            }
                        }
                    }
                }
                CheckOption {
                    id: asTask
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Fixar como tarefa"
                    checked: form.draft.asTask
                    // The draft holds the choice; the box follows it again
                    // after each toggle (a reset turns it back on).
                    onToggled: {
                        form.draft.asTask = asTask.checked
                        asTask.checked = Qt.binding(() => form.draft.asTask)
                    }
                }
            }

            Row {
                anchors.right: parent.right
                spacing: 8
                OutlineButton {
                    text: "Cancelar"
                    enabled: !form.draft.creating
                    onClicked: form.dismiss()
                }
                PrimaryButton {
                    text: form.draft.creating ? "Criando" : "Criar"
                    busy: form.draft.creating
                    enabled: form.draft.canCreate
                    onClicked: form.create()
                }
            }
        }
    }

    function editTimes() {
        editingTimes = true
        startField.text = draft.startText
        endField.text = draft.endText
        startField.forceActiveFocus()
        startField.selectAll()
    }
}
