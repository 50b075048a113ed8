pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvalo

// "Configurações": the day window, the pauses, the timer's seconds and the
// speech model.
Popup {
    id: dialog
    x: (parent ? parent.width - width : 0) / 2
    y: (parent ? parent.height - height : 0) / 2
    width: Math.min(448, parent ? parent.width - 32 : 448)
    height: Math.min(implicitHeight, parent ? parent.height * 0.85 : implicitHeight)
    modal: true
    // Escape reaches it only with the focus.
    focus: true
    padding: 24
    closePolicy: form.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        made = true
        form.open()
    }
    onClosed: form.close()

    SettingsForm {
        id: form
        services: WindowServices
        user: UserProvider
        onSaved: {
            CalendarDataProvider.reloadPauses()
            dialog.close()
        }
    }

    T.Overlay.modal: Rectangle { color: Theme.modalDim }
    background: Rectangle { radius: 16; color: Theme.panelRaised; border.color: Theme.separator }

    contentHeight: content.implicitHeight

    // Made the first time it opens: the page comes up without it.
    property bool made: false
    BoundLoader {
        id: content
        anchors.fill: parent
        active: dialog.made
        sourceComponent: Item {
            id: inner
            implicitHeight: head.height + 16 + body.implicitHeight + 20 + buttons.height
            Accessible.role: Accessible.Dialog
            Accessible.name: "Configurações"

            Item {
                id: head
                width: parent.width
                height: 32
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Configurações"
                    color: Theme.text
                    font.family: Theme.displayFont
                    font.pixelSize: 22
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                IconButton {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    iconName: "close"
                    tooltip: "Fechar"
                    onClicked: dialog.close()
                }
            }

            Flickable {
                id: scroller
                anchors.top: head.bottom
                anchors.topMargin: 16
                anchors.bottom: buttons.top
                anchors.bottomMargin: 20
                width: parent.width
                contentHeight: body.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar {}

                Text {
                    visible: form.loading
                    text: "Carregando…"
                    color: Theme.textMuted
                    font.pixelSize: 14
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }

                Column {
                    id: body
                    visible: !form.loading
                    width: scroller.width
                    spacing: 24

                    SettingsSection {
                        width: body.width
                        title: "Janela do dia"
                        line: "Nada será agendado fora dessa janela."
                        Row {
                            spacing: 8
                            TimeOfDayPicker {
                                value: form.dayStart
                                onPicked: (value) => form.dayStart = value
                            }
                            Text { text: "—"; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                            TimeOfDayPicker {
                                value: form.dayEnd
                                onPicked: (value) => form.dayEnd = value
                            }
                        }
                    }

                    SettingsSection {
                        width: body.width
                        title: "Intervalos de pausa"
                        line: "Janelas em que nada será agendado, a menos que você peça explicitamente."
                        Text {
                            visible: pauseLines.count === 0
                            text: "Nenhuma pausa cadastrada."
                            color: Theme.textFaint
                            font.pixelSize: 14
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Repeater {
                            id: pauseLines
                            model: form.pauses
                            delegate: PauseLine {
                                width: body.width
                                pauses: form.pauses
                                smallPicker: true
                            }
                        }
                        LinkButton {
                            text: "+ Adicionar pausa"
                            onClicked: form.pauses.add()
                        }
                    }

                    SettingsSection {
                        width: body.width
                        title: "Timer"
                        line: "Quando exibir os segundos na janela do timer."
                        Row {
                            spacing: 8
                            Repeater {
                                model: [
                                    { label: "Nunca", mode: SettingsForm.Never },
                                    { label: "Últimos 5 min", mode: SettingsForm.Last5 },
                                    { label: "Sempre", mode: SettingsForm.Always }
                                ]
                                delegate: SegmentButton {
                                    required property var modelData
                                    text: modelData.label
                                    checked: form.secondsDisplay === modelData.mode
                                    onClicked: form.secondsDisplay = modelData.mode
                                }
                            }
                        }
                    }

                    VoiceSection {
                        width: body.width
                        visible: VoiceModelStore.needed
                    }

                    Rectangle {
                        visible: form.error !== ""
                        width: body.width
                        height: errorText.implicitHeight + 20
                        radius: 10
                        color: Theme.dangerFill
                        border.color: Theme.dangerBorder
                        Text {
                            id: errorText
                            anchors.fill: parent
                            anchors.margins: 10
                            text: form.error
                            color: Theme.danger
                            wrapMode: Text.Wrap
                            font.pixelSize: 14
                            Accessible.role: Accessible.AlertMessage
                            Accessible.name: text
                        }
                    }
                }
            }

            Row {
                id: buttons
                anchors.bottom: parent.bottom
                anchors.right: parent.right
                spacing: 10
                OutlineButton {
                    text: "Cancelar"
                    enabled: !form.saving
                    onClicked: dialog.close()
                }
                PrimaryButton {
                    text: form.saving ? "Salvando" : "Salvar"
                    busy: form.saving
                    enabled: !form.loading && !form.saving
                    onClicked: form.save()
                }
            }
        }
    }
}
