pragma ComponentBehavior: Bound
import QtQuick

// Dragging this strip moves the window; the window manager performs the move.
Item {
    id: strip

    Accessible.role: Accessible.TitleBar
    Accessible.name: strip.Window.window ? strip.Window.window.title : ""

    DragHandler {
        target: null
        onActiveChanged: if (active && strip.Window.window) strip.Window.window.startSystemMove()
    }
}
