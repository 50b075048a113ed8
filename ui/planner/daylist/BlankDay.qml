pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A single day with nothing on it: Mavi's offer to plan it, a first task
// by hand, and the backlog's tasks to fit in with a moment to change one's
// mind.
Flickable {
    id: blank
    required property Item view
    required property DayListController list
    required property CategoryActions categories
    contentWidth: width
    contentHeight: Math.max(height, content.implicitHeight + 64)
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    Column {
        id: content
        width: Math.min(blank.width - 48, 520)
        anchors.horizontalCenter: parent.horizontalCenter
        y: Math.max(32, (blank.height - implicitHeight) / 2.4)
        spacing: 0

        MaviOrb {
            size: 112
            anchors.horizontalCenter: parent.horizontalCenter
        }
        Item { width: 1; height: 20 }
        Text {
            width: parent.width
            text: "Dia em branco"
            horizontalAlignment: Text.AlignHCenter
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 30
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Item { width: 1; height: 10 }
        Text {
            width: Math.min(parent.width, 440)
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Nada marcado ainda. Solte o que está na sua cabeça e a Mavi encontra os horários — ou comece manualmente."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.textMuted
            font.pixelSize: 15
            lineHeight: 1.55
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Item { width: 1; height: 24 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            PrimaryButton {
                text: "Planejar com a Mavi"
                onClicked: blank.list.planWithMavi()
            }
            OutlineButton {
                text: "+ Adicionar tarefa"
                onClicked: blank.list.openBlankDayEntry()
            }
        }
        Item { width: 1; height: 16 }
        BoundLoader {
            width: Math.min(420, (blank.Window.window ? blank.Window.window.width : blank.width) * 0.8)
            anchors.horizontalCenter: parent.horizontalCenter
            fill: false
            active: blank.list.entryOnBlankDay && blank.visible
            sourceComponent: DayEntry {
                view: blank.view
                list: blank.list
                categories: blank.categories
            }
        }
        Item { width: 1; height: 24; visible: backlog.count > 0 }

        // "Do seu backlog": the first tasks without a slot.
        Column {
            visible: backlog.count > 0
            width: Math.min(parent.width, 420)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 2
            Text {
                text: "Do seu backlog"
                color: Theme.textFaint
                font.pixelSize: 11
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 1.2
                font.weight: Font.DemiBold
                bottomPadding: 6
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Repeater {
                id: backlog
                model: blank.list.backlog
                delegate: Item {
                    id: offer
                    required property string taskId
                    required property string title
                    required property color dotColor
                    required property bool pending
                    width: parent ? parent.width : 0
                    height: 40
                    Rectangle {
                        anchors.fill: parent
                        radius: 8
                        color: Theme.tintFaint
                    }
                    Rectangle {
                        x: 12
                        width: 8
                        height: 8
                        radius: 4
                        anchors.verticalCenter: parent.verticalCenter
                        color: offer.dotColor
                    }
                    Text {
                        x: 30
                        width: parent.width - x - fitting.width - 20
                        anchors.verticalCenter: parent.verticalCenter
                        text: offer.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        color: Theme.text
                        font.family: Theme.displayFont
                        font.pixelSize: 15
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text
                    }
                    Item {
                        id: fitting
                        width: Math.max(fitButton.implicitWidth, 24)
                        height: parent.height
                        anchors.right: parent.right
                        anchors.rightMargin: 8
                        TextButton {
                            id: fitButton
                            visible: !offer.pending
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            height: 28
                            text: "Encaixar"
                            textColor: Theme.focus
                            onClicked: blank.list.fit(offer.taskId)
                        }
                        FitRing {
                            visible: offer.pending
                            running: offer.pending && blank.visible
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            onCancelled: blank.list.cancelFit(offer.taskId)
                        }
                    }
                }
            }
        }
    }
}
