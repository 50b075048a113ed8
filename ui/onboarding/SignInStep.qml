pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Sign in or create an account, with e-mail and password or with Google.
Column {
    id: step
    signal signedIn()
    signal back()
    spacing: 14

    SignInForm {
        id: form
        auth: AuthProvider
        onSignedIn: step.signedIn()
    }

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 96; height: 96
        SoftGlow {
            anchors.centerIn: parent
            radius: 65
            spread: 40
            color: Theme.halo
            opacity: 0.25
        }
        LogoMark { size: 56; anchors.centerIn: parent }
    }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: form.mode === SignInForm.Login ? "Bem-vindo(a)" : "Crie sua conta"
        Accessible.role: Accessible.Heading
        Accessible.name: text
        color: Theme.text
        font.family: Theme.displayFont
        font.pixelSize: 28
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Orvalo — sua agenda movida a foco."
        color: Theme.textMuted
    }

    GoogleButton {
        id: google
        objectName: "googleButton"
        width: parent.width
        enabled: !form.busy
        busy: form.googleRunning
        text: form.googleRunning ? "Conectando…" : "Continuar com Google"
        onClicked: form.signInWithGoogle()
    }

    Row {
        width: parent.width
        spacing: 10
        Rectangle { width: (parent.width - orText.width - 20) / 2; height: 1; color: Theme.separator; anchors.verticalCenter: parent.verticalCenter }
        Text { id: orText; text: "ou"; color: Theme.textFaint }
        Rectangle { width: (parent.width - orText.width - 20) / 2; height: 1; color: Theme.separator; anchors.verticalCenter: parent.verticalCenter }
    }

    FormField {
        id: email
        objectName: "emailField"
        width: parent.width
        placeholderText: "seu@email.com"
        inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
        text: form.email
        onTextEdited: form.email = text
        onAccepted: password.forceActiveFocus()
        Component.onCompleted: forceActiveFocus()
    }
    FormField {
        id: password
        objectName: "passwordField"
        width: parent.width
        placeholderText: "senha"
        echoMode: TextInput.Password
        text: form.password
        onTextEdited: form.password = text
        onAccepted: form.mode === SignInForm.Signup ? confirmation.forceActiveFocus() : form.submit()
    }
    FormField {
        id: confirmation
        objectName: "confirmationField"
        width: parent.width
        visible: form.mode === SignInForm.Signup
        placeholderText: "confirmar senha"
        echoMode: TextInput.Password
        text: form.confirmation
        onTextEdited: form.confirmation = text
        onAccepted: form.submit()
    }
    Row {
        visible: form.mode === SignInForm.Signup
        spacing: 4
        CheckBox {
            id: privacy
            objectName: "privacyBox"
            checked: form.privacyAccepted
            onToggled: form.privacyAccepted = checked
            text: "Li e aceito a Política de Privacidade."
            width: 24
            height: 24
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            Keys.onReturnPressed: { toggle(); toggled() }
            Accessible.onPressAction: { toggle(); toggled() }
            Accessible.onToggleAction: { toggle(); toggled() }
            contentItem: Item {}
            indicator: Rectangle {
                x: 2; y: 3
                width: 18; height: 18
                radius: 5
                color: privacy.checked ? Theme.focus : "transparent"
                border.color: privacy.activeFocus ? Theme.focus : Theme.checkBorder
                Text {
                    anchors.centerIn: parent
                    visible: privacy.checked
                    text: "✓"
                    color: Theme.textOnLight
                    font.pixelSize: 13
                    font.weight: Font.Bold
                }
            }
        }
        Text { text: "Li e aceito a"; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
        // The full stop right after the link, as in the sentence.
        Row {
            anchors.verticalCenter: parent.verticalCenter
            LinkButton {
                text: "Política de Privacidade"
                rightPadding: 0
                onClicked: form.openPrivacyPolicy()
                anchors.verticalCenter: parent.verticalCenter
            }
            Text { text: "."; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
        }
    }

    Rectangle {
        width: parent.width
        visible: form.message !== ""
        height: messageText.implicitHeight + 20
        radius: 10
        color: Theme.dangerFill
        border.color: Theme.dangerBorder
        Text {
            id: messageText
            objectName: "message"
            anchors.centerIn: parent
            width: parent.width - 24
            wrapMode: Text.Wrap
            text: form.message
            color: Theme.danger
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }
    }

    PrimaryButton {
        objectName: "submitButton"
        width: parent.width
        enabled: form.canSubmit
        busy: form.submitting
        text: form.submitting ? (form.mode === SignInForm.Login ? "Entrando…" : "Criando…")
                              : (form.mode === SignInForm.Login ? "Entrar" : "Criar conta")
        onClicked: form.submit()
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        Text { text: form.mode === SignInForm.Login ? "Novo aqui? " : "Já tem conta? "; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
        LinkButton {
            objectName: "modeSwitch"
            text: form.mode === SignInForm.Login ? "Criar conta" : "Entrar"
            enabled: !form.busy
            onClicked: form.switchMode()
        }
    }

    LinkButton {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "← Voltar"
        enabled: !form.busy
        muted: true
        onClicked: step.back()
    }
}
