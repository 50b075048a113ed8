pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A task of the view-switch scene's day list.
Rectangle {
    id: row
    required property string title
    required property string line
    required property color dot
    width: 460
    height: 34
    radius: 8
    color: Theme.sceneSurface

    Rectangle {
        x: 12; y: 13.5
        width: 7; height: 7; radius: 3.5
        color: row.dot
    }
    SceneLabel {
        x: 27; y: 4
        text: row.title
        font.pixelSize: 11
        font.weight: Font.Medium
    }
    SceneLabel {
        x: 27; y: 19
        text: row.line
        color: Theme.sceneMuted
        font.pixelSize: 9
    }
    Rectangle {
        x: row.width - 24; y: 11
        width: 12; height: 12; radius: 6
        color: "transparent"
        border.color: Theme.sceneMuted
        border.width: 1.2
    }
}
