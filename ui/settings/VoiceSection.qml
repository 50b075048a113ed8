pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Orvalo

// "Voz": the speech model Mavi hears with, on this computer. Which one is
// installed and its size, a faster or a more accurate one to download, a
// model file of the user's own, and removal.
SettingsSection {
    id: section
    title: "Voz"
    line: "A Mavi transcreve o que você fala neste computador, sem enviar o áudio para a internet."

    VoiceChoice {
        id: choice
        models: VoiceModelStore
    }

    Item {
        width: section.width
        height: Math.max(installed.implicitHeight, removeButton.implicitHeight)
        Text {
            id: installed
            anchors.left: parent.left
            anchors.right: removeButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            text: choice.installedText
            color: Theme.text
            wrapMode: Text.Wrap
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        TextButton {
            id: removeButton
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: VoiceModelStore.hasModel && !choice.busy
            text: "Remover"
            tooltip: "Remover o modelo de voz deste computador"
            onClicked: VoiceModelStore.remove()
        }
    }

    Repeater {
        model: choice.busy ? [] : choice.offers
        delegate: Item {
            id: offerLine
            required property string modelData
            width: section.width
            height: Math.max(offerText.implicitHeight, getButton.implicitHeight)
            Column {
                id: offerText
                anchors.left: parent.left
                anchors.right: getButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: choice.offerTitle(offerLine.modelData)
                    color: Theme.text
                    wrapMode: Text.Wrap
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    width: parent.width
                    text: choice.offerDetail(offerLine.modelData)
                    color: Theme.textMuted
                    wrapMode: Text.Wrap
                    font.pixelSize: 12
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
            TextButton {
                id: getButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: "Baixar"
                tooltip: choice.offerTitle(offerLine.modelData)
                onClicked: VoiceModelStore.download(offerLine.modelData)
            }
        }
    }

    // A download or an installation under way.
    Column {
        visible: choice.busy
        width: section.width
        spacing: 8
        Item {
            width: parent.width
            height: Math.max(busyText.implicitHeight, cancelButton.implicitHeight)
            Text {
                id: busyText
                anchors.left: parent.left
                anchors.right: cancelButton.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                text: choice.busyText
                color: Theme.text
                wrapMode: Text.Wrap
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextButton {
                id: cancelButton
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                visible: VoiceModelStore.state !== VoiceModelStore.Installing
                text: "Cancelar"
                tooltip: "Cancelar o download do modelo de voz"
                onClicked: VoiceModelStore.cancel()
            }
        }
        ProgressTrack {
            width: parent.width
            value: choice.progress
        }
    }

    Text {
        visible: VoiceModelStore.errorMessage !== ""
        width: section.width
        text: VoiceModelStore.errorMessage
        color: Theme.danger
        wrapMode: Text.Wrap
        font.pixelSize: 13
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    LinkButton {
        text: "Escolher arquivo do modelo…"
        enabled: !choice.busy
        onClicked: fileDialog.open()
    }

    FileDialog {
        id: fileDialog
        title: "Escolher arquivo do modelo de voz"
        nameFilters: ["Modelos de voz (*.bin)", "Todos os arquivos (*)"]
        acceptLabel: "Escolher"
        rejectLabel: "Cancelar"
        onAccepted: VoiceModelStore.installFile(selectedFile)
    }
}
