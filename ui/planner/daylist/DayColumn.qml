pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// One day of the list: with several days, its heading first; then its
// periods with their rows.
Item {
    id: column
    required property Item view
    required property DayListController list
    required property CalendarView calendarView
    required property CategoryActions categories
    required property int index
    required property string dayKey
    required property string heading
    required property bool isToday
    required property DayRowModel rows
    // The list goes before its columns when the view is torn down.
    readonly property bool several: list !== null && list.dayCount > 1

    // Columns are separated by lines.
    Rectangle {
        visible: column.several && column.index > 0
        width: 1
        height: parent.height
        color: Theme.separator
    }

    // With several days, the day's name heads its column.
    Row {
        id: heading
        visible: column.several
        x: 12
        height: column.several ? 44 : 0
        spacing: 6
        Text {
            id: dayName
            anchors.verticalCenter: parent.verticalCenter
            text: column.heading
            color: column.isToday ? Theme.focus : Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 17
            Accessible.role: Accessible.Heading
            Accessible.name: column.heading + (column.isToday ? ", hoje" : "")
        }
        Text {
            visible: column.isToday
            anchors.baseline: dayName.baseline
            text: "hoje"
            color: Theme.focus
            font.pixelSize: 11
        }
    }

    ListView {
        id: lines
        anchors.fill: parent
        anchors.topMargin: heading.height + 4
        anchors.leftMargin: column.several ? 12 : 0
        anchors.rightMargin: column.several ? 12 : 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: column.rows
        reuseItems: false
        ScrollBar.vertical: ScrollBar {}
        delegate: DayLine {
            width: lines.width
            view: column.view
            list: column.list
            calendarView: column.calendarView
            categories: column.categories
            dayKey: column.dayKey
        }
    }
}
