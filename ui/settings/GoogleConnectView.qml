pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The calendars dialog before a Google account is linked: one button that
// starts the consent in the browser. The dialog turns into the selection
// by itself once the link exists.
Item {
    id: view
    required property GoogleCalendarsForm form
    signal closeRequested()
    implicitHeight: body.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: "Google Agenda"

    Column {
        id: body
        width: parent.width
        spacing: 16

        Item {
            width: parent.width
            height: heading.implicitHeight
            Column {
                id: heading
                width: parent.width - close.width - 8
                spacing: 2
                Text {
                    text: "Integração"
                    color: Theme.textFaint
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    font.capitalization: Font.AllUppercase
                    font.letterSpacing: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Text {
                    text: "Google Agenda"
                    color: Theme.text
                    font.family: Theme.displayFont
                    font.pixelSize: 22
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
            IconButton {
                id: close
                anchors.right: parent.right
                anchors.top: parent.top
                iconName: "close"
                tooltip: "Fechar"
                onClicked: view.closeRequested()
            }
        }

        Text {
            width: parent.width
            text: "Conecte sua conta do Google para ver seus eventos no calendário."
            color: Theme.textMuted
            font.pixelSize: 14
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ErrorBox {
            width: parent.width
            text: view.form.error
        }

        GoogleButton {
            width: parent.width
            text: "Conectar Google Agenda"
            busy: view.form.connecting
            enabled: !view.form.connecting
            onClicked: view.form.connectGoogle()
        }
    }
}
