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
    required property int menuMinutes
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
    // The list's item that carries a dragged task to where it is dropped.
    property TaskDragCarrier dragCarrier: null
    signal commentToggled()

    readonly property bool active: hover.hovered || row.activeFocus
    // Focus that came with a click shows no ring; focus from the keyboard does.
    property bool pointerFocus: false
    onActiveFocusChanged: if (!row.activeFocus) row.pointerFocus = false
    // Renaming: the title's editor is made for it and goes after it.
    property bool editing: false
    // The controls that show on hover are made when the row becomes active
    // and dropped once it is not and no menu of theirs is open (checked a
    // moment later: opening a menu takes the focus from the row first).
    property bool actionsMenuOpen: false
    property bool scheduleMenuOpen: false
    property bool controlsMade: false
    function dropControls() {
        if (!row.active && !row.actionsMenuOpen && !row.scheduleMenuOpen)
            row.controlsMade = false
    }
    onActiveChanged: {
        if (row.active)
            row.controlsMade = true
        else
            dropLater.restart()
    }
    onActionsMenuOpenChanged: dropLater.restart()
    onScheduleMenuOpenChanged: dropLater.restart()
    Timer { id: dropLater; interval: 0; onTriggered: row.dropControls() }
    readonly property string commentText: typeof comment === "string" ? comment : ""

    implicitHeight: content.implicitHeight + 12
    opacity: dragger.active ? 0.5 : 1
    Accessible.role: Accessible.ListItem
    Accessible.name: row.title + ", " + (row.scheduled ? row.whenText + ", " : "") + row.durationText + (row.completed ? ", concluída" : "")

    HoverHandler { id: hover }

    function beginRename() { row.editing = true }
    // Back to the title; the editor, losing the focus, keeps or drops its text.
    function endRename() { titleButton.forceActiveFocus() }

    Rectangle {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        radius: 8
        visible: row.active
        color: Theme.tintFaint
    }

    // Dragging the row carries the task, on the list's one carrier.
    DragHandler {
        id: dragger
        enabled: !row.completed && !row.editing && row.dragCarrier !== null
        target: null
        // A drag of the row wins over the list's own scrolling.
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
        onActiveChanged: {
            const carrier = row.dragCarrier
            if (active) {
                TaskDragProvider.setDraggingTask(row.controller.draggedTask(row.taskId))
                row.moveCarrier()
                carrier.taskId = row.taskId
                carrier.Drag.active = true
            } else {
                if (carrier.Drag.active)
                    carrier.Drag.drop()
                carrier.Drag.active = false
                carrier.taskId = ""
                TaskDragProvider.clearDraggingTask()
            }
        }
        onCentroidChanged: {
            if (!active)
                return
            const point = row.mapToItem(null, centroid.position.x, centroid.position.y)
            TaskDragProvider.trackPointer(Qt.point(point.x, point.y))
            row.moveCarrier()
        }
    }
    function moveCarrier() {
        const carrier = row.dragCarrier
        const at = row.mapToItem(carrier.parent, dragger.centroid.position.x, dragger.centroid.position.y)
        carrier.x = at.x
        carrier.y = at.y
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
                onRequested: row.controller.edits.toggleComplete(row.taskId)
            }

            // The title, or its editor.
            Item {
                width: parent.width - toggle.width - actions.width - 16
                // As tall as the editor, so that renaming moves nothing.
                height: titleButton.implicitHeight + 4
                anchors.verticalCenter: parent.verticalCenter

                Text {
                    id: titleButton
                    anchors.fill: parent
                    visible: !row.editing
                    enabled: !row.completed
                    activeFocusOnTab: true
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    color: row.completed ? Theme.textFaint : Theme.text
                    font.strikeout: row.completed
                    font.family: Theme.displayFont
                    font.pixelSize: 15
                    verticalAlignment: Text.AlignVCenter
                    Accessible.role: Accessible.Button
                    Accessible.name: row.title
                    Accessible.description: "Clique para renomear"
                    Accessible.onPressAction: row.beginRename()
                    Keys.onReturnPressed: row.beginRename()
                    Keys.onDeletePressed: row.controller.edits.deleteTask(row.taskId)
                    ToolTip.visible: titleArea.containsMouse && !row.completed
                    ToolTip.delay: 800
                    ToolTip.text: "Clique para renomear"
                    MouseArea {
                        id: titleArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onPressed: row.pointerFocus = true
                        onClicked: row.beginRename()
                    }
                    Rectangle {
                        anchors.fill: parent
                        visible: titleButton.activeFocus && !row.pointerFocus
                        color: "transparent"
                        radius: 4
                        border.color: Theme.focus
                    }
                }

                Loader {
                    anchors.fill: parent
                    active: row.editing
                    source: "TaskTitleEditor.qml"
                    onLoaded: {
                        const editor = item as TaskTitleEditor
                        editor.row = row
                        editor.begin()
                    }
                }
            }

            // Controls on the right, shown on hover or focus (the toggle
            // stays); their room is kept so that the title never moves.
            Loader {
                id: actions
                width: 76
                height: 24
                anchors.verticalCenter: parent.verticalCenter
                active: row.controlsMade && !row.completed && !row.editing
                source: "TaskRowActions.qml"
                onLoaded: (item as TaskRowActions).row = row
            }
        }

        // Comment and second line. What shows only on hover, and the
        // comment, are made when they show: a long list keeps dozens of
        // rows ready and most never get the pointer.
        Row {
            x: toggle.width + 8
            spacing: 6
            height: 22

            Loader {
                anchors.verticalCenter: parent.verticalCenter
                active: row.commentText !== ""
                source: "../../controls/IconButton.qml"
                onLoaded: {
                    const button = item as IconButton
                    button.iconName = "comment"
                    button.tooltip = "Ver comentário"
                    button.width = 20
                    button.height = 20
                    button.iconSize = 13
                    button.clicked.connect(row.commentToggled)
                }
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
            Item {
                id: durationButton
                enabled: !row.completed
                activeFocusOnTab: true
                width: durationLabel.implicitWidth + 8
                height: 20
                anchors.verticalCenter: parent.verticalCenter
                readonly property bool hovered: durationArea.containsMouse
                Accessible.role: Accessible.Button
                Accessible.name: "Duração " + row.durationText
                Accessible.description: "Clique para editar duração"
                Accessible.onPressAction: durationMenu.open()
                Keys.onReturnPressed: durationMenu.open()
                ToolTip.visible: hovered && enabled
                ToolTip.delay: 500
                ToolTip.text: "Clique para editar duração"
                Rectangle {
                    anchors.fill: parent
                    visible: durationButton.hovered || (durationButton.activeFocus && !row.pointerFocus)
                    radius: 4
                    color: durationButton.hovered ? Theme.tintHover : "transparent"
                    border.color: durationButton.activeFocus && !row.pointerFocus ? Theme.focus : "transparent"
                }
                Text {
                    id: durationLabel
                    x: 4
                    height: parent.height
                    text: row.durationText
                    color: durationButton.hovered ? Theme.text : Theme.textMuted
                    font.pixelSize: 12
                    verticalAlignment: Text.AlignVCenter
                }
                MouseArea {
                    id: durationArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onPressed: {
                        row.pointerFocus = true
                        durationButton.forceActiveFocus()
                    }
                    onClicked: durationMenu.toggle()
                }
                LazyMenu {
                    id: durationMenu
                    host: durationButton
                    menu: DurationMenu {
                        choices: row.controller.durationChoices
                        current: row.menuMinutes
                        onChosen: (minutes) => row.controller.edits.changeDuration(row.taskId, minutes)
                    }
                }
            }
            Loader {
                id: scheduleLoader
                anchors.verticalCenter: parent.verticalCenter
                active: row.controlsMade && !row.scheduled && !row.completed
                source: "TaskRowSchedule.qml"
                onLoaded: (item as TaskRowSchedule).row = row
            }
        }

        Loader {
            x: toggle.width + 8
            width: parent.width - x
            active: row.commentOpen && row.commentText !== ""
            source: "TaskRowComment.qml"
            onLoaded: (item as TaskRowComment).row = row
        }
    }
}
