pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// "Deixa comigo…": the day Mavi built, revealed once the store settles,
// and "Entrar no meu dia".
Column {
    id: step
    required property OnboardingAnswers answers
    readonly property string firstName: answers.firstName.trim()
    signal failed(string error)
    spacing: 20

    BuildingState {
        id: building
        services: WindowServices
        store: CalendarDataProvider
        answers: step.answers
        onFinished: (error) => { if (error !== "") step.failed(error) }
        Component.onCompleted: start()
    }

    StepHeading {
        title: "Deixa comigo" + (step.firstName !== "" ? ", " + step.firstName : "") + "…"
    }

    Rectangle {
        id: box
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(560, step.width)
        height: 340
        radius: 18
        color: Theme.panelRaised
        border.color: Theme.border

        // The loader, until the reveal.
        Column {
            anchors.centerIn: parent
            visible: !building.revealed
            spacing: 18
            MaviCircle { size: 64; anchors.horizontalCenter: parent.horizontalCenter }
            Row {
                id: bars
                anchors.horizontalCenter: parent.horizontalCenter
                height: 22
                spacing: 5
                Repeater {
                    model: [Theme.buildBarPink, Theme.buildBarPeach, Theme.buildBarViolet, Theme.buildBarPink, Theme.buildBarPeach]
                    delegate: Rectangle {
                        id: bar
                        required property color modelData
                        required property int index
                        width: 4
                        height: 22
                        radius: 2
                        color: modelData
                        scale: 0.4
                        opacity: 0.5
                        // "onb-bar"
                        SequentialAnimation {
                            running: !building.revealed && step.visible
                            PauseAnimation { duration: bar.index * 150 }
                            SequentialAnimation {
                                loops: Animation.Infinite
                                ParallelAnimation {
                                    NumberAnimation { target: bar; property: "scale"; to: 1; duration: 500; easing.type: Easing.InOutQuad }
                                    NumberAnimation { target: bar; property: "opacity"; to: 1; duration: 500; easing.type: Easing.InOutQuad }
                                }
                                ParallelAnimation {
                                    NumberAnimation { target: bar; property: "scale"; to: 0.4; duration: 500; easing.type: Easing.InOutQuad }
                                    NumberAnimation { target: bar; property: "opacity"; to: 0.5; duration: 500; easing.type: Easing.InOutQuad }
                                }
                            }
                        }
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: building.loaderText
                color: Theme.textMuted
                font.pixelSize: 14
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            anchors.centerIn: parent
            width: parent.width - 48
            visible: building.revealed && building.taskCount === 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: "Nenhuma tarefa ainda — você pode adicionar quando quiser."
            color: Theme.textMuted
            font.pixelSize: 15
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ListView {
            id: list
            anchors.fill: parent
            anchors.margins: 10
            visible: building.revealed && building.taskCount > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: building.entries
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: BuildingLine { width: ListView.view.width }
        }
    }

    PrimaryButton {
        id: enter
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Entrar no meu dia"
        fill: Theme.focus
        focusColor: Theme.light
        readonly property bool shown: building.revealed
        busy: building.finishing
        enabled: shown && !busy
        opacity: shown ? 1 : 0
        transform: Translate { y: enter.shown ? 0 : 8; Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } } }
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        onClicked: building.enterDay()
    }
}
