pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "view-switch": a mock-up of the calendar page whose view switch is
// pressed ("Calendário"), then its day count (three days). Drawn on a
// 640 × 360 canvas; the carousel scales it.
Item {
    id: scene
    // Whether the scene plays: its place shows in a window that shows.
    property bool running: false
    width: 640
    height: 360
    clip: true

    ViewSwitchTimeline {
        id: timeline
        running: scene.running
    }
    readonly property int frame: timeline.frame
    readonly property bool playing: timeline.running

    Item {
        anchors.fill: parent
        opacity: timeline.opacity
        visible: opacity > 0

        Rectangle {
            anchors.fill: parent
            color: Theme.scenePage
        }

        // Everything zooms in on the switch's "Calendário" half and out again.
        Item {
            width: 640
            height: 360
            transform: Scale {
                origin.x: 582
                origin.y: 23
                xScale: timeline.zoom
                yScale: timeline.zoom
            }

            MockTaskPanel {}
            MockHeader {
                calendarView: timeline.calendarView
                threeDays: timeline.threeDays
            }

            MockDayList {
                x: 164; y: 46
                visible: !timeline.calendarView
            }
            MockTimeGrid {
                x: 164; y: 46
                visible: timeline.calendarView
                threeDays: timeline.threeDays
            }

            // The assistant's bar, small, in the bottom right corner.
            Rectangle {
                x: 640 - 16 - width; y: 360 - 14 - height
                width: 190; height: 30; radius: 15
                color: Theme.sceneSurface
                border.color: Theme.sceneLine
                SceneLabel {
                    x: 14
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Descarregue aqui…"
                    color: Theme.sceneMuted
                    font.pixelSize: 9
                }
                Rectangle {
                    x: 146
                    anchors.verticalCenter: parent.verticalCenter
                    width: 6; height: 6; radius: 3
                    color: Theme.sceneAccent
                }
                Rectangle {
                    x: parent.width - 4 - width
                    anchors.verticalCenter: parent.verticalCenter
                    width: 22; height: 22; radius: 11
                    color: Theme.focus
                    SceneLabel {
                        anchors.centerIn: parent
                        text: "↑"
                        color: Theme.scenePage
                        font.pixelSize: 11
                        font.weight: Font.Bold
                    }
                }
            }

            // Rings that mark what the pointer presses: 1.5 units wide, 5
            // units outside the pill.
            Rectangle {
                x: 512 - 5; y: 12 - 5
                width: 96 + 10; height: 22 + 10; radius: 16
                color: "transparent"
                border.color: Theme.sceneAccent
                border.width: 1.5
                opacity: timeline.switchRing
                visible: opacity > 0
            }
            Rectangle {
                x: 452 - 5; y: 12 - 5
                width: 52 + 10; height: 22 + 10; radius: 16
                color: "transparent"
                border.color: Theme.sceneAccent
                border.width: 1.5
                opacity: timeline.dayCountRing
                visible: opacity > 0
            }

            ScenePointer {
                x: timeline.pointer.x
                y: timeline.pointer.y
                scale: timeline.pointerScale
                opacity: timeline.pointerOpacity
                visible: opacity > 0
            }
        }
    }
}
