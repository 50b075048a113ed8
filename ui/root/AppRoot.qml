import QtQuick
import Orvalo

// One window's user interface. The task window gets no background and none
// of the main window's floating parts.
Item {
    id: root

    required property string route
    readonly property bool isTaskWindow: route === "/task-window"

    anchors.fill: parent

    Rectangle {
        anchors.fill: parent
        color: Theme.appBackground
        visible: !root.isTaskWindow
    }

    Loader {
        anchors.fill: parent
        active: root.isTaskWindow
        sourceComponent: TaskWindowScreen {}
    }

    WindowDragStrip {
        visible: !root.isTaskWindow
        z: Theme.layerDragStrip
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 28
    }
}
