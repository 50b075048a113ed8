pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The event card's action row, and the delete and reschedule choices that
// open under it, or, near the window's bottom edge, above the whole card
// (`frame`), so that they never cover what the card shows.
Item {
    id: actions
    required property EventCardController controller
    property Item frame: actions
    signal closeRequested()
    implicitHeight: 32

    function reset() {
        deleteChoices.close()
        rescheduleChoices.close()
    }
    function openDeleteChoices() {
        if (!controller.canDelete)
            return
        if (!controller.isTask) {
            controller.removeEvent()
            closeRequested()
            return
        }
        rescheduleChoices.close()
        deleteChoices.open()
    }
    // The keyboard's Delete asks first: the task's choices, or the button
    // that deletes an event.
    function askToDelete() {
        if (controller.isTask)
            openDeleteChoices()
        else if (controller.canDelete)
            deleteButton.forceActiveFocus()
    }

    component ActionButton: IconButton {
        width: 32
        height: 32
        iconSize: 17
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 6
        ActionButton {
            visible: actions.controller.canStart
            iconName: "play"
            filled: true
            iconColor: Theme.play
            hoverColor: Theme.timerRing
            tooltip: "Iniciar tarefa (abre a janela do timer)"
            Accessible.name: "Iniciar tarefa"
            onClicked: {
                actions.controller.startTask()
                actions.closeRequested()
            }
        }
        ActionButton {
            visible: actions.controller.canComplete
            iconName: "check"
            iconColor: Theme.success
            hoverColor: Theme.successSolid
            tooltip: "Marcar como concluído"
            onClicked: {
                actions.controller.markAsCompleted()
                actions.closeRequested()
            }
        }
        ActionButton {
            id: rescheduleButton
            visible: actions.controller.canReschedule
            iconName: "calendar"
            tooltip: "Reagendar"
            onClicked: {
                deleteChoices.close()
                if (rescheduleChoices.opened)
                    rescheduleChoices.close()
                else
                    rescheduleChoices.open()
            }
        }
        ActionButton {
            id: deleteButton
            visible: actions.controller.canDelete
            iconName: "trash"
            iconColor: Theme.danger
            hoverColor: Theme.dangerSolid
            tooltip: "Excluir"
            onClicked: deleteChoices.opened ? deleteChoices.close() : actions.openDeleteChoices()
        }
    }

    MenuPopup {
        id: deleteChoices
        width: 250
        x: (actions.width - width) / 2
        opener: actions.frame
        Column {
            id: deleteColumn
            width: parent.width
            MenuEntry {
                text: "Excluir agendamento"
                onClicked: {
                    deleteChoices.close()
                    actions.controller.removeEvent()
                    actions.closeRequested()
                }
            }
            MenuEntry {
                text: "Excluir tarefa e agendamento"
                textColor: Theme.danger
                onClicked: {
                    deleteChoices.close()
                    actions.controller.removeEventAndTask()
                    actions.closeRequested()
                }
            }
        }
    }

    MenuPopup {
        id: rescheduleChoices
        property bool typing: false
        width: 220
        x: (actions.width - width) / 2
        opener: actions.frame
        onAboutToShow: {
            typing = false
            dateField.text = ""
            days.model = actions.controller.rescheduleChoices()
        }
        function choose(day: date) {
            rescheduleChoices.close()
            actions.controller.reschedule(day)
        }
        Connections {
            target: actions.controller
            function onRescheduleDone() { actions.closeRequested() }
        }
        Column {
            id: rescheduleColumn
            width: parent.width
            spacing: 2
            Text {
                text: "Reagendar para"
                leftPadding: 10
                color: Theme.textFaint
                font.pixelSize: 11
                font.weight: Font.DemiBold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                id: days
                delegate: MenuEntry {
                    required property var modelData
                    text: modelData.label
                    onClicked: rescheduleChoices.choose(modelData.date)
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.separator }
            MenuEntry {
                visible: !rescheduleChoices.typing
                text: "Outra data…"
                onClicked: {
                    rescheduleChoices.typing = true
                    dateField.forceActiveFocus()
                }
            }
            Row {
                visible: rescheduleChoices.typing
                width: parent.width
                spacing: 6
                FormField {
                    id: dateField
                    width: parent.width - ok.width - 6
                    placeholderText: "dd/mm/aaaa"
                    topPadding: 6
                    bottomPadding: 6
                    leftPadding: 8
                    font.pixelSize: 13
                    onAccepted: ok.clicked()
                }
                TextButton {
                    id: ok
                    text: "Ok"
                    enabled: dateField.text.trim() !== ""
                    onClicked: {
                        if (actions.controller.rescheduleTyped(dateField.text))
                            rescheduleChoices.close()
                    }
                }
            }
        }
    }
}
