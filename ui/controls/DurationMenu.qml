pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The eight durations, 5 min (a quick task) to 3h, labelled as the screen
// that opens it writes them.
MenuPopup {
    id: dropdown
    // Each choice: {label, minutes}.
    required property var choices
    property int current: 5
    signal chosen(int minutes)
    width: 120

    ScrollView {
        anchors.fill: parent
        contentWidth: availableWidth
        Column {
            width: parent.width
            Repeater {
                model: dropdown.choices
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
}
