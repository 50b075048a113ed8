pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The list every category chooser shows: the categories, the names drafts
// use that are no category yet, and "+ Nova categoria".
Column {
    id: picker
    required property CategoryActions actions
    property string activeName
    property string scope
    property bool medium: false
    property bool allowCreate: true
    property bool canDelete: true
    property var pendingNames: []
    signal chosen(string name)

    property string editingId
    property bool creating: false

    spacing: 2

    readonly property CategoryChoices choices: CategoryChoices {
        pendingNames: picker.pendingNames
    }

    Repeater {
        model: picker.choices
        delegate: CategoryRow {
            activeName: picker.activeName
            actions: picker.actions
            medium: picker.medium
            canDelete: picker.canDelete
            editing: picker.editingId !== "" && picker.editingId === categoryId
            onChosen: (name) => picker.chosen(name)
            onEditRequested: {
                picker.creating = false
                picker.editingId = categoryId
            }
            onEditClosed: picker.editingId = ""
        }
    }

    Rectangle {
        visible: picker.allowCreate && picker.choices.count > 0
        width: parent.width
        height: 1
        color: Theme.separator
    }
    MenuEntry {
        visible: picker.allowCreate && !picker.creating
        text: "+ Nova categoria"
        textColor: Theme.focus
        onClicked: {
            picker.editingId = ""
            picker.creating = true
        }
    }
    // Made when asked for, and gone (with what was typed) when closed.
    BoundLoader {
        width: parent.width
        fill: false
        active: picker.creating
        sourceComponent: CategoryEditor {
            id: creator
            name: ""
            color: ""
            commitLabel: "Criar"
            onColorPicked: (picked) => creator.color = creator.color === picked ? "" : picked
            onDefaultToggled: (on) => creator.isDefault = on
            onCancelled: picker.creating = false
            onCommitted: (name) => {
                picker.actions.create(name, creator.color, creator.isDefault)
                picker.creating = false
            }
        }
    }
}
