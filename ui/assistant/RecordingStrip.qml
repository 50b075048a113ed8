pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// What covers a composer while its recorder listens or transcribes: cancel,
// the level meter with the status word, and send.
Item {
    id: strip
    required property VoiceRecorder recorder
    readonly property bool recording: recorder.state === VoiceRecorder.Recording
    readonly property bool transcribing: recorder.state === VoiceRecorder.Transcribing
    implicitHeight: 36

    component RoundButton: AbstractButton {
        id: round
        property string tooltip
        property string iconName
        property color fill: Theme.tintSoft
        property color iconColor: Theme.text
        implicitWidth: 36
        implicitHeight: 36
        focusPolicy: Qt.NoFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.onPressAction: if (round.enabled) round.clicked()
        ToolTip.visible: hovered && tooltip !== ""
        ToolTip.delay: 500
        ToolTip.text: tooltip
        background: Rectangle {
            radius: width / 2
            color: round.fill
            opacity: round.enabled ? (round.hovered ? 0.85 : 1) : 0.5
        }
        contentItem: Item {
            Icon {
                anchors.centerIn: parent
                name: round.iconName
                size: 16
                color: round.iconColor
                visible: round.iconName !== ""
            }
        }
    }

    RoundButton {
        id: cancelButton
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        iconName: "close"
        tooltip: "Cancelar"
        Accessible.name: "Cancelar gravação"
        enabled: !strip.transcribing
        onClicked: strip.recorder.cancel()
    }

    Row {
        anchors.centerIn: parent
        spacing: 10
        LevelMeter {
            anchors.verticalCenter: parent.verticalCenter
            recorder: strip.recorder
            active: strip.recording
            color: Theme.textMuted
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: strip.transcribing ? "Transcrevendo" : "Ouvindo"
            color: Theme.textMuted
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }

    RoundButton {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        iconName: strip.transcribing ? "" : "arrow-up"
        tooltip: "Enviar"
        Accessible.name: "Enviar"
        fill: Theme.focus
        iconColor: Theme.textOnLight
        enabled: strip.recording
        onClicked: strip.recorder.stop()
        Spinner {
            anchors.centerIn: parent
            visible: strip.transcribing
            scale: 0.45
        }
    }
}
