pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Orvalo

// The floating timer: one panel, the window sized to it, nothing drawn
// around it. The panel shows the active task, the next task once one is
// done, or that there is none.
FocusScope {
    id: screen

    // Under the pointer, or reached with the keyboard: a control that keeps
    // the focus after a click must not keep them out once the pointer leaves.
    readonly property Item focusedItem: screen.Window.activeFocusItem
    readonly property bool controlsShown: hover.hovered
        || (screen.activeFocus && (focusedItem as T.Control)?.visualFocus === true)

    TaskTimer {
        id: timer
        services: WindowServices
        audio: AudioService
        notifications: NotificationService
        windowShown: screen.Window.visibility !== Window.Hidden && screen.Window.visibility !== Window.Minimized
        windowActive: screen.Window.active
    }

    HoverHandler { id: hover }

    Rectangle {
        id: panel
        width: 260
        height: Math.ceil(body.implicitHeight)
        radius: 16
        color: Theme.taskPanel
        border.color: Theme.hairline
        border.width: 1
        onHeightChanged: timer.reportPanelHeight(height)
        Component.onCompleted: timer.reportPanelHeight(height)

        BoundLoader {
            id: body
            width: parent.width
            fill: false
            sourceComponent: timer.nextTaskShown ? nextPanel
                             : timer.phase === TaskTimer.Empty ? emptyPanel : timerPanel
        }
    }

    Component { id: timerPanel; TimerPanel { timer: timer; controlsShown: screen.controlsShown } }
    Component { id: nextPanel; NextTaskPanel { timer: timer } }
    Component {
        id: emptyPanel
        Column {
            bottomPadding: 24
            spacing: 10
            WindowDragStrip { width: parent.width; height: 24 }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "sem tarefa ativa"
                color: Theme.textMuted
                font.pixelSize: 12
                font.letterSpacing: 1.5
                font.capitalization: Font.AllUppercase
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            CountdownText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "--:--"
            }
        }
    }
}
