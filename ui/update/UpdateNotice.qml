pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Where the update notice appears: the main window's bottom-right corner,
// 16 px in from both edges, above the page. Nothing of the panel exists
// while there is nothing to show.
Item {
    id: corner
    anchors.fill: parent

    BoundLoader {
        fill: false
        anchors { right: parent.right; bottom: parent.bottom; margins: 16 }
        width: item ? item.implicitWidth : 0
        height: item ? item.implicitHeight : 0
        active: AutoUpdate.shown
        sourceComponent: panel
    }
    Component { id: panel; UpdatePanel {} }
}
