pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Which weekdays something applies to: presets, or any set of days.
Item {
    id: picker
    property var days: []
    property bool small: false
    signal picked(var days)

    readonly property string summary: Pickers.weekdaySummary(days)
    implicitWidth: button.implicitWidth
    implicitHeight: button.implicitHeight

    Button {
        id: button
        flat: true
        text: picker.summary
        Accessible.name: picker.summary
        ToolTip.visible: hovered && label.truncated
        ToolTip.text: picker.summary
        onClicked: menu.opened ? menu.close() : menu.open()
        Keys.onReturnPressed: clicked()
        leftPadding: 10
        rightPadding: 10
        implicitWidth: Math.min(label.implicitWidth, picker.small ? 92 : 104) + leftPadding + rightPadding
        contentItem: Text {
            id: label
            text: button.text
            elide: Text.ElideRight
            color: Theme.textMuted
            font.pixelSize: 13
        }
        background: Rectangle {
            radius: 8
            color: button.hovered || button.activeFocus ? Qt.rgba(1, 1, 1, 0.08) : Qt.rgba(1, 1, 1, 0.03)
            border.color: Qt.rgba(1, 1, 1, 0.1)
        }
    }

    Popup {
        id: menu
        y: button.height + 4
        padding: 10
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 12; color: Theme.panelRaised; border.color: Theme.separator }

        Column {
            spacing: 4
            Repeater {
                model: [
                    { label: "Todos os dias", days: [] },
                    { label: "Dias úteis", days: [1, 2, 3, 4, 5] },
                    { label: "Fim de semana", days: [0, 6] }
                ]
                delegate: ItemDelegate {
                    id: preset
                    required property var modelData
                    width: 230
                    text: (picker.summary === modelData.label ? "✓ " : "   ") + modelData.label
                    Accessible.name: modelData.label
                    contentItem: Text { text: preset.text; color: Theme.text; font.pixelSize: 14 }
                    background: Rectangle { radius: 6; color: preset.hovered ? Qt.rgba(1, 1, 1, 0.06) : "transparent" }
                    onClicked: {
                        menu.close()
                        picker.picked(modelData.days)
                    }
                }
            }
            Text { text: "Personalizado"; color: Theme.textFaint; font.pixelSize: 12; topPadding: 6 }
            Row {
                spacing: 4
                Repeater {
                    model: [
                        { letter: "D", name: "domingo" }, { letter: "S", name: "segunda" },
                        { letter: "T", name: "terça" }, { letter: "Q", name: "quarta" },
                        { letter: "Q", name: "quinta" }, { letter: "S", name: "sexta" },
                        { letter: "S", name: "sábado" }
                    ]
                    delegate: Button {
                        id: day
                        required property var modelData
                        required property int index
                        readonly property bool on: Pickers.weekdayIsOn(picker.days, index)
                        width: 28; height: 28
                        text: modelData.letter
                        checkable: true
                        checked: on
                        Accessible.name: modelData.name
                        ToolTip.visible: hovered
                        ToolTip.text: modelData.name
                        onClicked: picker.picked(Pickers.toggleWeekday(picker.days, index))
                        contentItem: Text {
                            text: day.text
                            color: day.on ? "#0a0d15" : Theme.textMuted
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle { radius: 14; color: day.on ? Theme.focus : Qt.rgba(1, 1, 1, 0.06) }
                    }
                }
            }
        }
    }
}
