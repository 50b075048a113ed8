pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The tasks Mavi proposes, to correct and then approve or reject. The card
// edits its own copy; what approval and rejection do is its owner's work.
Item {
    id: card
    property var initialDrafts: []
    property bool disabled: false
    property string approveLabel: "Aprovar"
    property string approvingLabel: "Aprovando…"
    property bool approving: false
    signal approve(var drafts)
    signal discard()

    implicitHeight: card.draftModel.count === 0 ? removedText.implicitHeight : frame.implicitHeight

    // The owner calls this when the approval has ended, whatever its outcome.
    function approvalEnded() { card.approving = false }

    readonly property DraftReviewModel draftModel: DraftReviewModel {
        initialDrafts: card.initialDrafts
    }
    Component.onCompleted: card.draftModel.announceShown(card)
    CategoryActions { id: categoryActions }

    Text {
        id: removedText
        visible: card.draftModel.count === 0
        width: parent.width
        text: "Todas as tarefas foram removidas."
        color: Theme.textMuted
        font.pixelSize: 14
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    Rectangle {
        id: frame
        visible: card.draftModel.count > 0
        width: parent.width
        implicitHeight: column.implicitHeight + 24
        radius: 14
        color: Theme.tintFaint
        border.color: Theme.border

        Column {
            id: column
            x: 12
            y: 12
            width: parent.width - 24
            spacing: 6

            Text {
                width: parent.width
                textFormat: Text.StyledText
                text: "Encaixado no seu dia · <font color=\"" + Theme.textFaint + "\">precisa da sua confirmação</font>"
                color: Theme.text
                font.pixelSize: 13
                font.weight: Font.Medium
                wrapMode: Text.Wrap
                Accessible.role: Accessible.Heading
                Accessible.name: "Encaixado no seu dia · precisa da sua confirmação"
            }

            Repeater {
                model: card.draftModel
                delegate: DraftRow {
                    width: column.width
                    drafts: card.draftModel
                    categories: categoryActions
                    disabled: card.disabled
                }
            }

            Row {
                spacing: 8
                topPadding: 6
                AbstractButton {
                    id: approveButton
                    enabled: !card.disabled && !card.approving
                    implicitHeight: Theme.compactButtonHeight
                    leftPadding: 16
                    rightPadding: 16
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    text: card.approving ? card.approvingLabel : card.approveLabel
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: approveButton.clicked()
                    Keys.onReturnPressed: approveButton.clicked()
                    contentItem: Row {
                        spacing: 6
                        Spinner {
                            visible: card.approving
                            width: 14
                            height: 14
                            scale: 0.35
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: approveButton.text
                            color: Theme.textOnLight
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                        }
                    }
                    background: Rectangle {
                        radius: 10
                        color: Theme.focus
                        opacity: approveButton.enabled ? (approveButton.hovered ? 0.9 : 1) : 0.5
                        border.color: approveButton.visualFocus ? Theme.light : "transparent"
                    }
                    onClicked: {
                        if (card.disabled || card.approving || card.draftModel.count === 0)
                            return
                        card.approving = true
                        card.approve(card.draftModel.editedDrafts())
                    }
                }
                OutlineButton {
                    implicitHeight: Theme.compactButtonHeight
                    text: "Rejeitar"
                    enabled: !card.disabled && !card.approving
                    onClicked: card.discard()
                }
            }
        }
    }
}
