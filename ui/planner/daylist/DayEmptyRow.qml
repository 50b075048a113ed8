pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// An empty period: "Adicionar tarefa" opens its entry and takes drops.
AbstractButton {
    id: row
    required property DayListController list
    required property string dayKey
    required property int period
    required property string label
    readonly property bool targeted: drop.containsDrag && list.dropIndex === 0
                                     && list.dropPeriod === period && list.dropDay === dayKey

    implicitHeight: 40
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    text: "Adicionar tarefa"
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: "Nova tarefa (" + label + ")"
    Accessible.onPressAction: clicked()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    onClicked: list.openEntryInPeriod(dayKey, period)

    contentItem: Row {
        leftPadding: 4
        spacing: 10
        Rectangle {
            width: 20
            height: 20
            radius: 10
            color: "transparent"
            border.color: row.hovered || row.targeted ? Theme.focus : Theme.textFaint
            anchors.verticalCenter: parent.verticalCenter
            Text {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: -1
                text: "+"
                font.pixelSize: 15
                color: row.hovered || row.targeted ? Theme.focus : Theme.textFaint
            }
        }
        Text {
            text: row.text
            color: row.hovered || row.targeted ? Theme.text : Theme.textFaint
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 8
        color: row.targeted ? Theme.focusSoft : row.hovered ? Theme.tintFaint : "transparent"
        border.color: row.visualFocus ? Theme.focus : "transparent"
    }

    DropArea {
        id: drop
        anchors.fill: parent
        keys: ["application/x-orvalo-task"]
        onEntered: row.list.hoverEmptyPeriod(row.dayKey, row.period)
        onDropped: (event) => {
            row.list.dropAtIndicator()
            event.accept()
        }
    }
}
