pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A text of an introduction scene, in scene units.
Text {
    color: Theme.sceneText
    font.family: Theme.systemFont
    font.pixelSize: 10
    elide: Text.ElideRight
}
