pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// What covers a composer while speaking needs more than the microphone: the
// speech model's download with its size, progress and cancel, a failure in
// one sentence, or a kept recording to send again. Its height follows the
// sentence, so the composer grows upwards to hold it.
Item {
    id: panel
    required property VoiceOffer offer
    readonly property bool failed: offer.state === VoiceOffer.Failed || offer.state === VoiceOffer.Held
    readonly property bool working: offer.state === VoiceOffer.Downloading || offer.state === VoiceOffer.Preparing
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Grouping
    Accessible.name: "Modelo de voz"

    Column {
        id: column
        width: parent.width
        spacing: 8

        Text {
            width: parent.width
            text: panel.offer.message
            color: panel.failed ? Theme.danger : Theme.text
            wrapMode: Text.Wrap
            font.pixelSize: 13
            lineHeight: 1.25
            Accessible.role: panel.failed ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: text
        }
        ProgressTrack {
            width: parent.width
            visible: panel.working
            value: panel.offer.progress
        }
        Row {
            anchors.right: parent.right
            spacing: 8
            TextButton {
                visible: text !== ""
                text: panel.offer.dismissText
                focusPolicy: Qt.NoFocus
                onClicked: panel.offer.dismiss()
            }
            TextButton {
                id: acceptButton
                visible: text !== ""
                text: panel.offer.acceptText
                focusPolicy: Qt.NoFocus
                contentItem: Text {
                    text: acceptButton.text
                    color: Theme.textOnLight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 8
                    color: Theme.focus
                    opacity: acceptButton.hovered ? 0.88 : 1
                }
                onClicked: panel.offer.accept()
            }
        }
    }
}
