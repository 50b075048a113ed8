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
    // The rename that failed, reopened with its sentence.
    property string failedName
    property string failure

    readonly property string categoryId: typeof groupCategory === "string" ? groupCategory : ""
    readonly property bool inBacklog: section === TaskListController.Backlog
    readonly property bool renaming: nameField.visible
    readonly property bool active: hover.hovered || header.activeFocus
    implicitHeight: 34

    HoverHandler { id: hover }
    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        color: header.highlighted ? Theme.focusSoft : "transparent"
    }

    Connections {
        target: header.controller
        function onGroupRenameFailed(section: int, categoryId: string, name: string, message: string) {
            if (section !== header.section || categoryId !== header.categoryId)
                return
            header.failure = message
            nameField.open(name)
        }
    }

    Row {
        x: 20
        height: parent.height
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
                header.failure = ""
                nameButton.forceActiveFocus()
            }
            onActiveFocusChanged: {
                if (activeFocus || !visible)
                    return
                visible = false
                const typed = text.trim()
                if (cancelled || typed === "" || typed === header.group)
                    return
                header.failure = ""
                header.controller.renameGroupCategory(header.section, header.categoryId, typed)
            }
        }
        Text {
            visible: header.failure !== "" && nameField.visible
            text: header.failure
            color: Theme.danger
            font.pixelSize: 11
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        Text {
            visible: !header.renaming
            text: header.done + "/" + header.total
            color: Theme.textFaint
            font.pixelSize: 12
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    IconButton {
        visible: header.inBacklog && header.active && header.controller.quickAddGroup !== header.group
        anchors.right: parent.right
        anchors.rightMargin: 20
        anchors.verticalCenter: parent.verticalCenter
        width: 24; height: 24; iconSize: 14
        iconName: "plus"
        tooltip: "Adicionar tarefa rápida"
        onClicked: header.controller.openQuickAdd(header.group)
    }
}
