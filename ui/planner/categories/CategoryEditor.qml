pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Naming a category, choosing its colour and whether it is the default.
// In a row, colour and default take effect at once; the name on commit.
Column {
    id: editor
    property string name
    property string color      // a palette name, or empty for none
    property bool isDefault: false
    property bool showDefault: true
    property string commitLabel: "Salvar"
    property string placeholder: "Nome da categoria"
    signal committed(string name)
    signal cancelled()
    signal colorPicked(string name)
    signal defaultToggled(bool on)
    spacing: 8

    function focusName() { field.forceActiveFocus() }

    FormField {
        id: field
        width: parent.width
        text: editor.name
        placeholderText: editor.placeholder
        topPadding: 6
        bottomPadding: 6
        leftPadding: 8
        font.pixelSize: 13
        onTextChanged: editor.name = text
        Keys.onReturnPressed: if (commit.enabled) commit.clicked()
        Keys.onEscapePressed: editor.cancelled()
        Component.onCompleted: forceActiveFocus()
    }
    SwatchGrid {
        columns: 5
        current: editor.color
        onPicked: (picked) => editor.colorPicked(picked)
    }
    CheckOption {
        id: defaultBox
        visible: editor.showDefault
        width: parent.width
        text: "Categoria padrão"
        textColor: Theme.textMuted
        checked: editor.isDefault
        onToggled: editor.defaultToggled(checked)
    }
    Row {
        anchors.right: parent.right
        spacing: 6
        TextButton {
            text: "Cancelar"
            onClicked: editor.cancelled()
        }
        TextButton {
            id: commit
            text: editor.commitLabel
            textColor: Theme.focus
            enabled: editor.name.trim() !== ""
            onClicked: editor.committed(editor.name)
        }
    }
}
