pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A task's category menu: every category, and a field for a new one.
MenuPopup {
    id: menu
    required property TaskListController controller
    required property CategoryActions categories
    required property string taskId
    property string current
    width: 240
    maxHeight: 250
    onClosed: newName.text = ""

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: parent.width
            spacing: 4
            CategoryPicker {
                width: parent.width
                actions: menu.categories
                activeName: menu.current
                allowCreate: false
                onChosen: (name) => {
                    menu.close()
                    menu.controller.edits.changeCategory(menu.taskId, name)
                }
            }
            Rectangle { visible: CalendarDataProvider.categories.count > 0; width: parent.width; height: 1; color: Theme.separator }
            FormField {
                id: newName
                width: parent.width
                placeholderText: "Nova categoria..."
                topPadding: 6
                bottomPadding: 6
                leftPadding: 8
                font.pixelSize: 13
                onAccepted: {
                    if (text.trim() === "")
                        return
                    menu.controller.edits.changeCategory(menu.taskId, text)
                    menu.close()
                }
            }
        }
    }
}
