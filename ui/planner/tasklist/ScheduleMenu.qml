pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Agendar para": today, tomorrow, next Monday, or a typed day; the task
// takes the first free slot of that day.
MenuPopup {
    id: dropdown
    required property TaskListController controller
    required property string taskId
    property bool typing: false
    width: 220
    onAboutToShow: {
        typing = false
        choices.model = controller.scheduleChoices()
    }

    Column {
        width: parent.width
        spacing: 2
        Text {
            text: "Agendar para"
            leftPadding: 10
            color: Theme.textFaint
            font.pixelSize: 11
            font.weight: Font.DemiBold
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Repeater {
            id: choices
            delegate: MenuEntry {
                required property var modelData
                text: modelData.label
                onClicked: {
                    dropdown.close()
                    dropdown.controller.edits.scheduleOn(dropdown.taskId, modelData.date)
                }
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.separator }
        MenuEntry {
            visible: !dropdown.typing
            text: "Outra data…"
            onClicked: {
                dropdown.typing = true
                dateField.forceActiveFocus()
            }
        }
        Row {
            visible: dropdown.typing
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
                    if (dropdown.controller.edits.scheduleOnTyped(dropdown.taskId, dateField.text)) {
                        dateField.text = ""
                        dropdown.close()
                    }
                }
            }
        }
    }
}
