import QtQuick

// The point that carries a task dragged from the task list; the list has
// one, moved by the row being dragged.
Item {
    property string taskId
    width: 1
    height: 1
    Drag.keys: ["application/x-orvalo-task"]
    Drag.mimeData: ({ "application/x-orvalo-task": taskId })
}
