import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Orvalo

// Mavi in the onboarding: a round mark in her gradient with a pink glow.
Item {
    id: mavi
    property real size: 84
    width: size
    height: size

    Rectangle {
        id: disc
        anchors.fill: parent
        radius: width / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "#f6b98c" }
            GradientStop { position: 0.48; color: "#e0709b" }
            GradientStop { position: 1; color: "#8f7bd8" }
        }
        rotation: 45
    }
    GE.Glow {
        anchors.fill: disc
        source: disc
        radius: 16
        samples: 33
        color: Qt.rgba(0.88, 0.44, 0.61, 0.45)
        z: -1
    }
}
