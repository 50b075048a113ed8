import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Components here are not bound to the file (no ComponentBehavior: Bound):
// Qt 6.4's ListView cannot make its footer from a bound component, and
// leaves it out ("Component is not ready").

// The messages of the active conversation, the quick replies, the typing
// dots and the error line; it follows the newest message.
Item {
    id: area
    required property ConversationState conversation
    readonly property bool empty: !conversation.isLoading && list.count === 0 && !conversation.isSending

    Text {
        visible: area.conversation.isLoading
        anchors.horizontalCenter: parent.horizontalCenter
        y: 16
        text: "Carregando…"
        color: Theme.textMuted
        font.pixelSize: 13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Text {
        visible: area.empty
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 320)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: "Solte o que está na sua cabeça — a Mavi encontra os horários."
        color: Theme.textMuted
        font.family: Theme.displayFont
        font.pixelSize: 16
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        clip: true
        interactive: !area.empty
        spacing: 14
        topMargin: 14
        bottomMargin: 8
        model: area.conversation.messages
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        // Unbound, the linter cannot follow the ids below into the list's
        // components; they resolve in this file's context.
        // qmllint disable unqualified
        delegate: MessageView {
            width: ListView.view.width
            disabled: area.conversation.isSending
            onApproveDrafts: (messageId, drafts) => Qt.callLater(area.conversation.approveDrafts, messageId, drafts)
            onDiscardDrafts: (messageId) => Qt.callLater(area.conversation.discardDrafts, messageId)
        }
        footer: Column {
            width: ListView.view ? ListView.view.width : 0
            topPadding: 12
            spacing: 10
            QuickReplies {
                width: parent.width
                visible: area.conversation.quickReplies.length > 0 && !area.conversation.isSending
                suggestions: area.conversation.quickReplies
                onSend: (text) => area.conversation.sendMessage(text)
            }
            TypingDots {
                visible: area.conversation.isSending
            }
            Text {
                visible: area.conversation.error !== ""
                width: parent.width
                text: area.conversation.error
                color: Theme.danger
                font.pixelSize: 13
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
        // qmllint enable unqualified

        function followEnd() {
            const end = Math.max(originY - topMargin, contentHeight + originY + bottomMargin - height)
            if (Math.abs(contentY - end) < 1)
                return
            follow.to = end
            follow.restart()
        }
        NumberAnimation { id: follow; target: list; property: "contentY"; duration: 260; easing.type: Easing.OutCubic }
        // Once the view has laid the change out.
        Timer { id: followSoon; interval: 0; onTriggered: list.followEnd() }
        // A conversation opened from the history starts at its end: scrolling
        // there through every message would build each one on the way.
        Timer {
            id: jumpSoon
            interval: 0
            onTriggered: {
                follow.stop()
                list.positionViewAtEnd()
                followSoon.restart()
            }
        }
        property int shownCount: 0
        onCountChanged: {
            const jump = count - shownCount > 2
            shownCount = count
            if (jump)
                jumpSoon.restart()
            else
                followSoon.restart()
        }
        onContentHeightChanged: if (follow.running) followSoon.restart()
        Connections {
            target: area.conversation
            function onIsSendingChanged() { followSoon.restart() }
        }
    }
}
