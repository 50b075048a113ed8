pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The view-switch scene's calendar view: hours down the left, one or three
// day columns, an evening task and the current-time line.
Item {
    id: grid
    required property bool threeDays
    width: 460
    height: 300

    readonly property real hourHeight: 34
    readonly property real firstHourY: 30
    readonly property real columnsX: 32
    readonly property int columns: threeDays ? 3 : 1
    readonly property real columnWidth: (width - columnsX) / columns
    // 14h to 21h: the evening task sits below the labelled hours.
    function hourY(hour: real): real { return firstHourY + (hour - 14) * hourHeight }

    Repeater {
        model: 8
        Rectangle {
            required property int index
            x: grid.columnsX
            y: grid.hourY(14 + index)
            width: grid.width - grid.columnsX
            height: 1
            color: Theme.sceneLine
        }
    }
    Repeater {
        model: 5
        SceneLabel {
            required property int index
            y: grid.hourY(14 + index) - height / 2
            text: (14 + index) + "h"
            color: Theme.sceneMuted
            font.pixelSize: 8
        }
    }

    Repeater {
        model: ListModel {
            ListElement { label: "sex 31" }
            ListElement { label: "sáb 1" }
            ListElement { label: "dom 2" }
        }
        Item {
            id: column
            required property int index
            required property string label
            visible: index < grid.columns
            x: grid.columnsX + index * grid.columnWidth
            width: grid.columnWidth
            height: grid.height
            Rectangle {
                width: 1; height: parent.height
                color: Theme.sceneLine
            }
            SceneLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 4
                text: column.label
                color: column.index === 0 ? Theme.sceneText : Theme.sceneMuted
                font.pixelSize: 9
                font.weight: Font.Medium
            }
        }
    }

    // The evening task, in the first column.
    Rectangle {
        x: grid.columnsX + 3
        y: grid.hourY(20) + 1
        width: grid.columnWidth - 6
        height: grid.hourHeight - 2
        radius: 4
        color: Theme.sceneCategory1Fill
        Rectangle {
            width: 3; height: parent.height; radius: 1.5
            color: Theme.sceneCategory1
        }
        SceneLabel {
            x: 9; y: 4
            width: parent.width - 14
            text: "Arrumar mala…"
            font.pixelSize: 9
            font.weight: Font.Medium
        }
        SceneLabel {
            x: 9; y: 17
            text: "20:00 – 21:00"
            color: Theme.sceneMuted
            font.pixelSize: 8
        }
    }

    // Now, in the first column.
    Rectangle {
        x: grid.columnsX
        y: grid.hourY(15.6) - 1
        width: grid.columnWidth
        height: 1.5
        color: Theme.sceneNowLine
    }
    Rectangle {
        x: grid.columnsX - 3
        y: grid.hourY(15.6) - 3.25
        width: 6; height: 6; radius: 3
        color: Theme.sceneNowLine
    }
}
