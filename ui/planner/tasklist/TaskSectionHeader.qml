pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// "Sem data" or "Atrasadas", with its count; folds its section.
Item {
    id: heading
    required property TaskListController controller
    required property int section
    required property int count
    required property bool collapsed
    readonly property bool overdue: section === TaskListController.Overdue
    readonly property string label: overdue ? "Atrasadas" : "Sem data"
    implicitHeight: 40

    AbstractButton {
        id: toggle
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        height: 28
        implicitWidth: implicitContentWidth + 12
        leftPadding: 6
        rightPadding: 6
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: heading.label + (heading.count > 0 ? " " + heading.count : "")
        Accessible.description: heading.collapsed ? "Mostrar" : "Ocultar"
        Accessible.onPressAction: heading.controller.toggleSection(heading.section)
        Keys.onReturnPressed: heading.controller.toggleSection(heading.section)
        onClicked: heading.controller.toggleSection(heading.section)
        contentItem: Row {
            spacing: 6
            Icon {
                name: "chevron-down"
                size: 14
                rotation: heading.collapsed ? -90 : 0
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: heading.label
                color: heading.overdue ? Theme.danger : Theme.text
                font.pixelSize: 13
                font.weight: Font.DemiBold
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.6
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: heading.count > 0
                text: heading.count
                color: Theme.textFaint
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        background: Rectangle {
            radius: 6
            color: toggle.hovered ? Theme.tintHover : "transparent"
            border.color: toggle.visualFocus ? Theme.focus : "transparent"
        }
    }
}
