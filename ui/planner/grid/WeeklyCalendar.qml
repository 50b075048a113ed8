pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo
import OrvaloStyle as AppStyle

// The calendar's time grid: one to seven days side by side against the
// hours of the day. The layout and every gesture's arithmetic are the
// controller's; this view draws them and hands it the pointer.
Item {
    id: grid
    // The page's days, items and edits.
    required property CalendarView calendarView
    // Neither the tasks nor the Google link have loaded yet: placeholders.
    property bool loading: false
    // A card asks for its event card (with the delete choices open when
    // `deleting`), at a point of the window.
    signal cardRequested(string itemId, real x, real y, bool deleting)
    // A range was selected; the page opens its new-event form there.
    signal rangeSelected(date start, date end, real x, real y)

    readonly property WeeklyCalendarController calendar: calendar
    property point lastPointer: Qt.point(0, 0)

    function clearSelection() { calendar.clearSelection() }
    // A panel over the grid has just closed: the second click of a
    // double-click that closed it is no new gesture.
    function holdPresses() { calendar.holdSecondClick() }

    // The click that brings the window forward selects nothing either.
    Connections {
        target: grid.Window.window
        function onActiveChanged() {
            if (grid.Window.active)
                calendar.holdPresses(250, true)
        }
    }

    // Brings the current-time line to the middle of the view.
    function scrollToNow(smooth: bool) {
        const target = Math.max(0, Math.min(body.contentHeight - body.height, calendar.nowY - body.height / 2))
        if (smooth) {
            scroller.to = target
            scroller.restart()
        } else {
            body.contentY = target
        }
    }

    WeeklyCalendarController {
        id: calendar
        view: grid.calendarView
        gridWidth: body.width
        viewTop: body.contentY - area.y
        viewHeight: body.height
        active: grid.visible && grid.Window.window !== null
                && grid.Window.window.visibility !== Window.Hidden
                && grid.Window.window.visibility !== Window.Minimized
        onRangeSelected: (start, end) => grid.rangeSelected(start, end, grid.lastPointer.x, grid.lastPointer.y)
        onActiveChanged: if (calendar.active) settle.restart()
        // A card the keyboard moved stays in view.
        onRevealRequested: (top, bottom) => {
            const margin = 12
            if (top + area.y - margin < body.contentY)
                body.contentY = Math.max(0, top + area.y - margin)
            else if (bottom + area.y + margin > body.contentY + body.height)
                body.contentY = Math.min(body.contentHeight - body.height, bottom + area.y + margin - body.height)
        }
    }

    // The page asks for the current-time line in the middle: at once, or
    // smoothly a moment later.
    function showNow(smooth: bool) {
        if (smooth)
            smoothDelay.restart()
        else
            settle.restart()
    }
    Timer { id: smoothDelay; interval: 80; onTriggered: grid.scrollToNow(true) }
    // Once the view has its size.
    Timer { id: settle; interval: 0; onTriggered: grid.scrollToNow(false) }
    NumberAnimation { id: scroller; target: body; property: "contentY"; duration: 400; easing.type: Easing.InOutQuad }

    // The preview of a dragged task stays until the drag ends.
    Connections {
        target: TaskDragProvider
        function onDraggingTaskChanged() {
            if (!TaskDragProvider.dragging)
                calendar.clearPreview()
        }
    }

    // The days, when more than one is shown.
    Row {
        id: header
        visible: calendar.dayCount > 1
        height: visible ? 44 : 0
        x: 56
        Repeater {
            model: calendar.dayHeaders
            delegate: Item {
                id: dayHeader
                required property var modelData
                width: calendar.columnWidth
                height: header.height
                Accessible.role: Accessible.Heading
                Accessible.name: modelData.weekday + " " + modelData.day
                // In columns too narrow for both, only the day's number.
                readonly property bool roomy: calendar.columnWidth >= weekday.implicitWidth + dayNumber.implicitWidth + 30
                Rectangle {
                    anchors.centerIn: parent
                    width: Math.min(dayRow.implicitWidth + (dayHeader.roomy ? 20 : 12), dayHeader.width)
                    height: 28
                    radius: 14
                    color: dayHeader.modelData.today ? Theme.light : "transparent"
                    Row {
                        id: dayRow
                        anchors.centerIn: parent
                        spacing: 6
                        Text {
                            id: weekday
                            visible: dayHeader.roomy
                            text: dayHeader.modelData.weekday
                            color: dayHeader.modelData.today ? Theme.textOnLight : Theme.textMuted
                            font.pixelSize: 13
                        }
                        Text {
                            id: dayNumber
                            text: dayHeader.modelData.day
                            color: dayHeader.modelData.today ? Theme.textOnLight : Theme.text
                            font.pixelSize: 13
                            font.weight: Font.Bold
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: Theme.separator
        visible: header.visible
    }

    Flickable {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: header.visible ? 1 : 0
        anchors.bottom: parent.bottom
        width: parent.width
        clip: true
        contentWidth: width
        contentHeight: area.height + 12
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Item {
            id: area
            y: 6
            width: body.width
            height: 48 * 36
            Accessible.role: Accessible.Table
            Accessible.name: "Calendário"

            GridBackground {
                anchors.fill: parent
                calendar: calendar
                loading: grid.loading
            }

            // The pointer's shape over the cards: one handler for the grid
            // rather than one per card.
            HoverHandler {
                id: hover
                cursorShape: calendar.cursor
                onPointChanged: calendar.hoverAt(hover.point.position.x, hover.point.position.y)
                onHoveredChanged: if (!hover.hovered) calendar.hoverAt(-1, -1)
            }

            MouseArea {
                id: pointer
                anchors.fill: parent
                acceptedButtons: Qt.LeftButton | Qt.RightButton
                preventStealing: true
                function remember(x: real, y: real) {
                    const at = pointer.mapToItem(null, x, y)
                    grid.lastPointer = Qt.point(at.x, at.y)
                }
                // A press on a completion circle is a click on it, never a drag.
                property string circlePressed: ""
                onPressed: (mouse) => {
                    remember(mouse.x, mouse.y)
                    const global = pointer.mapToGlobal(mouse.x, mouse.y)
                    if (!grid.Window.active || calendar.pressHeld(global.x, global.y))
                        return
                    if (mouse.button === Qt.RightButton) {
                        const id = calendar.cardAt(mouse.x, mouse.y)
                        if (id !== "")
                            grid.cardRequested(id, grid.lastPointer.x, grid.lastPointer.y, false)
                        return
                    }
                    circlePressed = calendar.circleAt(mouse.x, mouse.y)
                    if (circlePressed === "")
                        calendar.press(mouse.x, mouse.y)
                }
                // A task card taken out of the grid travels on as a task drag.
                property bool handingOff: false
                function carry(x: real, y: real) {
                    handOffCarrier.x = x
                    handOffCarrier.y = y
                    const at = pointer.mapToItem(null, x, y)
                    TaskDragProvider.trackPointer(Qt.point(at.x, at.y))
                }
                function endHandOff() {
                    handOffCarrier.Drag.drop()
                    handingOff = false
                    TaskDragProvider.clearDraggingTask()
                    TaskDragProvider.clearDragPreview()
                }
                onPositionChanged: (mouse) => {
                    if (circlePressed !== "")
                        return
                    if (handingOff)
                        carry(mouse.x, mouse.y)
                    else if (pressedButtons & Qt.LeftButton)
                        calendar.drag(mouse.x, mouse.y)
                }
                onReleased: (mouse) => {
                    if (mouse.button !== Qt.LeftButton)
                        return
                    if (circlePressed !== "") {
                        const circle = circlePressed
                        circlePressed = ""
                        if (calendar.circleAt(mouse.x, mouse.y) === circle)
                            grid.calendarView.edits.toggleCompletion(circle)
                        return
                    }
                    if (handingOff) {
                        endHandOff()
                        return
                    }
                    remember(mouse.x, mouse.y)
                    const id = calendar.release(mouse.x, mouse.y)
                    if (id !== "")
                        grid.cardRequested(id, grid.lastPointer.x, grid.lastPointer.y, false)
                }
                onContainsMouseChanged: {
                    if (!pressed || containsMouse || handingOff || circlePressed !== "")
                        return
                    const task = calendar.handOff()
                    if (task.id === "") {
                        calendar.leave()
                        return
                    }
                    TaskDragProvider.setDraggingTask(task)
                    handingOff = true
                    carry(mouseX, mouseY)
                }
                onCanceled: {
                    circlePressed = ""
                    if (handingOff) {
                        handingOff = false
                        TaskDragProvider.clearDraggingTask()
                    }
                    calendar.leave()
                }

                Item {
                    id: handOffCarrier
                    width: 1
                    height: 1
                    Drag.active: pointer.handingOff
                    Drag.keys: ["application/x-orvalo-task"]
                    Drag.supportedActions: Qt.MoveAction
                }
            }

            DropArea {
                anchors.fill: parent
                keys: ["application/x-orvalo-task"]
                onEntered: (drag) => {
                    drag.accept(Qt.MoveAction)
                    TaskDragProvider.dragPreview = calendar.dragOver(drag.x, drag.y, TaskDragProvider.draggingTask)
                }
                onPositionChanged: (drag) => {
                    TaskDragProvider.dragPreview = calendar.dragOver(drag.x, drag.y, TaskDragProvider.draggingTask)
                }
                onDropped: (drop) => {
                    calendar.drop(drop.x, drop.y, TaskDragProvider.draggingTask)
                    TaskDragProvider.clearDragPreview()
                    drop.accept(Qt.MoveAction)
                }
            }

            Repeater {
                model: calendar.cards
                delegate: GridCard {
                    id: gridCard
                    onOpenRequested: (itemId, deleting) => area.openCard(gridCard, deleting)
                }
            }

            // The completion circles as check boxes on the accessibility bus,
            // while something reads it.
            Repeater {
                model: AccessibilityState.active ? calendar.cards : 0
                delegate: GridCardCircle {
                    edits: grid.calendarView.edits
                }
            }

            function openCard(card: GridCard, deleting: bool) {
                const at = card.mapToItem(null, card.width / 2, card.height / 2)
                grid.cardRequested(card.itemId, at.x, at.y, deleting)
            }

            // The keyboard's card: the grid follows the focus and takes the
            // keys the card leaves.
            readonly property Item keyboardItem: grid.Window.activeFocusItem
            onKeyboardItemChanged: {
                const card = keyboardItem as GridCard
                const circle = keyboardItem as GridCardCircle
                calendar.focusedId = card ? card.itemId : circle ? circle.itemId : ""
                calendar.circleFocused = circle !== null
            }
            Keys.onPressed: (event) => {
                const card = area.keyboardItem as GridCard
                if (!card)
                    return
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    area.openCard(card, false)
                } else if (event.key === Qt.Key_Delete && !card.isGoogle) {
                    area.openCard(card, true)
                } else if (event.key === Qt.Key_Space && card.circleSize > 0) {
                    grid.calendarView.edits.toggleCompletion(card.itemId)
                } else if ((event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) && !card.isGoogle) {
                    const steps = { [Qt.Key_Up]: [-5, 0], [Qt.Key_Down]: [5, 0], [Qt.Key_Left]: [0, -1], [Qt.Key_Right]: [0, 1] }
                    const step = steps[event.key]
                    if (!step)
                        return
                    calendar.nudge(card.itemId, step[0], step[1])
                } else {
                    return
                }
                event.accepted = true
            }

            // Every card's pixels, for the part of the day in view.
            GridCardLayer {
                calendar: calendar
                y: Math.max(0, Math.min(area.height - height, body.contentY - area.y))
                width: area.width
                height: Math.min(area.height, body.height)
                focusColor: Theme.focus
                inFocusColor: Theme.light
                hoverColor: Theme.text
                googleInk: Theme.success
                googleTint: Theme.googleCardTint
                doneColor: Theme.successSolid
                checkColor: Theme.textOnLight
            }

            // The hovered completion circle's tooltip: one for the grid.
            Item {
                x: calendar.hoveredCircleRect.x
                y: calendar.hoveredCircleRect.y
                width: calendar.hoveredCircleRect.width
                height: calendar.hoveredCircleRect.height
                AppStyle.ToolTip {
                    visible: calendar.hoveredCircle !== "" && !pointer.pressed
                    delay: 500
                    text: calendar.hoveredCircleCompleted ? "Desmarcar como concluída" : "Marcar como concluída"
                }
            }

            // Over the cards.
            GridMarks {
                anchors.fill: parent
                z: 5
                calendar: calendar
            }
        }
    }
}
