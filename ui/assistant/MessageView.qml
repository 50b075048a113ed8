pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// One message of a conversation: the user's in a bubble at the right,
// Mavi's as text in the display face with her emphasis, the changes she
// made, and the card with the tasks she proposes.
Item {
    id: view
    required property string messageId
    required property bool isUser
    required property string content
    required property string styledText
    required property list<string> actionLines
    required property var drafts
    required property bool showDrafts
    property bool disabled: false
    property string approveLabel: "Aprovar"
    property string approvingLabel: "Aprovando…"
    signal approveDrafts(string messageId, var drafts)
    signal discardDrafts(string messageId)

    implicitHeight: isUser ? bubble.height : mavi.implicitHeight

    Rectangle {
        id: bubble
        visible: view.isUser
        anchors.right: parent.right
        width: Math.min(userText.implicitWidth + 28, view.width * 0.8)
        height: userText.implicitHeight + 18
        radius: 15
        color: Theme.userBubble
        // The bottom right corner is the sharper one.
        Rectangle {
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            width: 15
            height: 15
            radius: 5
            color: parent.color
        }
        Text {
            id: userText
            x: 14
            y: 9
            width: bubble.width - 28
            text: view.content
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.pixelSize: Theme.baseFontSize
            lineHeight: 1.3
            Accessible.role: Accessible.StaticText
            Accessible.name: view.content
        }
    }

    Column {
        id: mavi
        visible: !view.isUser
        width: parent.width
        spacing: 8

        Text {
            width: parent.width
            text: view.styledText
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 16
            lineHeight: 1.35
            Accessible.role: Accessible.StaticText
            Accessible.name: view.content
        }

        Repeater {
            model: view.actionLines
            delegate: Row {
                id: actionRow
                required property string modelData
                spacing: 6
                Accessible.role: Accessible.StaticText
                Accessible.name: "✓ " + modelData
                Text { text: "✓"; color: Theme.actionMark; font.pixelSize: 14 }
                Text { text: actionRow.modelData; color: Theme.textMuted; font.pixelSize: 14 }
            }
        }

        BoundLoader {
            width: parent.width
            fill: false
            active: view.showDrafts && !view.isUser
            sourceComponent: DraftReviewCard {
                width: parent ? parent.width : 0
                initialDrafts: view.drafts
                disabled: view.disabled
                approveLabel: view.approveLabel
                approvingLabel: view.approvingLabel
                onApprove: (list) => view.approveDrafts(view.messageId, list)
                onDiscard: view.discardDrafts(view.messageId)
            }
        }
    }
}
