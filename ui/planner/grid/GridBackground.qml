pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// What the time grid draws under its cards: the hour labels and lines,
// the lines between days, and the pale blocks shown while loading.
Item {
    id: background
    required property WeeklyCalendarController calendar
    property bool loading: false

    // One slow pulse for every block; nothing runs when nothing loads.
    property real pulse: 0.03
    SequentialAnimation {
        running: background.loading && background.calendar.active
        loops: Animation.Infinite
        NumberAnimation {
            target: background; property: "pulse"; from: 0.03; to: 0.08; duration: 1800
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.45, 0, 0.55, 1, 1, 1]
        }
        NumberAnimation {
            target: background; property: "pulse"; from: 0.08; to: 0.03; duration: 1800
            easing.type: Easing.BezierSpline; easing.bezierCurve: [0.45, 0, 0.55, 1, 1, 1]
        }
    }

    // A line closes each hour; the label of every hour but midnight sits
    // centred on the line that begins it.
    Repeater {
        model: 24
        delegate: Rectangle {
            required property int index
            x: 56
            y: (index + 1) * 72 - 1
            width: background.width - 56
            height: 1
            color: Theme.hairline
        }
    }
    Repeater {
        model: background.calendar.hourLabels
        delegate: Text {
            required property int index
            required property string modelData
            width: 48
            y: (index + 1) * 72 - height / 2
            horizontalAlignment: Text.AlignRight
            text: modelData
            color: Theme.textFaint
            font.pixelSize: 11
        }
    }
    Repeater {
        model: background.calendar.dayCount
        delegate: Rectangle {
            required property int index
            x: 56 + index * background.calendar.columnWidth
            width: 1
            height: background.height
            color: Theme.hairline
        }
    }

    Repeater {
        model: background.loading ? background.calendar.dayCount : 0
        delegate: Item {
            id: column
            required property int index
            x: 56 + index * background.calendar.columnWidth
            width: background.calendar.columnWidth
            height: background.height
            Repeater {
                model: background.calendar.loadingBlocks(column.index)
                delegate: Rectangle {
                    required property var modelData
                    x: 4
                    y: modelData.y
                    width: column.width - 8
                    height: modelData.height
                    radius: 6
                    color: Theme.light
                    opacity: background.pulse
                }
            }
        }
    }
}
