pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// "play-timer": a task of today is started with its play button, and the
// floating task window appears and counts down. Drawn on a 640 × 360
// canvas; the carousel scales it.
Item {
    id: scene
    // Whether the scene plays: its place shows in a window that shows.
    property bool running: false
    width: 640
    height: 360
    clip: true

    PlayTimerTimeline {
        id: timeline
        running: scene.running
    }
    readonly property int frame: timeline.frame
    readonly property bool playing: timeline.running

    Rectangle {
        anchors.fill: parent
        color: Theme.sceneBackground
    }

    SceneLabel {
        x: 28; y: 28
        text: "hoje"
        color: Theme.sceneMuted
        font.pixelSize: 12
    }

    // Today's tasks: the one about to start, and a later one.
    Rectangle {
        id: card
        x: 28; y: 50
        width: 584
        height: 113
        radius: 14
        color: Theme.sceneSurface

        Rectangle {
            x: 18; y: 30
            width: 8; height: 8; radius: 4
            color: Theme.sceneCategory0
        }
        SceneLabel {
            x: 36; y: 15
            text: "Revisar relatório"
            font.pixelSize: 14
            font.weight: Font.Medium
        }
        SceneLabel {
            x: 36; y: 37
            text: "09:00 · 25 min"
            color: Theme.sceneMuted
            font.pixelSize: 11
        }

        // The play button (its centre is the scene's (578, 84)), with the
        // halo of the press behind it.
        Rectangle {
            x: playButton.x - 8; y: playButton.y - 8
            width: 50; height: 50; radius: 25
            color: Theme.sceneAccentSoft
            opacity: timeline.halo
            visible: opacity > 0
        }
        Rectangle {
            id: playButton
            x: 533; y: 17
            width: 34; height: 34; radius: 17
            color: Theme.sceneAccent
            scale: timeline.buttonScale
            Shape {
                x: 13; y: 10.5
                width: 11; height: 13
                // Closed: the OpenGL path fills no open one.
                ShapePath {
                    fillColor: Theme.scenePage
                    strokeWidth: -1
                    PathSvg { path: "M0 0 L11 6.5 L0 13 Z" }
                }
            }
        }

        Rectangle {
            x: 18; y: 68
            width: card.width - 36; height: 1
            color: Theme.sceneLine
        }
        Item {
            y: 69
            width: card.width; height: 44
            opacity: 0.55
            Rectangle {
                x: 18; y: 18
                width: 8; height: 8; radius: 4
                color: Theme.sceneCategory1
            }
            SceneLabel {
                x: 36; y: 13
                text: "Academia"
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
    }

    // The floating task window, rising into the bottom right corner.
    Item {
        id: taskWindow
        width: 168
        height: 128
        x: scene.width - 28 - width
        y: scene.height - 24 - height + timeline.windowOffset
        opacity: timeline.windowOpacity
        scale: timeline.windowScale
        visible: opacity > 0

        // A deep shadow, as layers of faint rounded shapes rather than a blur.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: 4 + 5 * index
                x: -spread; y: -spread + 10
                width: taskWindow.width + 2 * spread
                height: taskWindow.height + 2 * spread
                radius: 16 + spread
                color: Theme.sceneShadow
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.sceneRaised
            border.color: Theme.sceneLine
        }
        SceneLabel {
            y: 12
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Revisar relatório"
            color: Theme.sceneMuted
            font.pixelSize: 10
        }
        Rectangle {
            x: (parent.width - width) / 2; y: 36
            width: 74; height: 74; radius: 37
            color: "transparent"
            border.width: 5
            border.color: Theme.sceneAccent
            SceneLabel {
                anchors.centerIn: parent
                text: timeline.countdown
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
        }
    }

    ScenePointer {
        x: timeline.pointer.x
        y: timeline.pointer.y
        arrowHeight: 22
        fill: Theme.sceneText
        opacity: timeline.pointerOpacity
        visible: opacity > 0
    }
}
