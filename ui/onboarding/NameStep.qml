pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Como posso te chamar?"
Column {
    id: step
    required property OnboardingAnswers answers
    signal done()
    spacing: 20

    function proceed() {
        if (field.text.trim() === "")
            return
        step.answers.firstName = field.text
        step.answers.saveName()
        step.done()
    }

    MaviCircle { anchors.horizontalCenter: parent.horizontalCenter }
    StepHeading { title: "Como posso te chamar?"; line: "Só pra deixar as coisas mais nossas." }
    FormField {
        id: field
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(parent.width, 320)
        horizontalAlignment: TextInput.AlignHCenter
        placeholderText: "seu primeiro nome"
        text: step.answers ? step.answers.firstName : ""
        onAccepted: step.proceed()
        Timer { interval: 400; running: true; onTriggered: field.forceActiveFocus() }
    }
    StepFooter {
        anchors.horizontalCenter: parent.horizontalCenter
        primaryEnabled: field.text.trim() !== ""
        onPrimary: step.proceed()
    }
}
