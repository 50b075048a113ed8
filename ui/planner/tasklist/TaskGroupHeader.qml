pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A category group: its colour, its name (click to rename the category),
// completed and all, and in "Sem data" the quick add.
FocusScope {
    id: header
    required property TaskListController controller
    required property CategoryActions categories
    required property int section
    required property string group
    required property var groupCategory
    required property int done
    required property int total
    property bool highlighted: false
    // The rename of this heading that the service refused: its field reopens
    // with the name tried and the sentence under it, whenever the heading is
    // made while the controller holds it (the names going back may make it
    // again). The field keeps its sentence and the refused name until it closes.
    readonly property bool failedHere: controller.failedRenameKey !== ""
        && controller.failedRenameKey === controller.renameKey(section, categoryId)
    property string failure
    property string refusedName
    function reopenFailed() {
        if (!failedHere)
            return
        failure = controller.failedRenameMessage
        refusedName = controller.failedRenameName
        nameField.open(refusedName)
    }
    onFailedHereChanged: reopenFailed()
    Component.onCompleted: reopenFailed()

    readonly property string categoryId: typeof groupCategory === "string" ? groupCategory : ""
    readonly property bool inBacklog: section === TaskListController.Backlog
    readonly property bool renaming: nameField.visible
    readonly property bool active: hover.hovered || header.activeFocus
    implicitHeight: failureLine.visible ? 34 + failureLine.implicitHeight + 4 : 34

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        color: header.highlighted ? Theme.focusSoft : "transparent"
    }

    Row {
        x: 20
        height: 34
        spacing: 8

        CategoryColorDot {
            anchors.verticalCenter: parent.verticalCenter
            categoryId: header.categoryId
            name: header.group
            actions: header.categories
        }

        AbstractButton {
            id: nameButton
            visible: !nameField.visible
            anchors.verticalCenter: parent.verticalCenter
            enabled: header.categoryId !== ""
            height: 24
            implicitWidth: Math.min(implicitContentWidth + 8, 220)
            leftPadding: 4
            rightPadding: 4
            focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
            hoverEnabled: true
            text: header.group
            Accessible.role: enabled ? Accessible.Button : Accessible.Heading
            Accessible.name: header.group + ", " + header.done + " de " + header.total
            Accessible.description: "Clique para renomear a categoria"
            Accessible.onPressAction: nameField.open(header.group)
            Keys.onReturnPressed: nameField.open(header.group)
            ToolTip.visible: hovered && enabled
            ToolTip.delay: 800
            ToolTip.text: "Clique para renomear a categoria"
            onClicked: nameField.open(header.group)
            contentItem: Text {
                text: nameButton.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                color: Theme.textMuted
                font.pixelSize: 13
                font.weight: Font.DemiBold
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                radius: 4
                color: nameButton.hovered ? Theme.tintHover : "transparent"
                border.color: nameButton.visualFocus ? Theme.focus : "transparent"
            }
        }

        TextField {
            id: nameField
            visible: false
            width: 160
            height: 26
            anchors.verticalCenter: parent.verticalCenter
            padding: 4
            color: Theme.text
            font.pixelSize: 13
            selectByMouse: true
            Accessible.name: "Nome da categoria"
            property bool cancelled: false
            background: Rectangle { radius: 4; color: Theme.tintField; border.color: Theme.focus }
            function open(name: string) {
                text = name
                cancelled = false
                visible = true
                forceActiveFocus()
                selectAll()
            }
            Keys.onReturnPressed: nameButton.forceActiveFocus()
            Keys.onEscapePressed: {
                cancelled = true
                nameButton.forceActiveFocus()
            }
            onActiveFocusChanged: {
                if (activeFocus || !visible)
                    return
                visible = false
                leaving.typed = text.trim()
                leaving.cancelled = cancelled
                leaving.restart()
            }
            // Leaving the field is acted on a moment later, by a heading that
            // still exists: one taken away while the names go back (and made
            // again) loses its focus without the user leaving anything.
            Timer {
                id: leaving
                property string typed
                property bool cancelled
                interval: 0
                onTriggered: {
                    // Leaving the reopened field with the name refused is no new try.
                    const refused = header.refusedName !== "" && typed === header.refusedName
                    header.failure = ""
                    header.refusedName = ""
                    if (header.failedHere)
                        header.controller.dismissFailedRename()
                    if (cancelled || refused || typed === "" || typed === header.group)
                        return
                    header.controller.edits.renameGroupCategory(header.section, header.categoryId, typed)
                }
            }
        }

        Text {
            visible: !header.renaming
            text: header.done + "/" + header.total
            color: Theme.textFaint
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    // Under the reopened field: the heading's row has no room for a sentence.
    Text {
        id: failureLine
        visible: header.failure !== "" && nameField.visible
        x: 20 + 26
        y: 34
        width: parent.width - x - 20
        text: header.failure
        color: Theme.danger
        font.pixelSize: 12
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    IconButton {
        visible: header.inBacklog && header.active && header.controller.quickAddGroup !== header.group
        anchors.right: parent.right
        anchors.rightMargin: 20
        y: (34 - height) / 2
        width: 24; height: 24; iconSize: 14
        iconName: "plus"
        tooltip: "Adicionar tarefa rápida"
        onClicked: header.controller.openQuickAdd(header.group)
    }
}
