pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Intervalos de pausa"
Column {
    id: step
    required property OnboardingAnswers answers
    signal saveRequested(bool skip)
    spacing: 16

    StepHeading {
        title: "Intervalos de pausa"
        line: "Janelas em que nada será agendado, a menos que você peça explicitamente."
    }

    Repeater {
        model: step.answers.pauses
        delegate: PauseLine {
            width: step.width
            pauses: step.answers.pauses
        }
    }

    LinkButton {
        text: "+ Adicionar pausa"
        onClicked: step.answers.pauses.add()
    }

    StepFooter {
        anchors.horizontalCenter: parent.horizontalCenter
        canSkip: true
        saving: step.answers.saving
        onPrimary: step.saveRequested(false)
        onSkip: step.saveRequested(true)
    }
}
