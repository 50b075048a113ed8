import QtQuick
import QtQuick.Controls.Basic
import Qt5Compat.GraphicalEffects as GE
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

        // The blur needs room around the disc, or it is cut square.
        Item {
            id: halo
            anchors.centerIn: parent
            width: 320 + 160; height: 320 + 160
            opacity: 0
            scale: 0.6
            layer.enabled: true
            layer.effect: GE.FastBlur { radius: 64 }
            Rectangle {
                anchors.centerIn: parent
                width: 320; height: 320; radius: 160
                color: Theme.halo
            }
            // "orvalo-halo" then "orvalo-halo-breathe"
            SequentialAnimation {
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
                ParallelAnimation {
                    loops: Animation.Infinite
                    SequentialAnimation {
                        NumberAnimation { target: halo; property: "opacity"; to: 0.6 * 0.3; duration: 2500; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: halo; property: "opacity"; to: 0.5 * 0.3; duration: 2500; easing.type: Easing.InOutQuad }
                    }
                    SequentialAnimation {
                        NumberAnimation { target: halo; property: "scale"; to: 1.05; duration: 2500; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: halo; property: "scale"; to: 1; duration: 2500; easing.type: Easing.InOutQuad }
                    }
                }
            }
        }

        LogoMark {
            id: logo
            property real blur: 16
            size: 128
            anchors.centerIn: parent
            opacity: 0
            scale: 0.92
            transform: Translate { id: rise; y: 12 }
            layer.enabled: blur > 0
            layer.effect: GE.FastBlur { radius: logo.blur }
            // "orvalo-logo-rise"
            ParallelAnimation {
                running: true
                NumberAnimation { target: logo; property: "opacity"; to: 1; duration: 720; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
                NumberAnimation { target: logo; property: "scale"; to: 1; duration: 1200; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
                NumberAnimation { target: rise; property: "y"; to: 0; duration: 1200; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
                NumberAnimation { target: logo; property: "blur"; to: 0; duration: 720; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1] }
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
