pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// One item of a day: its title (click to rename), its times and category,
// and for tasks the controls to remove it from the day, start it and tick
// it. Tasks that are not done can be dragged to another place of the list.
FocusScope {
    id: row
    required property Item view
    required property DayListController list
    required property CalendarView calendarView
    required property CategoryActions categories
    required property string dayKey
    required property int period
    required property int position
    required property string itemId
    required property string title
    required property string startText
    required property string endText
    required property string categoryName
    required property string categoryId
    required property string categoryColor
    required property bool isTask
    required property bool done
    required property bool inFocus
    required property bool lastOfDay
    required property bool lastInPeriod

    readonly property bool editable: isTask && !done
    readonly property bool active: hover.hovered || row.activeFocus
    // The list goes before its rows when the view is torn down.
    readonly property bool indicatorHere: list !== null && list.dropDay === dayKey && list.dropPeriod === period
    readonly property bool lineAbove: indicatorHere && list.dropIndex === position
    readonly property bool lineBelow: indicatorHere && lastInPeriod && list.dropIndex === position + 1

    implicitHeight: content.implicitHeight + 20
    opacity: list !== null && list.draggedRowId === itemId ? 0.4 : 1
    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: title + ", " + startText + " → " + endText + (done ? ", concluída" : inFocus ? ", em foco agora" : "")
    // Enter asks the page for the item's card.
    Keys.onReturnPressed: calendarView.openItem(itemId)
    Keys.onEnterPressed: calendarView.openItem(itemId)

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        anchors.bottomMargin: 1
        radius: 8
        color: row.active ? Theme.tintFaint : "transparent"
        border.color: row.activeFocus && !row.titleEditing && !times.editing ? Theme.focusRing : "transparent"
    }
    readonly property bool titleEditing: titleField.visible

    // Rows are separated by lines, except under the day's last one.
    Rectangle {
        visible: !row.lastOfDay
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.hairline
    }

    DashedLine { visible: row.lineAbove; y: 0; width: parent.width }
    DashedLine { visible: row.lineBelow; y: parent.height - 1; width: parent.width }

    // A drag carries the task, for this list and for the grid.
    DragHandler {
        id: dragger
        enabled: row.editable && !row.titleEditing && !times.editing
        target: null
        onActiveChanged: {
            if (active) {
                row.list.beginRowDrag(row.itemId)
            } else {
                carrier.Drag.drop()
                row.list.endRowDrag()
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
        Drag.keys: ["application/x-orvalo-task", "text/plain"]
        Drag.supportedActions: Qt.MoveAction
        Drag.mimeData: ({ "application/x-orvalo-task": row.itemId, "text/plain": row.itemId })
    }

    DropArea {
        anchors.fill: parent
        keys: ["application/x-orvalo-task"]
        function track(y: real) { row.list.hoverRow(row.dayKey, row.period, row.position, y < height / 2) }
        onEntered: (drag) => track(drag.y)
        onPositionChanged: (drag) => track(drag.y)
        onDropped: (drop) => {
            row.list.dropAtIndicator()
            drop.accept()
        }
    }

    Column {
        id: content
        x: 12
        y: 10
        width: row.width - 24
        spacing: 3

        Row {
            width: parent.width
            spacing: 8

            // The title, or its editor.
            Item {
                width: parent.width - actions.width - 8
                height: 24
                anchors.verticalCenter: parent.verticalCenter

                AbstractButton {
                    id: titleButton
                    anchors.fill: parent
                    visible: !titleField.visible
                    focusPolicy: row.editable ? Qt.StrongFocus : Qt.NoFocus
                    hoverEnabled: true
                    text: row.title
                    Accessible.role: row.editable ? Accessible.Button : Accessible.StaticText
                    Accessible.name: row.title
                    Accessible.description: row.editable ? "Clique para renomear" : ""
                    Accessible.onPressAction: if (row.editable) titleField.begin()
                    Keys.onReturnPressed: if (row.editable) titleField.begin()
                    ToolTip.visible: hovered
                    ToolTip.delay: 800
                    ToolTip.text: row.editable ? "Clique para renomear" : row.title
                    onClicked: if (row.editable) titleField.begin()
                    contentItem: Text {
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        color: row.done ? Theme.textFaint : row.inFocus ? Theme.focus : Theme.text
                        font.strikeout: row.done
                        font.family: Theme.displayFont
                        font.pixelSize: 16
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
                    leftPadding: 4
                    color: Theme.text
                    font.family: Theme.displayFont
                    font.pixelSize: 16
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
                    Keys.onEnterPressed: titleButton.forceActiveFocus()
                    Keys.onEscapePressed: {
                        cancelled = true
                        titleButton.forceActiveFocus()
                    }
                    onActiveFocusChanged: {
                        if (activeFocus || !visible)
                            return
                        visible = false
                        if (!cancelled)
                            row.list.renameItem(row.itemId, text)
                    }
                }
            }

            DayRowActions {
                id: actions
                anchors.verticalCenter: parent.verticalCenter
                edits: row.calendarView.edits
                itemId: row.itemId
                isTask: row.isTask
                done: row.done
                inFocus: row.inFocus
                shown: row.active && !row.titleEditing
            }
        }

        DayRowTimes {
            id: times
            width: parent.width
            view: row.view
            list: row.list
            categories: row.categories
            itemId: row.itemId
            startText: row.startText
            endText: row.endText
            categoryName: row.categoryName
            categoryId: row.categoryId
            categoryColor: row.categoryColor
            isTask: row.isTask
            editable: row.editable
            done: row.done
            inFocus: row.inFocus
        }
    }

    // A new task right after this one.
    IconButton {
        visible: row.isTask && row.active && !row.titleEditing
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: -2
        width: 20
        height: 20
        iconSize: 12
        iconName: "plus"
        tooltip: "Criar tarefa logo após esta"
        z: 2
        background: Rectangle {
            radius: 10
            color: Theme.panelRaised
            border.color: Theme.border
        }
        onClicked: row.list.openEntryAfter(row.itemId)
    }
}
