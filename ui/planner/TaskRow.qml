pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// One task of the list: its title (click to rename), comment, duration or
// slot, and the controls that show while the pointer or the keyboard is on
// it. Rows that are not completed can be dragged onto the calendar.
FocusScope {
    id: row
    required property TaskListController controller
    required property CategoryActions categories
    required property string taskId
    required property string title
    required property bool completed
    required property string taskType
    required property var comment
    required property bool scheduled
    required property var scheduleId
    required property string durationText
    required property string whenText
    required property int minutes
    required property var categoryId
    required property string group
    required property date start
    required property date end
    property bool commentOpen: false
    signal commentToggled()

    readonly property bool active: hover.hovered || row.activeFocus
    readonly property bool editing: titleField.visible
    readonly property string commentText: typeof comment === "string" ? comment : ""

    implicitHeight: content.implicitHeight + 12
    opacity: dragger.active ? 0.5 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: title + ", " + (scheduled ? whenText + ", " : "") + durationText + (completed ? ", concluída" : "")

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        color: row.active ? Theme.tintFaint : "transparent"
    }

    // Dragging the row carries the task.
    DragHandler {
        id: dragger
        enabled: !row.completed && !row.editing
        target: null
        // A drag of the row wins over the list's own scrolling.
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
        onActiveChanged: {
            if (active) {
                TaskDragProvider.setDraggingTask(row.controller.draggedTask(row.taskId))
            } else {
                carrier.Drag.drop()
                TaskDragProvider.clearDraggingTask()
            }
        }
        onCentroidChanged: {
            if (!active)
                return
            const point = row.mapToItem(null, centroid.position.x, centroid.position.y)
            TaskDragProvider.trackPointer(Qt.point(point.x, point.y))
            carrier.x = centroid.position.x
            carrier.y = centroid.position.y
        }
    }
    Item {
        id: carrier
        width: 1
        height: 1
        Drag.active: dragger.active
        Drag.keys: ["application/x-orvalo-task"]
        Drag.mimeData: ({ "application/x-orvalo-task": row.taskId })
    }

    Column {
        id: content
        x: 20
        y: 6
        width: row.width - 40
        spacing: 2

        Row {
            width: parent.width
            spacing: 8

            // Completion toggle, always shown.
            CompletionToggle {
                id: toggle
                anchors.verticalCenter: parent.verticalCenter
                done: row.completed
                onRequested: row.controller.toggleComplete(row.taskId)
            }

            // The title, or its editor.
            Item {
                width: parent.width - toggle.width - actions.width - 16
                height: Math.max(titleButton.implicitHeight, titleField.implicitHeight)
                anchors.verticalCenter: parent.verticalCenter

                AbstractButton {
                    id: titleButton
                    anchors.fill: parent
                    visible: !titleField.visible
                    enabled: !row.completed
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    text: row.title
                    Accessible.role: Accessible.Button
                    Accessible.name: row.title
                    Accessible.description: "Clique para renomear"
                    Accessible.onPressAction: titleField.begin()
                    Keys.onReturnPressed: titleField.begin()
                    Keys.onDeletePressed: row.controller.deleteTask(row.taskId)
                    ToolTip.visible: hovered && !row.completed
                    ToolTip.delay: 800
                    ToolTip.text: "Clique para renomear"
                    onClicked: titleField.begin()
                    contentItem: Text {
                        text: titleButton.text
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.completed ? Theme.textFaint : Theme.text
                        font.strikeout: row.completed
                        font.family: Theme.displayFont
                        font.pixelSize: 15
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        color: "transparent"
                        radius: 4
                        border.color: titleButton.visualFocus ? Theme.focus : "transparent"
                    }
                }

                TextField {
                    id: titleField
                    anchors.fill: parent
                    visible: false
                    padding: 2
                    color: Theme.text
                    font.family: Theme.displayFont
                    font.pixelSize: 15
                    selectByMouse: true
                    Accessible.name: "Título da tarefa"
                    property bool cancelled: false
                    background: Rectangle { radius: 4; color: Theme.tintField; border.color: Theme.focus }
                    function begin() {
                        text = row.title
                        cancelled = false
                        visible = true
                        forceActiveFocus()
                        cursorPosition = text.length
                    }
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
                        titleButton.forceActiveFocus()
                    }
                    Keys.onEscapePressed: {
                        cancelled = true
                        titleButton.forceActiveFocus()
                    }
                    onActiveFocusChanged: {
                        if (activeFocus || !visible)
                            return
                        visible = false
                        if (!cancelled)
                            row.controller.renameTask(row.taskId, text)
                    }
                }
            }

            // Controls on the right, shown on hover or focus (the toggle stays).
            Row {
                id: actions
                spacing: 2
                anchors.verticalCenter: parent.verticalCenter
                visible: row.active && !row.completed && !row.editing
                IconButton {
                    id: categoryButton
                    iconName: "tag"
                    tooltip: "Alterar categoria"
                    width: 24; height: 24; iconSize: 14
                    onClicked: categoryMenu.toggle()
                    LazyMenu {
                        id: categoryMenu
                        host: categoryButton
                        menu: TaskCategoryMenu {
                            y: categoryButton.height + 4
                            x: categoryButton.width - width
                            controller: row.controller
                            categories: row.categories
                            taskId: row.taskId
                            current: row.group
                        }
                    }
                }
                AbstractButton {
                    id: play
                    width: 24; height: 24
                    focusPolicy: Qt.StrongFocus
                    hoverEnabled: true
                    Accessible.role: Accessible.Button
                    Accessible.name: "Iniciar tarefa"
                    Accessible.onPressAction: row.controller.startTask(row.taskId)
                    Keys.onReturnPressed: row.controller.startTask(row.taskId)
                    ToolTip.visible: hovered
                    ToolTip.delay: 500
                    ToolTip.text: "Iniciar tarefa"
                    onClicked: row.controller.startTask(row.taskId)
                    contentItem: Item {}
                    background: Rectangle {
                        radius: 12
                        color: Theme.play
                        opacity: play.hovered ? 1 : 0.9
                        border.color: play.visualFocus ? Theme.focus : "transparent"
                        Icon { anchors.centerIn: parent; name: "play"; filled: true; size: 12; color: Theme.light }
                    }
                }
                IconButton {
                    iconName: "trash"
                    tooltip: "Deletar tarefa"
                    width: 24; height: 24; iconSize: 14
                    hoverColor: Theme.danger
                    onClicked: row.controller.deleteTask(row.taskId)
                }
            }
        }

        // Comment and second line.
        Row {
            x: toggle.width + 8
            spacing: 6
            height: 22

            IconButton {
                visible: row.commentText !== ""
                iconName: "comment"
                tooltip: "Ver comentário"
                width: 20; height: 20; iconSize: 13
                anchors.verticalCenter: parent.verticalCenter
                onClicked: row.commentToggled()
            }
            Text {
                visible: row.scheduled
                text: row.whenText
                color: Theme.danger
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                visible: row.scheduled
                text: "•"
                color: Theme.textFaint
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            AbstractButton {
                id: durationButton
                enabled: !row.completed
                focusPolicy: row.completed ? Qt.NoFocus : Qt.StrongFocus
                hoverEnabled: true
                height: 20
                implicitWidth: implicitContentWidth + 8
                leftPadding: 4
                rightPadding: 4
                anchors.verticalCenter: parent.verticalCenter
                text: row.durationText
                Accessible.role: Accessible.Button
                Accessible.name: "Duração " + row.durationText
                Accessible.description: "Clique para editar duração"
                Accessible.onPressAction: durationMenu.open()
                Keys.onReturnPressed: durationMenu.open()
                ToolTip.visible: hovered && enabled
                ToolTip.delay: 500
                ToolTip.text: "Clique para editar duração"
                onClicked: durationMenu.toggle()
                contentItem: Text {
                    text: durationButton.text
                    color: durationButton.hovered ? Theme.text : Theme.textMuted
                    font.pixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    radius: 4
                    color: durationButton.hovered ? Theme.tintHover : "transparent"
                    border.color: durationButton.visualFocus ? Theme.focus : "transparent"
                }
                LazyMenu {
                    id: durationMenu
                    host: durationButton
                    menu: DurationMenu {
                        y: durationButton.height + 4
                        controller: row.controller
                        current: row.taskType === "quick" ? 5 : row.minutes
                        onChosen: (minutes) => row.controller.changeDuration(row.taskId, minutes)
                    }
                }
            }
            Text {
                visible: !row.scheduled && row.active && !row.completed
                text: "•"
                color: Theme.textFaint
                font.pixelSize: 12
                anchors.verticalCenter: parent.verticalCenter
            }
            IconButton {
                id: scheduleButton
                visible: !row.scheduled && row.active && !row.completed
                iconName: "calendar"
                tooltip: "Agendar no calendário"
                width: 20; height: 20; iconSize: 13
                anchors.verticalCenter: parent.verticalCenter
                onClicked: scheduleMenu.toggle()
                LazyMenu {
                    id: scheduleMenu
                    host: scheduleButton
                    menu: ScheduleMenu {
                        y: scheduleButton.height + 4
                        controller: row.controller
                        taskId: row.taskId
                    }
                }
            }
        }

        Text {
            visible: row.commentOpen && row.commentText !== ""
            x: toggle.width + 8
            width: parent.width - x
            text: row.commentText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Theme.textMuted
            font.pixelSize: 13
            font.strikeout: row.completed
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
