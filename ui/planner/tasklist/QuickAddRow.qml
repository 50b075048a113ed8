pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A new task for one group, at the group's end.
Item {
    id: quick
    required property TaskListController controller
    required property CategoryActions categories
    implicitHeight: entry.implicitHeight + 8
    NewTaskEntry {
        id: entry
        x: 48
        y: 4
        width: parent.width - 68
        controller: quick.controller
        categories: quick.categories
    }
}
