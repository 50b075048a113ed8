pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A part of the task list that a dragged task can land on; the list
// decides whether it may and what landing does.
DropArea {
    id: area
    required property TaskListController controller
    property int section: TaskListController.Backlog
    property string group
    property var groupCategory: ""
    readonly property string categoryKey: typeof groupCategory === "string" ? groupCategory : ""
    keys: ["application/x-orvalo-task"]

    // The list keeps rows that left it for reuse; kept, they are out of it,
    // on the accessibility bus too (it reads a kept row as showing).
    ListView.onPooled: visible = false
    ListView.onReused: visible = true

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        radius: 8
        color: Theme.focusSoft
        visible: area.containsDrag && area.controller.dropHover === "backlog"
    }

    onEntered: (drag) => {
        const target = controller.dropTarget(section, group, categoryKey, TaskDragProvider.draggingTask)
        drag.accepted = target !== ""
        controller.dropHover = target
    }
    onExited: controller.dropHover = ""
    onDropped: (drop) => {
        controller.edits.drop(section, group, categoryKey, TaskDragProvider.draggingTask)
        drop.accept()
    }
}
