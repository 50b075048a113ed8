pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The brain dump before the first message: a large field where Enter
// starts a new line, the microphone and "Enviar".
Column {
    id: entry
    required property VoiceRecorder recorder
    required property VoiceOffer offer
    property bool sending: false
    property alias text: area.text
    readonly property bool recording: recorder.state !== VoiceRecorder.Idle
    readonly property bool offering: offer.shown && !recording
    readonly property bool covered: recording || offering
    signal send(string text)
    spacing: 12

    function submit() {
        const text = area.text.trim()
        if (text === "" || entry.sending)
            return
        area.text = ""
        entry.send(text)
    }

    ScrollView {
        id: scroller
        width: parent.width
        height: Math.max(150, Math.min(260, area.implicitHeight))
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        TextArea {
            id: area
            // The example is long: it wraps, which the field's own placeholder does not.
            readonly property string example: "ex: amanhã tenho consulta às 10h, preciso terminar a proposta do Andrade, comprar presente da minha mãe e responder o Pedro…"
            wrapMode: TextEdit.Wrap
            color: Theme.text
            font.pixelSize: 16
            padding: 14
            Accessible.name: example
            Accessible.role: Accessible.EditableText
            Text {
                x: area.leftPadding
                y: area.topPadding
                width: area.width - area.leftPadding - area.rightPadding
                visible: area.length === 0 && area.preeditText === ""
                text: area.example
                wrapMode: Text.Wrap
                color: Theme.textFaint
                font: area.font
            }
            background: Rectangle {
                radius: 14
                color: Theme.tintField
                border.color: area.activeFocus ? Theme.borderStrong : Theme.border
            }
            Component.onCompleted: forceActiveFocus()
        }
    }

    Item {
        width: parent.width
        height: entry.offering ? offerPanel.implicitHeight : 40
        Row {
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: !entry.covered
            IconButton {
                anchors.verticalCenter: parent.verticalCenter
                iconName: "mic"
                tooltip: "Gravar áudio"
                implicitWidth: 36
                implicitHeight: 36
                enabled: !entry.sending
                onClicked: entry.offer.press()
            }
            PrimaryButton {
                text: "Enviar"
                enabled: area.text.trim() !== "" && !entry.sending
                onClicked: entry.submit()
            }
        }
        RecordingStrip {
            anchors.fill: parent
            visible: entry.recording
            recorder: entry.recorder
        }
        VoiceOfferPanel {
            id: offerPanel
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: entry.offering
            offer: entry.offer
        }
    }
}
