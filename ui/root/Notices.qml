pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The window's short notices, newest last, at the top centre.
Column {
    spacing: 8

    Repeater {
        model: ToastProvider
        delegate: Rectangle {
            id: notice
            required property int noticeId
            required property int kind
            required property string message

            width: Math.min(448, label.implicitWidth + 32)
            height: label.implicitHeight + 20
            radius: 10
            color: kind === ToastProvider.Error ? Qt.rgba(0.50, 0.11, 0.11, 0.92) : Qt.rgba(0.05, 0.37, 0.25, 0.92)
            border.color: kind === ToastProvider.Error ? Qt.rgba(0.97, 0.44, 0.44, 0.5) : Qt.rgba(0.20, 0.83, 0.60, 0.5)
            opacity: 0
            Accessible.role: kind === ToastProvider.Error ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: message

            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 448 - 32)
                text: notice.message
                color: "white"
                wrapMode: Text.Wrap
                font.pixelSize: 14
            }
            MouseArea {
                anchors.fill: parent
                onClicked: ToastProvider.dismiss(notice.noticeId)
            }
            transform: Translate { id: slide; y: -8 }
            SequentialAnimation {
                running: true
                PauseAnimation { duration: 10 }
                ParallelAnimation {
                    NumberAnimation { target: notice; property: "opacity"; to: 1; duration: 200 }
                    NumberAnimation { target: slide; property: "y"; to: 0; duration: 200 }
                }
            }
        }
    }
}
