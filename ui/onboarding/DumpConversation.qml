import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Components here are not bound to the file (no ComponentBehavior: Bound):
// Qt 6.4's ListView cannot make its footer from a bound component, and
// leaves it out ("Component is not ready").

// The brain dump from the first message on: the messages with Mavi's
// drafts, her quick replies, the dots while she writes and a one-line reply.
Column {
    id: talk
    required property ConversationState conversation
    required property VoiceRecorder recorder
    required property VoiceOffer offer
    property alias reply: replyField.text
    readonly property bool recording: recorder.state !== VoiceRecorder.Idle
    readonly property bool offering: offer.shown && !recording
    readonly property bool covered: recording || offering
    signal send(string text)
    signal approve(string messageId, var drafts)
    spacing: 12

    ListView {
        id: list
        width: parent.width
        height: 300
        clip: true
        spacing: 14
        bottomMargin: 8
        boundsBehavior: Flickable.StopAtBounds
        model: talk.conversation.messages
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        // Unbound, the linter cannot follow the ids below into the list's
        // components; they resolve in this file's context.
        // qmllint disable unqualified
        delegate: MessageView {
            id: message
            width: ListView.view.width
            disabled: talk.conversation.isSending
            approveLabel: "Confirmar e montar meu dia"
            approvingLabel: "Montando…"
            onApproveDrafts: (messageId, drafts) => talk.approve(messageId, drafts)
            onDiscardDrafts: (messageId) => Qt.callLater(talk.conversation.discardDrafts, messageId)
            // "onb-block-in"
            NumberAnimation on opacity { from: 0; to: 1; duration: 400; easing.type: Easing.OutCubic }
        }
        footer: Column {
            width: ListView.view ? ListView.view.width : 0
            topPadding: 12
            spacing: 10
            QuickReplies {
                width: parent.width
                visible: talk.conversation.quickReplies.length > 0 && !talk.conversation.isSending
                suggestions: talk.conversation.quickReplies
                onSend: (text) => talk.send(text)
            }
            // "onb-blink"
            Row {
                visible: talk.conversation.isSending
                spacing: 5
                Accessible.role: Accessible.StaticText
                Accessible.name: "Mavi está escrevendo"
                Repeater {
                    model: 3
                    delegate: Rectangle {
                        id: dot
                        required property int index
                        width: 6
                        height: 6
                        radius: 3
                        color: Theme.onboardingDot
                        opacity: 0.3
                        SequentialAnimation {
                            running: talk.conversation.isSending && talk.visible
                            onRunningChanged: if (!running) dot.opacity = 0.3
                            PauseAnimation { duration: dot.index * 200 }
                            SequentialAnimation {
                                loops: Animation.Infinite
                                NumberAnimation { target: dot; property: "opacity"; from: 0.3; to: 1; duration: 600 }
                                NumberAnimation { target: dot; property: "opacity"; to: 0.3; duration: 600 }
                            }
                        }
                    }
                }
            }
        }
        // qmllint enable unqualified

        function followEnd() {
            const end = Math.max(originY, contentHeight + originY + bottomMargin - height)
            if (Math.abs(contentY - end) < 1)
                return
            follow.to = end
            follow.restart()
        }
        NumberAnimation { id: follow; target: list; property: "contentY"; duration: 260; easing.type: Easing.OutCubic }
        Timer { id: followSoon; interval: 0; onTriggered: list.followEnd() }
        onCountChanged: followSoon.restart()
        onContentHeightChanged: if (follow.running) followSoon.restart()
        Connections {
            target: talk.conversation
            function onIsSendingChanged() { followSoon.restart() }
        }
    }

    Item {
        width: parent.width
        height: talk.offering ? offerPanel.implicitHeight + 16 : 48
        Rectangle {
            anchors.fill: parent
            visible: !talk.covered
            radius: 14
            color: Theme.tintField
            border.color: replyField.activeFocus ? Theme.borderStrong : Theme.border
            TextField {
                id: replyField
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.verticalCenter: parent.verticalCenter
                leftPadding: 14
                placeholderText: "Responder pra Mavi…"
                placeholderTextColor: Theme.textFaint
                color: Theme.text
                font.pixelSize: 15
                background: null
                Accessible.name: placeholderText
                onAccepted: talk.send(text)
                Component.onCompleted: forceActiveFocus()
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                IconButton {
                    iconName: "mic"
                    tooltip: "Gravar áudio"
                    implicitWidth: 36
                    implicitHeight: 36
                    enabled: !talk.conversation.isSending
                    onClicked: talk.offer.press()
                }
                IconButton {
                    readonly property bool ready: replyField.text.trim() !== "" && !talk.conversation.isSending
                    iconName: "arrow-up"
                    tooltip: "Enviar"
                    implicitWidth: 36
                    implicitHeight: 36
                    enabled: ready
                    iconColor: ready ? Theme.textOnLight : Theme.textFaint
                    hoverColor: ready ? Theme.textOnLight : Theme.textFaint
                    background: Rectangle {
                        radius: width / 2
                        color: parent.enabled ? Theme.focus : Theme.tintSoft
                    }
                    onClicked: talk.send(replyField.text)
                }
            }
        }
        RecordingStrip {
            anchors.fill: parent
            anchors.margins: 4
            visible: talk.recording
            recorder: talk.recorder
        }
        VoiceOfferPanel {
            id: offerPanel
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 14
            anchors.rightMargin: 8
            visible: talk.offering
            offer: talk.offer
        }
    }
}
