pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// One card of the time grid where the grid's layout put it: it takes the
// keyboard and stands for the card on the accessibility bus. Its pixels are
// drawn with all the others by the grid's GridCardLayer; the grid handles
// the pointer, and the card's circle takes a click on it.
FocusScope {
    id: card
    required property WeeklyCalendarController calendar
    required property CalendarPageController page
    required property string itemId
    required property real cardX
    required property real cardY
    required property real cardWidth
    required property real cardHeight
    required property bool isGoogle
    required property bool completed
    required property int circleSize
    required property string accessibleName
    signal openRequested(string itemId, bool deleting)

    x: cardX
    y: cardY
    width: cardWidth
    height: cardHeight
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
    Accessible.onPressAction: openRequested(itemId, false)
    Keys.onReturnPressed: openRequested(itemId, false)
    Keys.onEnterPressed: openRequested(itemId, false)
    Keys.onDeletePressed: if (!isGoogle) openRequested(itemId, true)
    Keys.onPressed: (event) => {
        if (!(event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) || isGoogle)
            return
        const steps = { [Qt.Key_Up]: [-5, 0], [Qt.Key_Down]: [5, 0], [Qt.Key_Left]: [0, -1], [Qt.Key_Right]: [0, 1] }
        const step = steps[event.key]
        if (!step)
            return
        calendar.nudge(itemId, step[0], step[1])
        event.accepted = true
    }

    // The grid keeps the keyboard's card made wherever it moves it.
    onActiveFocusChanged: {
        if (activeFocus)
            calendar.focusedId = itemId
        else if (calendar.focusedId === itemId)
            calendar.focusedId = ""
    }

    // The completion circle; a click on it never starts a drag.
    Loader {
        x: card.width - width - 4
        y: 4
        width: card.circleSize
        height: card.circleSize
        active: card.circleSize > 0
        source: "GridCardCircle.qml"
        onLoaded: (item as GridCardCircle).card = card
    }
}
