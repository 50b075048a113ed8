pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Orvalo

// A round control of the timer, named by its tooltip. Its icon is a path on
// a 24 × 24 grid; while `busy` a small spinner stands in for it.
AbstractButton {
    id: control
    required property string tooltip
    property string iconPath
    property bool iconFilled: false
    property real diameter: 48
    property bool accent: false
    property bool busy: false
    // Hidden by transparency, not by visibility: Tab still reaches it, and
    // its own opacity is what screen readers go by.
    property bool shown: true
    readonly property color ink: accent ? Theme.textOnLight
                                        : hovered || activeFocus ? Theme.text : Theme.textMuted

    opacity: shown ? 1 : 0
    Behavior on opacity { NumberAnimation { duration: 200 } }
    implicitWidth: diameter
    implicitHeight: diameter
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: if (control.enabled) control.clicked()
    Keys.onReturnPressed: control.clicked()
    Keys.onEnterPressed: control.clicked()
    ToolTip.visible: hovered && tooltip !== ""
    ToolTip.delay: 500
    ToolTip.text: tooltip

    contentItem: Item {
        Shape {
            visible: !control.busy
            anchors.centerIn: parent
            width: 24
            height: 24
            scale: control.diameter / 48
            ShapePath {
                strokeColor: control.iconFilled ? "transparent" : control.ink
                fillColor: control.iconFilled ? control.ink : "transparent"
                strokeWidth: 2
                capStyle: ShapePath.RoundCap
                joinStyle: ShapePath.RoundJoin
                PathSvg { path: control.iconPath }
            }
        }
        Spinner {
            visible: control.busy
            anchors.centerIn: parent
            scale: 0.5
        }
    }
    background: Rectangle {
        radius: width / 2
        opacity: control.enabled ? 1 : 0.4
        color: control.accent ? (control.hovered ? Theme.focus : Theme.timerRing)
                              : control.down ? Theme.tintHoverStrong : control.hovered ? Theme.tintHover : Theme.tintSoft
        border.color: control.visualFocus ? Theme.focusRing : control.accent ? "transparent" : Theme.hairline
        border.width: control.visualFocus ? 2 : 1
    }
}
