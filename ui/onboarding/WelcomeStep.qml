pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The first thing a new user sees.
Column {
    id: step
    signal started()
    spacing: 28

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 240
        height: 240

        // The halo: a violet disc of 320 px softened by a 64 px blur.
        SoftGlow {
            id: halo
            anchors.centerIn: parent
            radius: 160
            spread: 64
            color: Theme.halo
            opacity: 0
            scale: 0.6
            // "orvalo-halo": appears over 2.6 s ...
            SequentialAnimation {
                id: appear
                running: true
                ParallelAnimation {
                    SequentialAnimation {
                        NumberAnimation { target: halo; property: "opacity"; to: 0.7 * 0.3; duration: 1560; easing.type: Easing.OutQuad }
                        NumberAnimation { target: halo; property: "opacity"; to: 0.5 * 0.3; duration: 1040; easing.type: Easing.OutQuad }
                    }
                    SequentialAnimation {
                        NumberAnimation { target: halo; property: "scale"; to: 1.05; duration: 1560; easing.type: Easing.OutQuad }
                        NumberAnimation { target: halo; property: "scale"; to: 1; duration: 1040; easing.type: Easing.OutQuad }
                    }
                }
            }
            // ... then "orvalo-halo-breathe" for as long as it shows: a
            // 5 s in-out swell of a blurred disc, stepped at the slow
            // ambient pace (a few pixels of a soft edge at a time).
            AmbientClock {
                active: !appear.running
                period: 5000
                stepMs: Theme.slowAmbientFrameMs
                onTick: elapsed => {
                    const half = elapsed < 2500 ? elapsed / 2500 : 2 - elapsed / 2500
                    const eased = half < 0.5 ? 2 * half * half : 1 - 2 * (1 - half) * (1 - half)
                    halo.opacity = (0.5 + 0.1 * eased) * 0.3
                    halo.scale = 1 + 0.05 * eased
                }
            }
        }

        LogoMark {
            id: logo
            size: 128
            anchors.centerIn: parent
            opacity: 0
            scale: 0.92
            transform: Translate { id: rise; y: 12 }
            // "orvalo-logo-rise"
            ParallelAnimation {
                running: true
                NumberAnimation { target: logo; property: "opacity"; to: 1; duration: 720; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
                NumberAnimation { target: logo; property: "scale"; to: 1; duration: 1200; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
                NumberAnimation { target: rise; property: "y"; to: 0; duration: 1200; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
            }
        }
    }

    Text {
        id: title
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Bem-vindo(a) ao Orvalo"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        color: Theme.text
        font.family: Theme.displayFont
        font.pixelSize: 32
        opacity: 0
        transform: Translate { id: titleShift; y: 8 }
        // "orvalo-fade-up" after 0.5 s
        SequentialAnimation {
            running: true
            PauseAnimation { duration: 500 }
            ParallelAnimation {
                NumberAnimation { target: title; property: "opacity"; to: 1; duration: 800 }
                NumberAnimation { target: titleShift; property: "y"; to: 0; duration: 800 }
            }
        }
    }

    PrimaryButton {
        id: begin
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Começar"
        enabled: false
        opacity: 0
        transform: Translate { id: beginShift; y: 8 }
        onClicked: step.started()
        SequentialAnimation {
            running: true
            PauseAnimation { duration: 1100 }
            ScriptAction { script: { begin.enabled = true; begin.forceActiveFocus() } }
            ParallelAnimation {
                NumberAnimation { target: begin; property: "opacity"; to: 1; duration: 300 }
                NumberAnimation { target: beginShift; property: "y"; to: 0; duration: 300 }
            }
        }
    }
}
