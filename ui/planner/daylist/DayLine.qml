pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// One line of a day's column: a period heading, an item, the empty
// period's "Adicionar tarefa" or the new-task entry.
Item {
    id: line
    required property Item view
    required property DayListController list
    required property CalendarView calendarView
    required property CategoryActions categories
    required property string dayKey
    required property int kind
    required property int period
    required property string periodLabel
    required property int count
    required property int position
    required property string itemId
    required property string title
    required property date start
    required property date end
    required property string startText
    required property string endText
    required property string categoryName
    required property string categoryId
    required property string categoryColor
    required property bool isTask
    required property bool isGoogleEvent
    required property bool done
    required property bool inFocus
    required property bool lastOfDay
    required property bool lastInPeriod

    implicitHeight: holder.implicitHeight
    height: implicitHeight

    // Drops anywhere on a period land at the indicator.
    function dropHere() { line.list.dropAtIndicator() }

    BoundLoader {
        id: holder
        width: parent.width
        fill: false
        sourceComponent: {
            switch (line.kind) {
            case DayListController.PeriodHeader: return header
            case DayListController.ItemRow: return itemRow
            case DayListController.EmptyRow: return empty
            default: return entry
            }
        }
    }

    Component {
        id: header
        DayPeriodHeader {
            list: line.list
            dayKey: line.dayKey
            period: line.period
            label: line.periodLabel
            count: line.count
        }
    }
    Component {
        id: itemRow
        DayItemRow {
            view: line.view
            list: line.list
            calendarView: line.calendarView
            categories: line.categories
            dayKey: line.dayKey
            period: line.period
            position: line.position
            itemId: line.itemId
            title: line.title
            startText: line.startText
            endText: line.endText
            categoryName: line.categoryName
            categoryId: line.categoryId
            categoryColor: line.categoryColor
            isTask: line.isTask
            done: line.done
            inFocus: line.inFocus
            lastOfDay: line.lastOfDay
            lastInPeriod: line.lastInPeriod
        }
    }
    Component {
        id: empty
        DayEmptyRow {
            list: line.list
            dayKey: line.dayKey
            period: line.period
            label: line.periodLabel
        }
    }
    Component {
        id: entry
        DayEntry {
            view: line.view
            list: line.list
            categories: line.categories
        }
    }
}
