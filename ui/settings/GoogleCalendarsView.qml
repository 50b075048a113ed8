pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvalo

// The calendars dialog with a linked account: which of its calendars the
// calendar shows, saved with "Salvar"; "Desconectar" removes the link.
// The list scrolls when the dialog cannot grow any more.
Item {
    id: view
    required property GoogleCalendarsForm form
    signal closeRequested()
    implicitHeight: top.implicitHeight + 12 + listArea.implicitHeight + 20 + footer.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: "Gerenciar agendas"

    Column {
        id: top
        width: parent.width
        spacing: 12

        Item {
            width: parent.width
            height: 32
            Text {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - close.width - 8
                elide: Text.ElideRight
                text: "Gerenciar agendas"
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: 22
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            IconButton {
                id: close
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                iconName: "close"
                tooltip: "Fechar"
                enabled: !view.form.saving && !view.form.disconnecting
                onClicked: view.closeRequested()
            }
        }

        Column {
            width: parent.width
            spacing: 4
            Text {
                width: parent.width
                text: "Escolha quais agendas você quer exibir."
                color: Theme.textMuted
                font.pixelSize: 14
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // Its line stays when it is not shown, so that nothing moves.
            Item {
                width: parent.width
                height: note.implicitHeight
                Text {
                    id: note
                    width: parent.width
                    visible: view.form.allShownNote
                    text: "Se nenhuma estiver selecionada, todas serão exibidas."
                    color: Theme.textFaint
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
            }
        }

        ErrorBox {
            width: parent.width
            text: view.form.error
        }

        Row {
            spacing: 16
            LinkButton {
                text: "Selecionar todas"
                enabled: view.form.loaded && !view.form.saving && view.form.total > 0
                onClicked: view.form.selectAll()
            }
            LinkButton {
                text: "Limpar seleção"
                enabled: view.form.loaded && !view.form.saving && view.form.total > 0
                onClicked: view.form.clearSelection()
            }
        }
    }

    Item {
        id: listArea
        anchors.top: top.bottom
        anchors.topMargin: 12
        anchors.bottom: footer.top
        anchors.bottomMargin: 20
        width: parent.width
        implicitHeight: view.form.loading ? 72
            : view.form.total > 0 ? list.contentHeight
            : view.form.loaded ? empty.implicitHeight + 24 : 0

        Spinner {
            anchors.centerIn: parent
            visible: view.form.loading
        }
        Text {
            id: empty
            anchors.centerIn: parent
            visible: view.form.loaded && view.form.total === 0
            text: "Nenhuma agenda encontrada."
            color: Theme.textFaint
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ListView {
            id: list
            anchors.fill: parent
            visible: !view.form.loading
            model: view.form
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: CalendarLine {
                width: ListView.view.width
                locked: view.form.saving
                onToggled: view.form.toggle(index)
            }
        }
    }

    RowLayout {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        spacing: 10
        Text {
            Layout.fillWidth: true
            text: view.form.countText
            color: Theme.textMuted
            font.pixelSize: 13
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OutlineButton {
            text: "Desconectar"
            enabled: !view.form.saving && !view.form.disconnecting
            onClicked: view.form.disconnectGoogle()
        }
        PrimaryButton {
            text: view.form.saving ? "Salvando" : "Salvar"
            busy: view.form.saving
            enabled: view.form.canSave && !view.form.disconnecting
            onClicked: view.form.save()
        }
    }
}
