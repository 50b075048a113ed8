pragma Singleton
import QtQuick

QtObject {
    readonly property color appBackground: "#0a0d15"
    readonly property color overlayTop: "#161d2e"
    readonly property color panel: "#0f1420"
    readonly property color panelRaised: "#161c2a"
    readonly property color separator: "#232a3a"
    readonly property color text: "#e9ecf3"
    readonly property color textMuted: "#9aa3b5"
    readonly property color textFaint: "#6b7386"
    readonly property color play: "#7c5fd3"
    readonly property color timerRing: "#a78bfa"
    readonly property color focus: "#c9a8f5"
    readonly property color progressDone: "#6a5a8f"
    readonly property color progressDoneHover: "#7d6aa5"
    readonly property color halo: "#8f7bd8"
    readonly property color danger: "#f87171"
    readonly property color success: "#34d399"
    readonly property color spinnerEdge: "#3b82f6"
    readonly property color taskPanel: Qt.rgba(0x20 / 255, 0x23 / 255, 0x2d / 255, 0.85)

    readonly property string textFont: "Inter"
    readonly property string displayFont: "Marcellus"
    readonly property int baseFontSize: 15
    readonly property int rem: 16

    readonly property int layerDragStrip: 10
    readonly property int layerAssistantSheet: 130
    readonly property int layerUpdateNotice: 150
    readonly property int layerIntro: 190
    readonly property int layerOnboarding: 200
    readonly property int layerNotices: 300
}
