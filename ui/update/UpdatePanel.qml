pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The update notice: "Atualizando N%" with the version and a thin progress
// bar while the package downloads, "Reiniciando…" once it is installed, and
// the failure in red with a dismiss button. A polite status region: it is
// read out when it changes, without taking the focus.
Rectangle {
    id: notice
    objectName: "updateNotice"

    readonly property bool failed: AutoUpdate.state === AutoUpdate.Error
    readonly property bool downloading: AutoUpdate.state === AutoUpdate.Downloading
    readonly property bool sizeUnknown: downloading && AutoUpdate.progress < 0

    implicitWidth: Math.min(384, content.implicitWidth + 32)
    implicitHeight: content.implicitHeight + 24
    radius: 12
    color: Theme.panelRaised
    border.color: Theme.border
    Accessible.role: Accessible.StatusBar
    Accessible.name: AutoUpdate.title + ". " + AutoUpdate.detail

    Row {
        id: content
        x: 16
        y: 12
        spacing: 12

        Column {
            spacing: 6

            Text {
                text: AutoUpdate.title
                color: notice.failed ? Theme.danger : Theme.text
                font.family: Theme.textFont
                font.pixelSize: 14
                font.weight: Font.DemiBold
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                text: AutoUpdate.detail
                color: Theme.textMuted
                font.family: Theme.textFont
                font.pixelSize: 13
                // A long message breaks, even inside a word, at 260 px.
                width: notice.failed ? Math.min(implicitWidth, 260) : implicitWidth
                wrapMode: notice.failed ? Text.WrapAtWordBoundaryOrAnywhere : Text.NoWrap
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            // The thin bar: 176 × 4 px, filled to the percent (its width
            // animates), or full and pulsing while the size is unknown.
            Rectangle {
                id: track
                objectName: "updateBar"
                visible: notice.downloading
                width: 176
                height: 4
                radius: 2
                color: Theme.track

                Rectangle {
                    id: fill
                    objectName: "updateBarFill"
                    height: parent.height
                    radius: parent.radius
                    color: Theme.timerRing
                    // What the width heads for while it animates.
                    readonly property real filled: notice.sizeUnknown
                                                   ? track.width
                                                   : track.width * Math.max(0, Math.min(100, AutoUpdate.progress)) / 100
                    width: filled
                    Behavior on width { NumberAnimation { duration: 200 } }

                    AmbientClock {
                        active: notice.sizeUnknown
                        period: AutoUpdate.pulseMs
                        onActiveChanged: if (!active) fill.opacity = 1
                        onTick: elapsed => fill.opacity = AutoUpdate.pulseOpacity(elapsed)
                    }
                }
            }
        }

        IconButton {
            objectName: "updateDismiss"
            visible: notice.failed
            iconName: "close"
            tooltip: "Dispensar"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: AutoUpdate.dismiss()
        }
    }
}
