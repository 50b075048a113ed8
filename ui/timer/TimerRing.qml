pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// The 176 px ring: a faint track and, from the top, the arc of what is
// left; inside, the countdown and what it means. A completed task fills
// the ring in green around a check mark.
Item {
    id: ring
    required property TaskTimer timer
    readonly property bool completed: timer.phase === TaskTimer.Completed
    property real shown: timer.ring

    width: 176
    height: 176

    // Counting down steps the arc a pixel at a time, nothing drawn between
    // ticks; only a ring that grows glides, over a second.
    NumberAnimation {
        id: glide
        target: ring
        property: "shown"
        duration: 1000
        easing.type: Easing.Linear
    }
    Connections {
        target: ring.timer
        function onRingChanged() {
            glide.stop()
            if (ring.timer.ringEases) {
                glide.from = ring.shown
                glide.to = ring.timer.ring
                glide.start()
            } else {
                ring.shown = ring.timer.ring
            }
        }
    }

    Shape {
        anchors.fill: parent
        // Drawn once per change into its own multisampled layer: smooth
        // edges without redrawing the rest of the window.
        layer.enabled: true
        layer.samples: 4
        ShapePath {
            strokeColor: Theme.hairline
            strokeWidth: 10
            fillColor: "transparent"
            PathAngleArc { centerX: 88; centerY: 88; radiusX: 83; radiusY: 83; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: ring.shown > 0.001 ? (ring.completed ? Theme.success : Theme.timerRing) : "transparent"
            strokeWidth: 10
            fillColor: "transparent"
            capStyle: ring.shown < 1 ? ShapePath.RoundCap : ShapePath.FlatCap
            PathAngleArc {
                centerX: 88; centerY: 88; radiusX: 83; radiusY: 83
                startAngle: -90
                sweepAngle: 360 * ring.shown
            }
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 6
        visible: !ring.completed

        CountdownText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.timer.timeText
            spokenText: ring.timer.spokenTime
            pixelSize: ring.timer.compactTime ? 2.25 * Theme.rem : 2.75 * Theme.rem
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: ring.timer.caption
            color: ring.timer.phase === TaskTimer.TimeUp ? Theme.focus : Theme.textMuted
            font.pixelSize: 11
            font.letterSpacing: 1.6
            font.capitalization: Font.AllUppercase
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    Column {
        anchors.centerIn: parent
        spacing: 4
        visible: ring.completed

        BoundLoader {
            anchors.horizontalCenter: parent.horizontalCenter
            active: ring.completed
            width: 80
            height: 80
            sourceComponent: checkComponent
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "concluída"
            color: Theme.success
            font.pixelSize: 11
            font.letterSpacing: 1.6
            font.capitalization: Font.AllUppercase
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
    Component { id: checkComponent; CheckMark { size: 80 } }
}
