pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Me fala: o que você tem pra fazer hoje ou amanhã?": the first brain
// dump, told to Mavi in a card of its own.
Column {
    id: step
    required property ConversationState conversation
    required property VoiceRecorder recorder
    required property VoiceOffer offer
    // Only the first approval counts; the step moves on at once.
    property bool approved: false
    readonly property bool started: conversation.messages.count > 0 || conversation.isSending
    signal done()
    spacing: 20

    function send(said): bool {
        const trimmed = said.trim()
        if (trimmed === "" || step.conversation.isSending)
            return false
        step.conversation.sendMessage(trimmed)
        return true
    }
    function approve(messageId: string, drafts) {
        if (step.approved)
            return
        step.approved = true
        step.conversation.approveDrafts(messageId, drafts)
        step.done()
    }

    Connections {
        target: step.recorder
        function onTranscript(text: string) {
            if (step.conversation.isSending)
                return
            dump.text = ""
            conversationCard.reply = ""
            step.send(text)
        }
        function onFailed(message: string) { ToastProvider.showError(message) }
    }

    StepHeading {
        title: "Me fala: o que você tem pra fazer hoje ou amanhã?"
        line: "Do jeito que for mais fácil pra você. Eu organizo depois."
    }

    Rectangle {
        id: card
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, step.width)
        height: body.implicitHeight + 36
        radius: 20
        color: Theme.panelRaised
        border.color: Theme.border

        Column {
            id: body
            x: 18
            y: 18
            width: card.width - 36
            spacing: 14

            Row {
                spacing: 10
                MaviCircle { size: 26; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Mavi"
                    color: Theme.text
                    font.bold: true
                    font.pixelSize: 15
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    visible: step.started
                    text: step.conversation.isSending ? "organizando…" : "pronto"
                    color: Theme.textMuted
                    font.pixelSize: 13
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }

            DumpEntry {
                id: dump
                width: parent.width
                visible: !step.started
                recorder: step.recorder
                offer: step.offer
                sending: step.conversation.isSending
                onSend: (text) => step.send(text)
            }

            DumpConversation {
                id: conversationCard
                width: parent.width
                visible: step.started
                conversation: step.conversation
                recorder: step.recorder
                offer: step.offer
                onSend: (text) => { if (step.send(text)) conversationCard.reply = "" }
                onApprove: (messageId, drafts) => step.approve(messageId, drafts)
            }
        }

        // "onb-mode-in", replayed when the conversation takes over.
        opacity: 0
        transform: Translate { id: rise; y: 10 }
        ParallelAnimation {
            id: modeIn
            running: true
            NumberAnimation { target: card; property: "opacity"; from: 0; to: 1; duration: step.started ? 400 : 320; easing.type: Easing.OutCubic }
            NumberAnimation { target: rise; property: "y"; from: 10; to: 0; duration: step.started ? 400 : 320; easing.type: Easing.OutCubic }
        }
        Connections {
            target: step
            function onStartedChanged() { if (step.started) modeIn.restart() }
        }
    }

    TextButton {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Pular por enquanto"
        onClicked: step.done()
    }
}
