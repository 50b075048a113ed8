pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Mavi's round mark: a disc in her gradient with a pink glow.
Item {
    id: mavi
    property real size: 84
    width: size
    height: size

    SoftGlow {
        anchors.centerIn: parent
        radius: mavi.size / 2
        spread: mavi.size * 0.2
        color: Theme.maviGlow
    }
    // The 135° gradient: a horizontal one turned by 45°.
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        rotation: 45
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.maviStart }
            GradientStop { position: 0.48; color: Theme.maviMiddle }
            GradientStop { position: 1; color: Theme.maviEnd }
        }
    }
}
