pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The eight durations: 5 min (a quick task) to 3h.
MenuPopup {
    id: dropdown
    required property TaskListController controller
    property int current: 5
    signal chosen(int minutes)
    width: 120

    Column {
        width: parent.width
        Repeater {
            model: dropdown.controller.durationChoices
            delegate: MenuEntry {
                required property var modelData
                text: modelData.label
                current: modelData.minutes === dropdown.current
                onClicked: {
                    dropdown.close()
                    dropdown.chosen(modelData.minutes)
                }
            }
        }
    }
}
