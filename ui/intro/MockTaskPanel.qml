pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// The view-switch scene's task list panel: the product's name, the
// sections "PARA DEPOIS" and "ATRASADAS", and two late tasks of "Trabalho".
Item {
    width: 150
    height: 360

    Rectangle {
        x: parent.width - 1
        width: 1
        height: parent.height
        color: Theme.sceneLine
    }

    // The orb and the name.
    Shape {
        x: 12; y: 12
        width: 16; height: 16
        ShapePath {
            strokeWidth: -1
            fillGradient: RadialGradient {
                centerX: 8; centerY: 8
                focalX: 8; focalY: 8
                centerRadius: 8
                GradientStop { position: 0; color: Theme.sceneOrbLight }
                GradientStop { position: 0.62; color: Theme.sceneAccent }
                GradientStop { position: 1; color: Theme.sceneOrbDark }
            }
            PathAngleArc {
                centerX: 8; centerY: 8
                radiusX: 8; radiusY: 8
                startAngle: 0; sweepAngle: 360
            }
        }
    }
    Text {
        x: 34; y: 20 - height / 2
        text: "Orvalo"
        color: Theme.sceneText
        font.family: Theme.displayFont
        font.pixelSize: 14
    }

    SceneLabel {
        x: 12; y: 48
        text: "PARA DEPOIS  ⌄"
        color: Theme.sceneMuted
        font.pixelSize: 8
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
    }
    SceneLabel {
        x: 12; y: 64
        text: "+ Nova tarefa"
        color: Theme.sceneMuted
        font.pixelSize: 9
    }

    SceneLabel {
        x: 12; y: 92
        text: "ATRASADAS"
        color: Theme.sceneMuted
        font.pixelSize: 8
        font.weight: Font.DemiBold
        font.letterSpacing: 0.6
    }
    SceneLabel {
        x: 138 - width; y: 92
        text: "2"
        color: Theme.sceneMuted
        font.pixelSize: 8
        font.weight: Font.DemiBold
    }

    // The group, then its tasks.
    Rectangle {
        x: 13; y: 113
        width: 6; height: 6; radius: 3
        color: Theme.sceneCategory2
    }
    SceneLabel {
        x: 25; y: 110
        text: "Trabalho"
        font.pixelSize: 9
        font.weight: Font.Medium
    }
    SceneLabel {
        x: 138 - width; y: 110
        text: "0/2"
        color: Theme.sceneMuted
        font.pixelSize: 8
    }

    Repeater {
        model: ListModel {
            ListElement { title: "Ajustes finos"; line: "09:00 • 60min" }
            ListElement { title: "Versão pro Windows"; line: "10:00 • 90min" }
        }
        Rectangle {
            required property int index
            required property string title
            required property string line
            x: 8; y: 128 + index * 38
            width: 134; height: 33
            radius: 7
            color: Theme.sceneSurface
            SceneLabel {
                x: 9; y: 5
                width: 100
                text: parent.title
                font.pixelSize: 9
            }
            SceneLabel {
                x: 9; y: 19
                text: parent.line
                color: Theme.sceneMuted
                font.pixelSize: 8
            }
            Rectangle {
                x: parent.width - 19; y: 11
                width: 11; height: 11; radius: 5.5
                color: "transparent"
                border.color: Theme.sceneMuted
                border.width: 1
            }
        }
    }
}
