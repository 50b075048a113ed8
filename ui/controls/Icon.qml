pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// A small line icon drawn from a path on a 24 × 24 grid.
Item {
    id: icon
    property string name
    property color color: Theme.textMuted
    property real size: 16
    property real strokeWidth: 1.8
    property bool filled: false
    width: size
    height: size

    function pathFor(name: string): string {
        switch (name) {
        case "chevron-left": return "M15 6 L9 12 L15 18"
        case "chevron-right": return "M9 6 L15 12 L9 18"
        case "chevron-down": return "M6 9 L12 15 L18 9"
        case "close": return "M6 6 L18 18 M18 6 L6 18"
        case "mic": return "M12 3.5 A3 3 0 0 1 15 6.5 L15 11.5 A3 3 0 0 1 9 11.5 L9 6.5 A3 3 0 0 1 12 3.5 Z M5.5 11 A6.5 6.5 0 0 0 18.5 11 M12 17.5 L12 20.5"
        case "arrow-up": return "M12 19 L12 5 M6 11 L12 5 L18 11"
        case "expand": return "M14 4.5 L19.5 4.5 L19.5 10 M19.5 4.5 L13.5 10.5 M10 19.5 L4.5 19.5 L4.5 14 M4.5 19.5 L10.5 13.5"
        case "history": return "M4.5 12 A7.5 7.5 0 1 0 6.7 6.7 M4.5 4.5 L4.5 8.5 L8.5 8.5 M12 8 L12 12 L15 14"
        case "compose": return "M12 5 L5 5 L5 19 L19 19 L19 12 M10 14 L10.5 11 L17.5 4 L20 6.5 L13 13.5 Z"
        case "plus": return "M12 5 L12 19 M5 12 L19 12"
        case "check": return "M5 12.5 L10 17 L19 7.5"
        case "play": return "M9 6.5 L18 12 L9 17.5 Z"
        case "trash": return "M5 7 L19 7 M10 7 L10 4.5 L14 4.5 L14 7 M7 7 L8 19.5 L16 19.5 L17 7"
        case "calendar": return "M4.5 6.5 L19.5 6.5 L19.5 19.5 L4.5 19.5 Z M4.5 10.5 L19.5 10.5 M8.5 4 L8.5 8 M15.5 4 L15.5 8"
        case "tag": return "M4 12.5 L11.5 5 L19 5 L19 12.5 L11.5 20 Z M15 9 L15.2 9.2"
        case "comment": return "M5 5.5 L19 5.5 L19 15.5 L11 15.5 L7 19 L7 15.5 L5 15.5 Z"
        case "menu": return "M5 7 L19 7 M5 12 L19 12 M5 17 L19 17"
        case "sidebar": return "M4 5 L20 5 L20 19 L4 19 Z M10 5 L10 19"
        case "pencil": return "M5 19 L5.5 15.5 L15.5 5.5 L18.5 8.5 L8.5 18.5 Z"
        case "today": return "M12 4.5 L12 12 L16.5 14.5 M12 21 A9 9 0 1 1 12 3 A9 9 0 1 1 12 21"
        case "list": return "M9 7 L19 7 M9 12 L19 12 M9 17 L19 17 M5 7 L5.2 7 M5 12 L5.2 12 M5 17 L5.2 17"
        case "grid": return "M4.5 4.5 L19.5 4.5 L19.5 19.5 L4.5 19.5 Z M4.5 9.5 L19.5 9.5 M9.5 9.5 L9.5 19.5 M14.5 9.5 L14.5 19.5"
        case "mail": return "M4 6.5 L20 6.5 L20 18 L4 18 Z M4 7 L12 13 L20 7"
        case "chat": return "M12 20 A8 8 0 1 0 5.2 16.2 L4 20 L8 18.8 A8 8 0 0 0 12 20"
        default: return ""
        }
    }

    // A fresh Shape each time the icon enters a window. Qt 6.4's software
    // renderer keeps a pointer to a Shape's old scene graph node after the
    // item leaves the window (a popup closing does that); a new node at the
    // same address is taken for the old one and the next change of colour
    // indexes paths it does not have, crashing the window. A hidden icon
    // has none: lists hold many that only show on hover.
    Repeater {
        model: icon.Window.window !== null && icon.visible ? 1 : 0
        delegate: Shape {
            width: icon.width
            height: icon.height
            scale: icon.size / 24
            transformOrigin: Item.TopLeft
            ShapePath {
                strokeColor: icon.filled ? "transparent" : icon.color
                fillColor: icon.filled ? icon.color : "transparent"
                strokeWidth: icon.strokeWidth
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: icon.pathFor(icon.name) }
            }
        }
    }
}
