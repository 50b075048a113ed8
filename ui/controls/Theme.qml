pragma Singleton
import QtQuick

// Every colour, size and layer of the interface. Screens name a token
// here instead of writing a colour.
QtObject {
    // Surfaces
    readonly property color appBackground: "#0a0d15"
    readonly property color overlayTop: "#161d2e"
    readonly property color panel: "#0f1420"
    readonly property color panelRaised: "#161c2a"
    readonly property color popup: "#1a2131"
    readonly property color separator: "#232a3a"
    readonly property color taskPanel: Qt.rgba(0x20 / 255, 0x23 / 255, 0x2d / 255, 0.85)

    // Translucent whites over the dark surfaces, from faintest to strongest.
    readonly property color tintFaint: Qt.rgba(1, 1, 1, 0.03)
    readonly property color tintField: Qt.rgba(1, 1, 1, 0.04)
    readonly property color tintSoft: Qt.rgba(1, 1, 1, 0.05)
    readonly property color tintHover: Qt.rgba(1, 1, 1, 0.06)
    readonly property color tintHoverStrong: Qt.rgba(1, 1, 1, 0.09)
    readonly property color hairline: Qt.rgba(1, 1, 1, 0.08)
    readonly property color border: Qt.rgba(1, 1, 1, 0.12)
    readonly property color borderStrong: Qt.rgba(1, 1, 1, 0.18)
    readonly property color track: Qt.rgba(1, 1, 1, 0.14)
    readonly property color checkBorder: Qt.rgba(1, 1, 1, 0.3)
    readonly property color focusRing: Qt.rgba(1, 1, 1, 0.5)

    // Text
    readonly property color text: "#e9ecf3"
    readonly property color textMuted: "#9aa3b5"
    readonly property color textFaint: "#6b7386"
    readonly property color textOnLight: "#0a0d15"
    readonly property color light: "white"

    // Colours with meaning
    readonly property color play: "#7c5fd3"
    readonly property color timerRing: "#a78bfa"
    readonly property color focus: "#c9a8f5"
    readonly property color focusSoft: Qt.rgba(0.79, 0.66, 0.96, 0.16)
    readonly property color progressDone: "#6a5a8f"
    readonly property color progressDoneHover: "#7d6aa5"
    readonly property color halo: "#8f7bd8"
    readonly property color danger: "#f87171"
    readonly property color dangerSolid: "#ef4444"
    readonly property color dangerFill: Qt.rgba(0.94, 0.27, 0.27, 0.12)
    readonly property color dangerGlow: Qt.rgba(0.94, 0.27, 0.27, 0.18)
    // What a modal dialog dims behind it.
    readonly property color modalDim: Qt.rgba(0, 0, 0, 0.55)
    readonly property color dangerBorder: Qt.rgba(0.94, 0.27, 0.27, 0.4)
    readonly property color success: "#34d399"
    readonly property color successSolid: "#22c55e"
    readonly property color successGlow: Qt.rgba(0.13, 0.77, 0.37, 0.18)
    readonly property color spinnerEdge: "#3b82f6"
    readonly property color google: "#4285f4"
    readonly property color nowLine: "#ef4444"
    // The time grid: Google's cards, the selection, labels over the grid.
    readonly property color googleCardTint: Qt.rgba(0.20, 0.83, 0.60, 0.07)
    readonly property color gridSelection: "#ef4444"
    readonly property color scrim: Qt.rgba(0, 0, 0, 0.2)
    readonly property color gridLabel: Qt.rgba(0.02, 0.03, 0.06, 0.92)

    // Notices
    readonly property color noticeError: Qt.rgba(0.50, 0.11, 0.11, 0.92)
    readonly property color noticeErrorBorder: Qt.rgba(0.97, 0.44, 0.44, 0.5)
    readonly property color noticeSuccess: Qt.rgba(0.05, 0.37, 0.25, 0.92)
    readonly property color noticeSuccessBorder: Qt.rgba(0.20, 0.83, 0.60, 0.5)

    // Mavi's gradient, at 135°.
    readonly property color maviStart: "#f6b98c"
    readonly property color maviMiddle: "#e0709b"
    readonly property color maviEnd: "#8f7bd8"
    readonly property color maviGlow: Qt.rgba(0.88, 0.44, 0.61, 0.45)

    // The assistant's surfaces.
    readonly property color actionMark: "#4ec9b0"
    readonly property color typingDot: "#9ca3af"
    readonly property color onboardingDot: "#7d8496"
    readonly property color buildBarPink: "#e0709b"
    readonly property color buildBarPeach: "#f6b98c"
    readonly property color buildBarViolet: "#8f7bd8"
    readonly property color userBubble: "#262236"
    readonly property color sheetLayer: "transparent"

    // The logo mark.
    readonly property color logoLight: "#a795e0"
    readonly property color logoMiddle: "#7a5fd0"
    readonly property color logoDark: "#5a469a"
    readonly property color logoGloss: Qt.rgba(1, 1, 1, 0.72)
    readonly property color logoShadow: Qt.rgba(122 / 255, 95 / 255, 208 / 255, 0.4)

    // The introduction: its slide dots, and the palette of its animated
    // scenes (a drawn mock-up of the product's own screens).
    readonly property color slideDot: "#2b3348"
    readonly property color sceneBackground: "#0f1420"
    readonly property color scenePage: "#0a0d15"
    readonly property color sceneSurface: "#161d2e"
    readonly property color sceneRaised: "#1d2538"
    readonly property color sceneLine: "#232c42"
    readonly property color sceneText: "#e9ecf3"
    readonly property color sceneMuted: "#7d8496"
    readonly property color sceneAccent: "#8f7bd8"
    readonly property color sceneAccentSoft: Qt.rgba(143 / 255, 123 / 255, 216 / 255, 0.22)
    readonly property color sceneCategory0: "#8f7bd8"
    readonly property color sceneCategory1: "#4f9ae0"
    readonly property color sceneCategory1Fill: Qt.rgba(79 / 255, 154 / 255, 224 / 255, 0.22)
    readonly property color sceneCategory2: "#e0709b"
    readonly property color sceneSwitchActive: Qt.rgba(64 / 255, 76 / 255, 104 / 255, 0.85)
    readonly property color sceneNowLine: "#e05a5a"
    readonly property color sceneOrbLight: "#d7c9fb"
    readonly property color sceneOrbDark: "#5b4b9c"
    readonly property color scenePointerEdge: Qt.rgba(0, 0, 0, 0.55)
    readonly property color sceneShadow: Qt.rgba(0, 0, 0, 0.16)

    // Type
    // The task list beside the page, and the window width under which it
    // floats over the page instead.
    readonly property int taskPanelWidth: 384
    // Buttons that stand side by side are one height: the page's and the
    // dialogs', and the smaller ones of cards and the task window.
    readonly property int buttonHeight: 40
    readonly property int compactButtonHeight: 34
    readonly property int narrowPageWidth: 1100
    // What the introduction's card needs under its scene.
    readonly property int introTextRoom: 230

    readonly property string textFont: "Inter"
    // Marcellus with figures that read as figures (scripts/display-font.py).
    readonly property string displayFont: "Orvalo Display"
    // What the platform offers as its sans-serif.
    readonly property string systemFont: "sans-serif"
    readonly property int baseFontSize: 15
    readonly property int rem: 16

    // Endless ambient animations (breathing, rings) step at this pace
    // rather than every display frame: without a GPU a frame redraws the
    // whole window.
    readonly property int ambientFrameMs: 250
    // The pace of a swell too slow and too soft to show its steps (a blurred
    // halo breathing over seconds): half the frames.
    readonly property int slowAmbientFrameMs: 500

    // Stacking layers
    readonly property int layerDragStrip: 10
    // The task list as a drawer over a narrow page, under the assistant.
    readonly property int layerDrawer: 120
    readonly property int layerAssistant: 125
    readonly property int layerAssistantSheet: 130
    readonly property int layerUpdateNotice: 150
    readonly property int layerIntro: 190
    readonly property int layerOnboarding: 200
    readonly property int layerNotices: 300
}
