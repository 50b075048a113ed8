pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A category in a picker: its dot, its name and "★" when it is the
// default; on hover "Editar categoria" and "Excluir categoria".
FocusScope {
    id: row
    required property string categoryId
    required property string name
    required property string color
    required property bool isDefault
    required property bool pending
    property string activeName
    property bool canDelete: true
    property bool editing: false
    property bool confirming: false
    property bool medium: false
    property CategoryActions actions
    signal chosen(string name)
    signal editRequested()
    signal editClosed()

    width: parent ? parent.width : 200
    implicitHeight: editing ? editorBox.implicitHeight + 12 : confirming ? confirm.implicitHeight + 12 : (medium ? 36 : 30)

    readonly property paletteEntry entry: CategoryPalette.colorOf(categoryId, name, color)
    readonly property bool active: hover.hovered || row.activeFocus

    HoverHandler { id: hover }

    // The normal line (a MenuItem for its role on the accessibility bus).
    MenuItem {
        id: line
        indicator: null
        arrow: null
        visible: !row.editing && !row.confirming
        anchors.fill: parent
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.name: row.name + (row.pending ? ", nova" : "")
        Accessible.onPressAction: row.chosen(row.name)
        Keys.onReturnPressed: row.chosen(row.name)
        onClicked: row.chosen(row.name)
        contentItem: Item {}
        background: Rectangle {
            radius: 6
            color: row.name === row.activeName ? Theme.focusSoft : line.hovered || line.visualFocus ? Theme.tintHover : "transparent"
        }
    }
    Row {
        visible: line.visible
        x: 8
        height: parent.height
        spacing: 8
        Rectangle {
            width: row.medium ? 12 : 10
            height: width
            radius: width / 2
            color: row.entry.solid
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            width: row.width - 8 - 18 - (tools.visible ? tools.width : 0) - (star.visible ? star.width + 8 : 0) - (tag.visible ? tag.width + 8 : 0)
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.text
            font.pixelSize: row.medium ? 14 : 13
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: star
            visible: row.isDefault
            text: "★"
            color: Theme.focus
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.StaticText
            Accessible.name: "Categoria padrão"
            HoverHandler { id: starHover }
            ToolTip.visible: starHover.hovered
            ToolTip.text: "Categoria padrão"
        }
        Rectangle {
            id: tag
            visible: row.pending
            width: tagText.implicitWidth + 10
            height: 16
            radius: 8
            color: Theme.focusSoft
            anchors.verticalCenter: parent.verticalCenter
            Text { id: tagText; anchors.centerIn: parent; text: "nova"; color: Theme.focus; font.pixelSize: 10 }
            HoverHandler { id: tagHover }
            ToolTip.visible: tagHover.hovered
            ToolTip.text: "Ainda não criada — vira categoria ao aprovar"
        }
    }
    Row {
        id: tools
        visible: line.visible && row.active && !row.pending
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        IconButton {
            iconName: "pencil"
            tooltip: "Editar categoria"
            width: 22; height: 22; iconSize: 13
            focusPolicy: Qt.TabFocus
            onClicked: {
                row.confirming = false
                row.editRequested()
            }
        }
        IconButton {
            visible: row.canDelete
            iconName: "trash"
            tooltip: "Excluir categoria"
            width: 22; height: 22; iconSize: 13
            focusPolicy: Qt.TabFocus
            hoverColor: Theme.danger
            onClicked: row.confirming = true
        }
    }

    // "Excluir …?"
    Column {
        id: confirm
        visible: row.confirming
        x: 8
        y: 6
        width: parent.width - 16
        spacing: 6
        Text {
            width: parent.width
            text: "Excluir " + row.name + "?"
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.text
            font.pixelSize: 13
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Row {
            spacing: 6
            TextButton { text: "Cancelar"; onClicked: row.confirming = false }
            TextButton {
                text: "Excluir"
                textColor: Theme.danger
                onClicked: {
                    row.confirming = false
                    row.actions.remove(row.categoryId)
                }
            }
        }
    }

    // The editor in place of the row.
    Item {
        id: editorBox
        visible: row.editing
        x: 8
        y: 6
        width: parent.width - 16
        implicitHeight: editor.implicitHeight
        // Made only while editing: every category menu lists every category.
        BoundLoader {
            id: editor
            width: parent.width
            fill: false
            active: row.editing
            sourceComponent: CategoryEditor {
                name: row.name
                color: row.color
                isDefault: row.isDefault
                commitLabel: "Salvar"
                onColorPicked: (picked) => row.actions.setColor(row.categoryId, picked)
                onDefaultToggled: (on) => row.actions.toggleDefault(row.categoryId, on)
                onCancelled: row.editClosed()
                onCommitted: (name) => {
                    row.editClosed()
                    row.actions.renameFromPicker(row.categoryId, name)
                }
            }
        }
    }
}
