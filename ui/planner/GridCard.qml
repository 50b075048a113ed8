pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// One card of the time grid, drawn where the grid's layout put it. The
// grid handles the pointer; the card takes the keyboard and its circle.
FocusScope {
    id: card
    required property WeeklyCalendarController calendar
    required property CalendarPageController page
    required property string itemId
    required property real cardX
    required property real cardY
    required property real cardWidth
    required property real cardHeight
    required property bool cutTop
    required property bool cutBottom
    required property int size
    required property string title
    required property string beside
    required property string detail
    required property bool isTask
    required property bool isGoogle
    required property bool completed
    required property bool faded
    required property bool inFocus
    required property int circleSize
    required property color accent
    required property color textColor
    required property string accessibleName
    signal openRequested(string itemId, bool deleting)

    readonly property bool moving: calendar.movingId === itemId
    readonly property bool compact: size === WeeklyCalendarController.Compact
    readonly property color ink: isGoogle ? Theme.success : textColor

    x: cardX
    y: cardY
    width: cardWidth
    height: cardHeight
    z: moving ? 10 : 1
    opacity: moving ? 0.85 : faded ? 0.35 : 1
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

    // Tint and bar; a side cut by midnight keeps square corners (both cut:
    // no rounding at all, one cut: a square patch over that side's corners).
    Rectangle {
        id: body
        anchors.fill: parent
        radius: card.cutTop && card.cutBottom ? 0 : card.compact ? 4 : 6
        color: card.isGoogle ? Theme.googleCardTint : Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.22)
        border.width: card.activeFocus || card.inFocus ? 1 : 0
        border.color: card.activeFocus ? Theme.focus : Theme.light
        Rectangle {
            visible: card.cutTop !== card.cutBottom
            width: parent.width; height: parent.radius
            y: card.cutBottom ? parent.height - height : 0
            color: parent.color
        }
        Rectangle {
            visible: !card.isGoogle
            width: 4
            height: parent.height
            color: card.accent
        }
    }
    // Google's events: a dotted green outline. The optional parts load from
    // their own files: an idle Loader costs a card next to nothing, a
    // Repeater-based one several times what the card draws.
    Loader {
        anchors.fill: parent
        active: card.isGoogle
        source: "GridCardOutline.qml"
        onLoaded: (item as GridCardOutline).card = card
    }

    // Compact and medium cards: one line, the title and its beside-text;
    // tall ones: the title, then the times. Both texts are elided to the
    // room left of the circle, so nothing needs clipping (a clip per card
    // splits the grid into hundreds of separately drawn pieces).
    readonly property bool tall: size === WeeklyCalendarController.Tall
    readonly property real textLeft: isGoogle ? 6 : 9
    readonly property real textRoom: Math.max(0, width - textLeft - 4 - (circleSize > 0 ? circleSize + 6 : 0))
    readonly property real lineHeight: compact ? height : 22
    Text {
        id: titleText
        x: card.textLeft
        y: card.tall ? 4 : (card.lineHeight - height) / 2
        width: Math.max(0, card.tall ? card.textRoom
             : Math.min(implicitWidth, card.textRoom - (secondText.text !== "" ? Math.min(secondText.implicitWidth, card.textRoom / 2) + 6 : 0)))
        // Too narrow or too short to show a letter: nothing rather than a sliver.
        visible: card.height >= 12 && width >= 8
        text: card.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        color: card.ink
        font.pixelSize: card.tall ? 13 : card.compact ? 11 : 12
        font.weight: Font.DemiBold
        font.strikeout: card.faded
    }
    Text {
        id: secondText
        x: card.tall ? card.textLeft : titleText.x + titleText.width + 6
        y: card.tall ? titleText.y + titleText.height : (card.lineHeight - height) / 2
        width: card.tall ? card.textRoom : Math.max(0, card.textLeft + card.textRoom - x)
        visible: text !== "" && width >= 8 && (!card.tall || y + height <= card.height - 2)
        text: card.tall ? card.detail : card.beside
        elide: Text.ElideRight
        maximumLineCount: 1
        color: Qt.rgba(card.ink.r, card.ink.g, card.ink.b, 0.75 * card.ink.a)
        font.pixelSize: card.tall ? 11 : card.compact ? 10 : 11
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
