pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Mavi is writing: three dots pulsing one after the other, only while shown.
Row {
    id: dots
    spacing: 4
    Accessible.role: Accessible.StaticText
    Accessible.name: "Mavi está escrevendo"

    Repeater {
        model: 3
        delegate: Rectangle {
            id: dot
            required property int index
            width: 4
            height: 4
            radius: 2
            color: Theme.typingDot
            opacity: 0.2
            SequentialAnimation {
                running: dots.visible
                onRunningChanged: if (!running) dot.opacity = 0.2
                PauseAnimation { duration: dot.index * 220 }
                SequentialAnimation {
                    loops: Animation.Infinite
                    NumberAnimation { target: dot; property: "opacity"; from: 0.2; to: 0.7; duration: 560 }
                    NumberAnimation { target: dot; property: "opacity"; to: 0.2; duration: 560 }
                    PauseAnimation { duration: 280 }
                }
            }
        }
    }
}
