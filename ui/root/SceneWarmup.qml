import QtQuick
import Orvalo

// One of each kind of drawing the planner's page does — a rounded, smoothed
// rectangle, text, a picture — a few pixels in size, under an opaque cover
// of the window's own colour: drawn, so their shaders are compiled, and
// never seen (see WeekGate).
Item {
    width: 12
    height: 12

    Rectangle {
        width: 6
        height: 6
        radius: 3
        color: Theme.border
    }
    Text {
        x: 2
        text: "a"
        font.pixelSize: 9
        color: Theme.text
        Accessible.ignored: true
    }
    LogoMarkImage {
        x: 6
        width: 6
        height: 6
    }
    Rectangle {
        anchors.fill: parent
        color: Theme.appBackground
    }
}
