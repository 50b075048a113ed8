pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The sheet's composer: the growing field, the microphone and send, covered
// by the recording strip while its recorder is busy.
Item {
    id: composer
    required property VoiceRecorder recorder
    required property VoiceOffer offer
    property bool sending: false
    property alias text: field.text
    readonly property bool recording: recorder.state !== VoiceRecorder.Idle
    readonly property bool offering: offer.shown && !recording
    readonly property bool covered: recording || offering
    signal send(string text)

    implicitHeight: offering ? offerPanel.implicitHeight + 28 : Math.max(52, field.implicitHeight + 24)

    function focusField() { field.editor.forceActiveFocus() }
    function submit() {
        const text = field.text.trim()
        if (text === "" || composer.sending)
            return
        field.text = ""
        composer.send(text)
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.tintField
        border.color: field.editor.activeFocus ? Theme.borderStrong : Theme.border
    }

    Item {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 8
        opacity: composer.covered ? 0 : 1
        scale: composer.covered ? 0.98 : 1
        enabled: !composer.covered
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }
        Behavior on scale { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }

        GrowingField {
            id: field
            anchors.left: parent.left
            anchors.right: buttons.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            minHeight: 28
            maxHeight: 116
            enabled: !composer.sending
            placeholderText: "Responder pra Mavi…"
            onSubmitted: composer.submit()
        }
        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 8
            spacing: 4
            IconButton {
                iconName: "mic"
                tooltip: "Gravar áudio"
                focusPolicy: Qt.NoFocus
                implicitWidth: 36
                implicitHeight: 36
                enabled: !composer.sending
                onClicked: composer.offer.press()
            }
            IconButton {
                iconName: "arrow-up"
                tooltip: "Enviar (Enter)"
                focusPolicy: Qt.NoFocus
                implicitWidth: 36
                implicitHeight: 36
                enabled: field.hasText && !composer.sending
                iconColor: enabled ? Theme.textOnLight : Theme.textFaint
                hoverColor: enabled ? Theme.textOnLight : Theme.textFaint
                background: Rectangle {
                    radius: width / 2
                    color: parent.enabled ? Theme.focus : Theme.tintSoft
                }
                onClicked: composer.submit()
            }
        }
    }

    RecordingStrip {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 8
        recorder: composer.recorder
        opacity: composer.recording ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }
    }

    VoiceOfferPanel {
        id: offerPanel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 14
        anchors.rightMargin: 10
        offer: composer.offer
        opacity: composer.offering ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }
    }
}
