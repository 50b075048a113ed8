pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Mavi on the calendar page: the bar over the bottom of the page's content
// column, and the conversation sheet on its own layer over the window.
Item {
    id: layer
    required property CalendarPageController page
    required property Item contentArea
    property bool sheetOpen: false
    property string seedText
    property string initialText
    readonly property bool compact: placement.compact

    z: Theme.layerAssistantSheet

    function openSheet() { layer.sheetOpen = true }
    function closeSheet() {
        if (!layer.sheetOpen)
            return
        layer.sheetOpen = false
        bar.takeFocus()
    }

    ConversationState {
        id: conversation
        services: WindowServices
        store: CalendarDataProvider
        onChange: layer.page.reloadAfterAssistant()
    }
    AssistantPlacement {
        id: placement
        page: layer.page
    }
    VoiceRecorder {
        id: barRecorder
        services: WindowServices
        onTranscript: (text) => {
            layer.seedText = text
            layer.openSheet()
        }
        onFailed: (message) => ToastProvider.showError(message)
    }
    VoiceRecorder {
        id: sheetRecorder
        services: WindowServices
    }
    // The speech model each microphone may need first.
    VoiceOffer {
        id: barOffer
        recorder: barRecorder
        models: VoiceModelStore
        onReady: (message) => ToastProvider.showSuccess(message)
    }
    VoiceOffer {
        id: sheetOffer
        recorder: sheetRecorder
        models: VoiceModelStore
        onReady: (message) => ToastProvider.showSuccess(message)
    }
    Connections {
        target: MaviChat
        function onRequested(text: string) {
            if (text !== "")
                layer.seedText = text
            layer.openSheet()
        }
    }

    // Under the open sheet: a press anywhere else closes it.
    MouseArea {
        anchors.fill: parent
        enabled: layer.sheetOpen
        onPressed: layer.closeSheet()
    }

    AssistantBar {
        id: bar
        readonly property real areaWidth: layer.contentArea.width
        compact: layer.compact
        sheetOpen: layer.sheetOpen
        recorder: barRecorder
        offer: barOffer
        // 0 compact, 1 wide. Only a change of mode slides the bar: the
        // area settling its size (at start-up, on a resize) must not.
        property real wideness: compact ? 0 : 1
        Behavior on wideness { NumberAnimation { duration: 450; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1] } }
        width: AssistantGeometry.barWidth(areaWidth, true) * (1 - wideness)
               + AssistantGeometry.barWidth(areaWidth, false) * wideness
        x: layer.contentArea.x + areaWidth - width - AssistantGeometry.barRight(areaWidth, true) * (1 - wideness)
           - AssistantGeometry.barRight(areaWidth, false) * wideness
        y: layer.contentArea.y + layer.contentArea.height - AssistantGeometry.barBottom(compact) - height
        onSendRequested: (text) => {
            layer.seedText = text
            layer.openSheet()
        }
        onExpandRequested: (text) => {
            layer.initialText = text
            layer.openSheet()
        }
    }

    // Made the first time it opens, and kept: the page comes up without it.
    property bool sheetMade: false
    onSheetOpenChanged: if (sheetOpen) sheetMade = true
    Repeater {
        model: layer.sheetMade ? 1 : 0
        delegate: ConversationSheet {
            // Made closed, so that it slides up as it opens.
            property bool made: false
            Component.onCompleted: made = true
            conversation: conversation
            recorder: sheetRecorder
            offer: sheetOffer
            isOpen: layer.sheetOpen && made
            compact: layer.compact
            seedText: layer.seedText
            initialText: layer.initialText
            onCloseRequested: layer.closeSheet()
            onSeedConsumed: layer.seedText = ""
            onInitialConsumed: layer.initialText = ""
        }
    }
}
