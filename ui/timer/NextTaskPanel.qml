pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// After a completion: what comes next today, to start it now or later.
Column {
    id: content
    required property TaskTimer timer

    bottomPadding: 16
    spacing: 10

    WindowDragStrip { width: content.width; height: 24 }

    Text {
        anchors.horizontalCenter: parent.horizontalCenter
        text: "concluída"
        color: Theme.success
        font.pixelSize: 11
        font.letterSpacing: 1.6
        font.capitalization: Font.AllUppercase
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    CheckMark {
        anchors.horizontalCenter: parent.horizontalCenter
        size: 64
        badge: true
    }

    Rectangle {
        x: 16
        width: content.width - 32
        height: card.implicitHeight + 24
        radius: 12
        color: Theme.tintSoft
        border.color: Theme.hairline

        Column {
            id: card
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4
            Text {
                text: "próxima"
                color: Theme.textMuted
                font.pixelSize: 11
                font.letterSpacing: 1.6
                font.capitalization: Font.AllUppercase
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                width: parent.width
                text: content.timer.nextTaskTitle
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: 16
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Text {
                text: content.timer.nextTaskStarts
                color: Theme.focus
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Row {
        x: 16
        spacing: 8
        Button {
            id: start
            width: (content.width - 40) / 2
            text: content.timer.startingNext ? "Iniciando…" : "Iniciar"
            enabled: !content.timer.startingNext
            font.pixelSize: 14
            font.weight: Font.DemiBold
            implicitHeight: Theme.compactButtonHeight
            Accessible.onPressAction: if (start.enabled) start.clicked()
            Keys.onReturnPressed: start.clicked()
            Keys.onEnterPressed: start.clicked()
            onClicked: content.timer.startNext()
            contentItem: Text {
                text: start.text
                font: start.font
                color: Theme.light
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 10
                color: Theme.play
                opacity: start.enabled ? (start.hovered ? 0.9 : 1) : 0.5
                border.color: start.visualFocus ? Theme.focus : "transparent"
                border.width: 2
            }
        }
        OutlineButton {
            width: (content.width - 40) / 2
            text: "Esperar"
            font.pixelSize: 14
            implicitHeight: Theme.compactButtonHeight
            onClicked: content.timer.close()
        }
    }
}
