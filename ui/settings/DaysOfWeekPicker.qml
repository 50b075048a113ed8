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
        ToolTip.visible: hovered && summaryWidth.width > button.textRoom
        ToolTip.text: picker.summary
        onClicked: menu.opened ? menu.close() : menu.open()
        Keys.onReturnPressed: clicked()
        leftPadding: 10
        rightPadding: 10
        readonly property real textRoom: picker.small ? 92 : 104
        implicitWidth: Math.min(summaryWidth.width, textRoom) + leftPadding + rightPadding
        TextMetrics {
            id: summaryWidth
            text: picker.summary
            font.pixelSize: 13
        }
        contentItem: Text {
            text: button.text
            elide: Text.ElideRight
            color: Theme.textMuted
            font.pixelSize: 13
        }
        background: Rectangle {
            radius: 8
            color: button.hovered || button.activeFocus ? Theme.hairline : Theme.tintFaint
            border.color: Theme.border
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
                    background: Rectangle { radius: 6; color: preset.hovered ? Theme.tintHover : "transparent" }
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
                            color: day.on ? Theme.textOnLight : Theme.textMuted
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle { radius: 14; color: day.on ? Theme.focus : Theme.tintHover }
                    }
                }
            }
        }
    }
}
