pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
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
        delegate: Rectangle {
            id: row
            required property int index
            required property string name
            required property string startTime
            required property string endTime
            required property var daysOfWeek

            width: step.width
            height: 52
            radius: 12
            color: Theme.tintFaint
            border.color: Theme.hairline

            HoverHandler { id: hover }

            Row {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                spacing: 8
                TextField {
                    width: row.width - 16 - 8 * 4 - pickers.width - days.width - remove.width
                    anchors.verticalCenter: parent.verticalCenter
                    placeholderText: "Nome da pausa"
                    Accessible.name: placeholderText
                    text: row.name
                    color: Theme.text
                    placeholderTextColor: Theme.textFaint
                    background: Item {}
                    onTextEdited: step.answers.pauses.setName(row.index, text)
                }
                Row {
                    id: pickers
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    TimeOfDayPicker {
                        value: row.startTime
                        onPicked: (value) => step.answers.pauses.setStart(row.index, value)
                    }
                    Text { text: "—"; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                    TimeOfDayPicker {
                        value: row.endTime
                        onPicked: (value) => step.answers.pauses.setEnd(row.index, value)
                    }
                }
                DaysOfWeekPicker {
                    id: days
                    days: row.daysOfWeek
                    anchors.verticalCenter: parent.verticalCenter
                    onPicked: (value) => step.answers.pauses.setDays(row.index, value)
                }
                Button {
                    id: remove
                    width: 28; height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    text: "×"
                    opacity: hover.hovered || activeFocus ? 1 : 0
                    Accessible.name: "Remover pausa"
                    ToolTip.visible: hovered
                    ToolTip.text: "Remover pausa"
                    onClicked: step.answers.pauses.remove(row.index)
                    Keys.onReturnPressed: clicked()
                    contentItem: Text { text: "×"; color: Theme.textMuted; font.pixelSize: 18; horizontalAlignment: Text.AlignHCenter; verticalAlignment: Text.AlignVCenter }
                    background: Rectangle { radius: 14; color: remove.hovered ? Theme.hairline : "transparent" }
                }
            }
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
