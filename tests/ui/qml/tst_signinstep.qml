import QtQuick
import QtTest
import Orvalo

Item {
    id: root
    width: 600
    height: 900

    SignInStep { id: step; width: 420 }

    TestCase {
        name: "SignInStep"
        when: windowShown

        function control(name) { return findChild(step, name) }
        function type(field, text) {
            field.forceActiveFocus()
            for (const ch of text)
                keyClick(ch)
        }

        function test_modesChecksAndMessages() {
            const submit = control("submitButton")
            verify(!submit.enabled)
            type(control("emailField"), "ana@orvalo.test")
            verify(!submit.enabled)
            type(control("passwordField"), "segredo1")
            verify(submit.enabled)
            compare(submit.text, "Entrar")

            mouseClick(control("modeSwitch"))
            compare(submit.text, "Criar conta")
            verify(control("confirmationField").visible)
            verify(!submit.enabled)
            type(control("confirmationField"), "segredo1")
            verify(!submit.enabled)   // the privacy box is not ticked

            mouseClick(control("googleButton"))
            compare(control("message").text, "Para criar sua conta, aceite a Política de Privacidade.")

            mouseClick(control("privacyBox"))
            verify(control("privacyBox").checked)
            verify(submit.enabled)

            // Switching back keeps e-mail and password, clears the rest.
            mouseClick(control("modeSwitch"))
            compare(submit.text, "Entrar")
            verify(!control("confirmationField").visible)
            verify(!control("message").visible)
            compare(control("emailField").text, "ana@orvalo.test")
            verify(submit.enabled)
        }
    }
}
