pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The active task: its title, the ring, more time once time is up, and the
// controls that show while the pointer is over the window or the keyboard
// is on them.
Column {
    id: content
    required property TaskTimer timer
    required property bool controlsShown

    // Paths on a 24 × 24 grid.
    readonly property string restartPath: "M5.5 9 A7.5 7.5 0 1 1 4.8 13.5 M5.5 4.5 L5.5 9 L10 9"
    readonly property string pausePath: "M8 6 L8 18 M16 6 L16 18"
    readonly property string resumePath: "M8.5 6 L18 12 L8.5 18 Z"
    readonly property string completePath: "M5 12.5 L10 17 L19 7.5"

    topPadding: 14
    bottomPadding: 16
    spacing: 10

    // The title row is the window's handle.
    Item {
        width: content.width
        height: Math.max(titleText.height, 24)

        WindowDragStrip { anchors.fill: parent }

        Rectangle {
            x: 16
            y: titleText.y + (titleMetrics.height - height) / 2
            width: 10
            height: 10
            radius: 5
            color: Theme.timerRing
        }
        FontMetrics { id: titleMetrics; font: titleText.font }
        Text {
            id: titleText
            x: 34
            width: content.width - x - 40
            text: content.timer.title
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 17
            font.bold: true
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.Heading
            Accessible.name: text
            HoverHandler { id: titleHover }
            ToolTip.visible: titleHover.hovered && text !== ""
            ToolTip.delay: 500
            ToolTip.text: text
        }
        IconButton {
            anchors { right: parent.right; rightMargin: 8; top: parent.top; topMargin: -4 }
            iconName: "close"
            tooltip: "Fechar"
            opacity: content.controlsShown ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 200 } }
            onClicked: content.timer.close()
        }
    }

    TimerRing {
        anchors.horizontalCenter: parent.horizontalCenter
        timer: content.timer
    }

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: content.timer.phase === TaskTimer.TimeUp
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "+"
            color: Theme.textMuted
            font.pixelSize: 16
        }
        Repeater {
            model: [5, 15, 30]
            delegate: TextButton {
                required property int modelData
                text: modelData + "min"
                tooltip: "Acrescentar " + modelData + " minutos ao timer (não altera o agendamento)"
                onClicked: content.timer.extend(modelData)
            }
        }
    }

    // Shown on hover; still reachable with Tab, which shows it too.
    Item {
        width: content.width
        height: content.controlsShown ? 72 : 0
        clip: true
        Behavior on height { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }

        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            spacing: 18
            TimerButton {
                anchors.verticalCenter: parent.verticalCenter
                tooltip: "Reiniciar timer"
                iconPath: content.restartPath
                diameter: 48
                shown: content.controlsShown
                onClicked: content.timer.restart()
            }
            TimerButton {
                readonly property bool paused: content.timer.phase === TaskTimer.Paused
                anchors.verticalCenter: parent.verticalCenter
                tooltip: paused ? "Retomar" : "Pausar"
                iconPath: paused ? content.resumePath : content.pausePath
                iconFilled: paused
                diameter: 64
                accent: true
                shown: content.controlsShown
                enabled: content.timer.phase === TaskTimer.Running || paused
                onClicked: content.timer.togglePause()
            }
            TimerButton {
                anchors.verticalCenter: parent.verticalCenter
                tooltip: "Concluir tarefa"
                iconPath: content.completePath
                diameter: 48
                busy: content.timer.completing
                shown: content.controlsShown
                enabled: !content.timer.completing && content.timer.phase !== TaskTimer.Completed
                onClicked: content.timer.complete()
            }
        }
    }
}
