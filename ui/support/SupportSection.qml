pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Support, unfolded under its menu entry: the e-mail address to open or
// copy, and the WhatsApp chat.
Rectangle {
    id: section
    property bool open: false
    function reset() { contact.reset() }

    visible: open
    implicitHeight: open ? content.implicitHeight + 20 : 0
    radius: 8
    color: Theme.tintSoft

    SupportContact {
        id: contact
        onFailed: (message) => ToastProvider.showError(message)
    }

    Column {
        id: content
        x: 10
        y: 10
        width: parent.width - 20
        spacing: 8
        Text {
            width: parent.width
            text: "Dúvidas ou problemas? Fale com a gente:"
            color: Theme.textMuted
            font.pixelSize: 12
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            width: parent.width
            spacing: 6
            AbstractButton {
                id: mail
                width: parent.width - copy.width - parent.spacing
                height: 26
                text: contact.email
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.role: Accessible.Link
                Accessible.name: text
                Accessible.description: "Abrir no app de e-mail"
                Accessible.onPressAction: contact.openMail()
                Keys.onReturnPressed: contact.openMail()
                ToolTip.visible: hovered
                ToolTip.delay: 500
                ToolTip.text: "Abrir no app de e-mail"
                onClicked: contact.openMail()
                contentItem: Text {
                    text: mail.text
                    color: Theme.focus
                    font.pixelSize: 13
                    font.underline: true
                    elide: Text.ElideRight
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    color: "transparent"
                    border.color: mail.visualFocus ? Theme.focus : "transparent"
                    radius: 4
                }
            }
            TextButton {
                id: copy
                height: 26
                text: contact.copied ? "Copiado" : "Copiar"
                tooltip: "Copiar e-mail"
                onClicked: contact.copyMail()
            }
        }
        TextButton {
            width: parent.width
            text: "WhatsApp"
            tooltip: "Falar com o suporte no WhatsApp"
            onClicked: contact.openChat()
        }
    }
}
