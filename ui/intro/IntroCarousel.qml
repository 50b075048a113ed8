pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The introduction: two slides, each an animated scene of the product's
// own screens with a title and a sentence, over the whole window. It ends
// only with "Entendi" on the last slide or "Pular"; both call `done`.
Item {
    id: carousel
    signal done()

    // Scenes play while the carousel is on screen in a window that shows.
    readonly property bool playing: visible && Window.visibility !== Window.Hidden
                                    && Window.visibility !== Window.Minimized

    IntroSlides {
        id: slides
        // "Pular" leaves with the first slide: keep the keyboard on the card.
        onIndexChanged: if (last) next.forceActiveFocus()
    }

    Backdrop { anchors.fill: parent }

    // The background moves the window; a click beside the card does nothing.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        hoverEnabled: true
        onWheel: wheel => wheel.accepted = true
        DragHandler {
            target: null
            onActiveChanged: if (active && carousel.Window.window) carousel.Window.window.startSystemMove()
        }
    }

    Rectangle {
        id: card
        objectName: "introCard"
        anchors.centerIn: parent
        // As wide as the window allows, and never taller than it: the scene
        // keeps its proportions above the words and buttons.
        width: Math.min(42 * Theme.rem, parent.width - 48,
                        (parent.height - 48 - Theme.introTextRoom) * 640 / 360)
        height: content.implicitHeight
        radius: 20
        color: Theme.panel
        Accessible.role: Accessible.Dialog
        Accessible.name: slides.title

        Keys.onRightPressed: slides.move(1)
        Keys.onLeftPressed: slides.move(-1)

        // Presses on the card neither move the window nor reach the scene.
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
        }

        Column {
            id: content
            width: parent.width
            bottomPadding: 24

            Item {
                id: stage
                width: parent.width
                height: Math.round(width * 360 / 640)
                readonly property real zoom: width / 640

                // The scene draws in a surface of its own, inside the card's
                // edge: its frames then redraw only its own pixels.
                SceneSurface {
                    x: 1
                    y: 1
                    width: parent.width - 2
                    height: parent.height - 1
                    color: Theme.panel
                    topRadius: card.radius - 1
                    // A new slide's scene starts at its first frame.
                    content: BoundLoader {
                        objectName: "introScene"
                        x: -1
                        y: -1
                        width: 640
                        height: 360
                        scale: stage.zoom
                        transformOrigin: Item.TopLeft
                        sourceComponent: slides.scene === IntroSlides.PlayTimer ? playTimer : viewSwitch
                    }
                }
                Component {
                    id: viewSwitch
                    ViewSwitchScene { running: carousel.playing }
                }
                Component {
                    id: playTimer
                    PlayTimerScene { running: carousel.playing }
                }
            }

            Text {
                objectName: "introTitle"
                x: 28
                topPadding: 22
                width: parent.width - 56
                text: slides.title
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: 22
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                objectName: "introBody"
                x: 28
                topPadding: 8
                width: parent.width - 56
                text: slides.body
                color: Theme.textMuted
                font.pixelSize: 14
                lineHeight: 1.6
                wrapMode: Text.WordWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }

            Item {
                width: parent.width
                height: 24 + buttons.height

                Row {
                    objectName: "introDots"
                    x: 28
                    anchors.verticalCenter: buttons.verticalCenter
                    spacing: 6
                    Accessible.role: Accessible.StaticText
                    Accessible.name: (slides.index + 1) + " de " + slides.count
                    Repeater {
                        model: slides.count
                        Rectangle {
                            required property int index
                            readonly property bool current: index === slides.index
                            width: current ? 18 : 6
                            height: 6
                            radius: 3
                            color: current ? Theme.focus : Theme.slideDot
                        }
                    }
                }

                Row {
                    id: buttons
                    anchors.right: parent.right
                    anchors.rightMargin: 28
                    anchors.bottom: parent.bottom
                    spacing: 10
                    TextButton {
                        id: skip
                        objectName: "introSkip"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: !slides.last
                        text: "Pular"
                        onClicked: carousel.done()
                        // The page behind is out of the keyboard's reach.
                        KeyNavigation.tab: next
                        KeyNavigation.backtab: next
                    }
                    PrimaryButton {
                        id: next
                        objectName: "introNext"
                        text: slides.last ? "Entendi" : "Próximo"
                        fill: Theme.focus
                        focusColor: visualFocus ? Theme.light : Theme.focus
                        focus: true
                        KeyNavigation.tab: skip.visible ? skip : next
                        KeyNavigation.backtab: skip.visible ? skip : next
                        onClicked: {
                            if (slides.last)
                                carousel.done()
                            else
                                slides.move(1)
                        }
                    }
                }
            }
        }

        // The card's edge, around the scene's surface.
        Rectangle {
            anchors.fill: parent
            radius: card.radius
            color: "transparent"
            border.color: Theme.border
        }
    }

    Component.onCompleted: next.forceActiveFocus()
}
