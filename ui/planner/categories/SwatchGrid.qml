pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The ten palette colours as 20 px swatches, the current one ringed.
Grid {
    id: grid
    property string current
    signal picked(string name)
    columns: 5
    spacing: 8

    Repeater {
        model: CategoryPalette.entries
        delegate: AbstractButton {
            id: swatch
            required property paletteEntry modelData
            width: 20
            height: 20
            focusPolicy: Qt.StrongFocus
            hoverEnabled: true
            Accessible.role: Accessible.Button
            Accessible.name: "Cor " + modelData.label
            Accessible.onPressAction: grid.picked(modelData.name)
            Keys.onReturnPressed: grid.picked(modelData.name)
            ToolTip.visible: hovered
            ToolTip.delay: 400
            ToolTip.text: modelData.label
            onClicked: grid.picked(modelData.name)
            contentItem: Item {}
            background: Rectangle {
                radius: 10
                color: swatch.modelData.solid
                border.width: 2
                border.color: swatch.modelData.name === grid.current || swatch.visualFocus ? Theme.light : "transparent"
            }
        }
    }
}
