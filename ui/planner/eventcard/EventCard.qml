pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvalo

// The event card: one calendar item's category, title and times, and what
// can be done with it. Any view opens it with `show(itemId, x, y)`; it
// places itself near that point inside the window, and a press beside it
// closes it.
Popup {
    id: eventCard
    // The page's items and edits.
    required property CalendarView calendarView
    required property CategoryActions categories
    property point pointer: Qt.point(0, 0)

    readonly property EventCardController controller: controller

    function show(itemId: string, x: real, y: real, deleting: bool) {
        controller.itemId = itemId
        pointer = Qt.point(x, y)
        // Made the first time it opens: the page comes up without it.
        content.active = true
        const card = content.item as EventCardContent
        card.reset()
        open()
        if (deleting)
            card.askToDelete()
        else
            card.forceActiveFocus()
    }

    EventCardController {
        id: controller
        view: eventCard.calendarView
        onItemChanged: if (!controller.valid && eventCard.opened) eventCard.close()
    }

    parent: T.Overlay.overlay
    width: 240
    padding: 14
    modal: true
    dim: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    readonly property point placed: controller.place(pointer.x, pointer.y, width, implicitHeight,
                                                     parent ? parent.width : 0, parent ? parent.height : 0)
    x: placed.x
    y: placed.y
    onClosed: controller.itemId = ""

    background: Rectangle {
        radius: 12
        color: Theme.popup
        border.color: Theme.separator
    }

    BoundLoader {
        id: content
        width: parent.width
        fill: false
        active: false
        sourceComponent: EventCardContent {
            controller: eventCard.controller
            categories: eventCard.categories
            onCloseRequested: eventCard.close()
        }
    }
}
