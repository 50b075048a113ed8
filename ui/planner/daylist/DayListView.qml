pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// "Lista": one day, or three side by side, split into morning, afternoon
// and evening; a single day with nothing on it shows the blank day.
Item {
    id: view
    required property CalendarView calendarView
    required property CategoryActions categories
    property bool framed: false

    readonly property DayListController list: DayListController {
        view: view.calendarView
        // "now" ticks only while somebody can see it.
        active: view.visible && view.Window.window !== null
                && view.Window.window.visibility !== Window.Minimized
                && view.Window.window.visibility !== Window.Hidden
    }

    BlankDay {
        anchors.fill: parent
        visible: view.list.blankDay
        view: view
        list: view.list
        categories: view.categories
    }

    // One day: 80% of the width, centred. Three: side by side, each at
    // least 220 px, scrolling sideways when narrow.
    Flickable {
        id: strip
        visible: !view.list.blankDay
        readonly property real wanted: view.list.dayCount === 1 || view.framed
                                       ? Math.min(view.width * 0.8, view.list.dayCount === 1 ? view.width : 1280)
                                       : view.width - 48
        width: Math.min(view.width, Math.max(wanted, 220 * view.list.dayCount))
        height: parent.height
        anchors.horizontalCenter: parent.horizontalCenter
        contentWidth: Math.max(width, 220 * view.list.dayCount)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        interactive: contentWidth > width
        ScrollBar.horizontal: ScrollBar { policy: strip.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

        Row {
            height: strip.height
            Repeater {
                model: view.list.columns
                delegate: DayColumn {
                    width: strip ? strip.contentWidth / view.list.dayCount : 0
                    height: strip.height
                    view: view
                    list: view.list
                    calendarView: view.calendarView
                    categories: view.categories
                }
            }
        }
    }
}
