pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Fourteen bars that shorten as the microphone hears more: the newest
// loudness at the right. Reads the recorder at most every 55 ms, and only
// while active and on screen.
Item {
    id: meter
    required property VoiceRecorder recorder
    property bool active: false
    property color color: Theme.textMuted
    implicitWidth: 14 * 4 - 2
    implicitHeight: 16
    Accessible.ignored: true

    LevelHistory { id: history }

    onActiveChanged: if (active) history.reset()

    Timer {
        interval: 55
        repeat: true
        running: meter.active && meter.visible
        onTriggered: history.push(Math.max(...meter.recorder.sampleLevels(4)))
    }

    Row {
        height: meter.height
        spacing: 2
        Repeater {
            model: 14
            delegate: Rectangle {
                required property int index
                y: (meter.height - height) / 2
                width: 2
                radius: 1
                color: meter.color
                height: meter.height * (meter.active ? history.barHeight(history.values[index]) : 1)
                Behavior on height { NumberAnimation { duration: 150 } }
            }
        }
    }
}
