pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Seu telefone"
Column {
    id: step
    required property OnboardingAnswers answers
    signal done()
    spacing: 20

    function proceed() {
        if (!step.answers.phoneValid)
            return
        step.answers.savePhone()
        step.done()
    }

    MaviCircle { anchors.horizontalCenter: parent.horizontalCenter }
    StepHeading { title: "Seu telefone"; line: "Com DDD, para perguntarmos mais tarde sobre sua experiência." }
    FormField {
        id: field
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 320)
        horizontalAlignment: TextInput.AlignHCenter
        placeholderText: "(31) 99999-9999"
        inputMethodHints: Qt.ImhDialableCharactersOnly
        text: step.answers.phoneText
        // Keep only the digits and show them formatted.
        onTextEdited: {
            step.answers.phone = text
            text = step.answers.phoneText
            cursorPosition = text.length
        }
        onAccepted: step.proceed()
        Timer { interval: 400; running: true; onTriggered: field.forceActiveFocus() }
    }
    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: step.answers.phone !== "" && !step.answers.phoneValid
        text: "DDD + número, como no exemplo."
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        color: Theme.textMuted
        font.pixelSize: 13
    }
    StepFooter {
        anchors.horizontalCenter: parent.horizontalCenter
        canSkip: true
        primaryEnabled: step.answers.phoneValid
        onPrimary: step.proceed()
        onSkip: step.done()
    }
}
