import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Components here are not bound to the file (no ComponentBehavior: Bound):
// Qt 6.4's ListView cannot make its footer from a bound component, and
// leaves it out ("Component is not ready").

// The earlier conversations, grouped by the day they were last used.
Rectangle {
    id: drawer
    required property ConversationState conversation
    signal chosen()

    color: Theme.panel
    border.color: Theme.separator
    Accessible.role: Accessible.List
    Accessible.name: "Histórico de conversas"

    Text {
        visible: list.count === 0
        anchors.centerIn: parent
        text: "Nenhuma conversa ainda."
        color: Theme.textMuted
        font.pixelSize: 13
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        model: drawer.conversation.conversations
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: {
            if (drawer.conversation.hasMoreConversations && !drawer.conversation.isLoadingMore
                    && contentHeight > height
                    && contentY + height >= contentHeight + originY - 120)
                drawer.conversation.loadMoreConversations()
        }
        // Unbound, the linter cannot follow the ids below into the list's
        // components; they resolve in this file's context.
        // qmllint disable unqualified
        delegate: Column {
            id: entry
            required property string conversationId
            required property string title
            required property string heading
            required property bool active
            width: ListView.view.width

            Text {
                visible: entry.heading !== ""
                topPadding: 10
                bottomPadding: 4
                leftPadding: 8
                text: entry.heading
                color: Theme.textFaint
                font.pixelSize: 11
                font.weight: Font.DemiBold
                font.letterSpacing: 0.6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            AbstractButton {
                id: rowButton
                width: parent.width
                implicitHeight: 36
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                text: entry.title
                Accessible.role: Accessible.Button
                Accessible.name: entry.title
                Accessible.onPressAction: rowButton.clicked()
                Keys.onReturnPressed: rowButton.clicked()
                background: Rectangle {
                    radius: 8
                    color: entry.active ? Theme.focusSoft : rowButton.hovered ? Theme.tintHover : "transparent"
                    border.color: rowButton.visualFocus ? Theme.focus : "transparent"
                }
                contentItem: Text {
                    leftPadding: 8
                    rightPadding: 30
                    text: entry.title
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                    color: entry.active ? Theme.text : Theme.textMuted
                    font.pixelSize: 13
                }
                onClicked: {
                    drawer.conversation.loadConversation(entry.conversationId)
                    drawer.chosen()
                }
                IconButton {
                    anchors.right: parent.right
                    anchors.rightMargin: 4
                    anchors.verticalCenter: parent.verticalCenter
                    visible: rowButton.hovered || rowButton.activeFocus || activeFocus
                    iconName: "trash"
                    iconSize: 14
                    tooltip: "Apagar"
                    onClicked: drawer.conversation.deleteConversation(entry.conversationId)
                }
            }
        }
        footer: Item {
            width: ListView.view ? ListView.view.width : 0
            height: drawer.conversation.hasMoreConversations ? 44 : 0
            TextButton {
                visible: drawer.conversation.hasMoreConversations
                anchors.centerIn: parent
                text: drawer.conversation.isLoadingMore ? "Carregando…" : "Carregar mais"
                enabled: !drawer.conversation.isLoadingMore
                onClicked: drawer.conversation.loadMoreConversations()
            }
        }
        // qmllint enable unqualified
    }
}
