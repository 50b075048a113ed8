pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Quando começa e termina seu dia?"
Column {
    id: step
    required property OnboardingAnswers answers
    signal done()
    spacing: 24

    StepHeading { title: "Quando começa e termina seu dia?"; line: "Nada será agendado fora dessa janela." }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 16
        TimeOfDayPicker {
            large: true
            value: step.answers.dayStart
            onPicked: (value) => step.answers.dayStart = value
            anchors.verticalCenter: parent.verticalCenter
        }
        Text { text: "—"; color: Theme.textMuted; font.pixelSize: 24; anchors.verticalCenter: parent.verticalCenter }
        TimeOfDayPicker {
            large: true
            value: step.answers.dayEnd
            onPicked: (value) => step.answers.dayEnd = value
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    StepFooter {
        anchors.horizontalCenter: parent.horizontalCenter
        onPrimary: step.done()
    }
}
