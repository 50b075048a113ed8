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
            color: kind === ToastProvider.Error ? Theme.noticeError : Theme.noticeSuccess
            border.color: kind === ToastProvider.Error ? Theme.noticeErrorBorder : Theme.noticeSuccessBorder
            opacity: 0
            Accessible.role: kind === ToastProvider.Error ? Accessible.AlertMessage : Accessible.StaticText
            Accessible.name: message

            Text {
                id: label
                anchors.centerIn: parent
                width: Math.min(implicitWidth, 448 - 32)
                text: notice.message
                color: Theme.light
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
