pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The dragged task's title, following the pointer.
Text {
    visible: TaskDragProvider.labelVisible
    x: TaskDragProvider.pointerX - width / 2
    y: TaskDragProvider.pointerY - height / 2
    width: Math.min(implicitWidth, 200)
    text: TaskDragProvider.draggingTask.title
    elide: Text.ElideRight
    maximumLineCount: 1
    color: Theme.text
    font.pixelSize: 14
    font.weight: Font.DemiBold
}
