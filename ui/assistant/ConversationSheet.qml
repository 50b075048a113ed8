pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The conversation with Mavi: a sheet that slides up from the bottom edge
// of its parent (the window's layer), with the history and the composer.
FocusScope {
    id: sheet
    required property ConversationState conversation
    required property VoiceRecorder recorder
    required property VoiceOffer offer
    property bool isOpen: false
    property bool compact: true
    // Hand-offs from the bar, each consumed once.
    property string seedText
    property string initialText
    property bool historyOpen: false
    signal closeRequested()
    signal seedConsumed()
    signal initialConsumed()

    readonly property real areaWidth: parent ? parent.width : 0
    readonly property real areaHeight: parent ? parent.height : 0

    // How far the sheet is up, and how far from compact to wide, 0 to 1.
    // Only opening, closing and a change of mode slide it: the area
    // settling its size (at start-up, on a resize) must not sweep it about.
    property real openness: isOpen ? 1 : 0
    property real wideness: compact ? 0 : 1
    Behavior on openness { NumberAnimation { duration: 420; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1] } }
    Behavior on wideness { NumberAnimation { duration: 450; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1] } }

    width: AssistantGeometry.sheetWidth(areaWidth, true) * (1 - wideness)
           + AssistantGeometry.sheetWidth(areaWidth, false) * wideness
    height: AssistantGeometry.sheetHeight(areaHeight)
    x: areaWidth - width - AssistantGeometry.sheetRight(areaWidth, true) * (1 - wideness)
       - AssistantGeometry.sheetRight(areaWidth, false) * wideness
    y: areaHeight - height * openness
    visible: openness > 0

    Accessible.role: Accessible.Dialog
    Accessible.name: "Conversa com a Mavi"
    Keys.onEscapePressed: (event) => {
        event.accepted = true
        sheet.closeRequested()
    }

    onIsOpenChanged: {
        if (isOpen) {
            focusTimer.restart()
            sheet.takeHandOffs()
        } else {
            focusTimer.stop()
            seedTimer.stop()
        }
    }
    onSeedTextChanged: takeHandOffs()
    onInitialTextChanged: takeHandOffs()

    function takeHandOffs() {
        if (!sheet.isOpen)
            return
        if (sheet.seedText !== "")
            seedTimer.restart()
        else
            seedTimer.stop()
        if (sheet.initialText !== "") {
            composer.text = sheet.initialText
            composer.focusField()
            sheet.initialConsumed()
        }
    }

    Timer {
        id: focusTimer
        interval: 260
        onTriggered: composer.focusField()
    }
    Timer {
        id: seedTimer
        interval: 220
        onTriggered: {
            const seed = sheet.seedText
            sheet.seedConsumed()
            sheet.conversation.sendMessage(seed)
        }
    }
    Connections {
        target: sheet.recorder
        function onTranscript(text: string) { sheet.conversation.sendMessage(text) }
        function onFailed(message: string) { ToastProvider.showError(message) }
    }

    // Swallows presses so that they do not reach the layer that closes the sheet.
    MouseArea { anchors.fill: parent }

    Rectangle {
        id: surface
        anchors.fill: parent
        anchors.bottomMargin: -22
        radius: 22
        color: Theme.panel
        border.color: Theme.separator
    }

    Item {
        id: header
        width: parent.width
        height: 52
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            IconButton {
                id: historyButton
                iconName: "history"
                tooltip: "Histórico de conversas"
                iconColor: sheet.historyOpen ? Theme.focus : Theme.textMuted
                background: Rectangle {
                    radius: height / 2
                    color: sheet.historyOpen ? Theme.focusSoft : historyButton.hovered ? Theme.tintHover : "transparent"
                }
                onClicked: sheet.historyOpen = !sheet.historyOpen
            }
            IconButton {
                iconName: "compose"
                tooltip: "Nova conversa"
                onClicked: {
                    sheet.historyOpen = false
                    sheet.conversation.startNewConversation()
                }
            }
        }
        Row {
            anchors.centerIn: parent
            spacing: 8
            MaviCircle {
                size: 18
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: "Mavi"
                color: Theme.text
                font.pixelSize: 15
                font.weight: Font.Bold
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        IconButton {
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            iconName: "close"
            tooltip: "Fechar"
            onClicked: sheet.closeRequested()
        }
        Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.separator }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true

        MessageArea {
            id: messages
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.bottom: composer.top
            anchors.bottomMargin: 10
            conversation: sheet.conversation
        }

        SheetComposer {
            id: composer
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 14
            recorder: sheet.recorder
            offer: sheet.offer
            sending: sheet.conversation.isSending
            onSend: (text) => sheet.conversation.sendMessage(text)
        }

        // A press beside the open drawer closes it.
        MouseArea {
            anchors.fill: parent
            visible: sheet.historyOpen
            onClicked: sheet.historyOpen = false
        }
        HistoryDrawer {
            id: drawer
            width: Math.min(body.width * 0.62, 300)
            height: body.height
            // 0 closed, 1 open; only opening and closing slide it.
            property real shown: sheet.historyOpen ? 1 : 0
            Behavior on shown { NumberAnimation { duration: 260; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1] } }
            x: -width * (1 - shown)
            opacity: 0.4 + 0.6 * shown
            visible: shown > 0
            conversation: sheet.conversation
            onChosen: sheet.historyOpen = false
        }
    }
}
