pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Orvalo

// A 40 px ring whose blue lower edge turns.
Item {
    id: spinner
    width: 40
    height: 40
    Accessible.role: Accessible.Animation
    Accessible.name: "Carregando"

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.border
            strokeWidth: 3
            fillColor: "transparent"
            PathAngleArc { centerX: 20; centerY: 20; radiusX: 18; radiusY: 18; startAngle: 0; sweepAngle: 360 }
        }
        ShapePath {
            strokeColor: Theme.spinnerEdge
            strokeWidth: 3
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc { centerX: 20; centerY: 20; radiusX: 18; radiusY: 18; startAngle: 45; sweepAngle: 90 }
        }
        RotationAnimation on rotation {
            from: 0; to: 360; duration: 900; loops: Animation.Infinite; running: spinner.visible
        }
    }
}
