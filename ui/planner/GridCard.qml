pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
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

    HoverHandler { cursorShape: card.isGoogle ? Qt.PointingHandCursor : Qt.SizeAllCursor }

    // Tint and bar; a side cut by midnight keeps square corners.
    Rectangle {
        id: body
        anchors.fill: parent
        radius: card.compact ? 4 : 6
        color: card.isGoogle ? Theme.googleCardTint : Qt.rgba(card.accent.r, card.accent.g, card.accent.b, 0.22)
        border.width: card.activeFocus || card.inFocus ? 1 : 0
        border.color: card.activeFocus ? Theme.focus : Theme.light
        Rectangle {
            visible: card.cutTop
            width: parent.width; height: parent.radius
            color: parent.color
        }
        Rectangle {
            visible: card.cutBottom
            width: parent.width; height: parent.radius
            y: parent.height - height
            color: parent.color
        }
        Rectangle {
            visible: !card.isGoogle
            width: 4
            height: parent.height
            color: card.accent
        }
    }
    // Google's events: a dotted green outline.
    Shape {
        visible: card.isGoogle
        anchors.fill: parent
        ShapePath {
            strokeColor: Theme.success
            strokeWidth: 2
            strokeStyle: ShapePath.DashLine
            dashPattern: [1, 2]
            fillColor: "transparent"
            startX: 1; startY: 1
            PathLine { x: card.width - 1; y: 1 }
            PathLine { x: card.width - 1; y: card.height - 1 }
            PathLine { x: 1; y: card.height - 1 }
            PathLine { x: 1; y: 1 }
        }
    }

    // Compact and medium cards: one line, the title and its beside-text.
    Row {
        visible: card.size !== WeeklyCalendarController.Tall
        x: card.isGoogle ? 6 : 9
        width: card.width - x - 4 - (card.circleSize > 0 ? card.circleSize + 6 : 0)
        height: card.compact ? card.height : 22
        spacing: 6
        clip: true
        Text {
            id: lineTitle
            width: Math.min(implicitWidth, parent.width - (besideText.visible ? besideText.implicitWidth + 6 : 0))
            anchors.verticalCenter: parent.verticalCenter
            text: card.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: card.ink
            font.pixelSize: card.compact ? 11 : 12
            font.weight: Font.DemiBold
            font.strikeout: card.faded
        }
        Text {
            id: besideText
            visible: card.beside !== ""
            anchors.verticalCenter: parent.verticalCenter
            text: card.beside
            color: card.ink
            opacity: 0.75
            font.pixelSize: card.compact ? 10 : 11
        }
    }

    // Tall cards: the title, then the times.
    Column {
        visible: card.size === WeeklyCalendarController.Tall
        x: card.isGoogle ? 6 : 9
        y: 4
        width: card.width - x - 4 - (card.circleSize > 0 ? card.circleSize + 6 : 0)
        height: card.height - 6
        clip: true
        Text {
            width: parent.width
            text: card.title
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: card.ink
            font.pixelSize: 13
            font.weight: Font.DemiBold
            font.strikeout: card.faded
        }
        Text {
            width: parent.width
            text: card.detail
            elide: Text.ElideRight
            maximumLineCount: 1
            color: card.ink
            opacity: 0.75
            font.pixelSize: 11
        }
    }

    // Stretching strips: only the cursor; the grid does the stretching.
    Item {
        visible: !card.cutTop && !card.isGoogle
        width: parent.width; height: 4
        HoverHandler { cursorShape: Qt.SizeVerCursor }
    }
    Item {
        visible: !card.cutBottom && !card.isGoogle
        width: parent.width; height: 4
        y: parent.height - 4
        HoverHandler { cursorShape: Qt.SizeVerCursor }
    }

    // The completion circle; a click on it never starts a drag.
    AbstractButton {
        id: circle
        visible: card.circleSize > 0
        width: card.circleSize
        height: card.circleSize
        x: card.width - width - 4
        y: 4
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        readonly property string tip: card.completed ? "Desmarcar como concluída" : "Marcar como concluída"
        Accessible.role: Accessible.CheckBox
        Accessible.name: tip
        Accessible.checkable: true
        Accessible.checked: card.completed
        Accessible.onPressAction: card.page.toggleCompletion(card.itemId)
        Accessible.onToggleAction: card.page.toggleCompletion(card.itemId)
        Keys.onSpacePressed: card.page.toggleCompletion(card.itemId)
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: tip
        onClicked: card.page.toggleCompletion(card.itemId)
        contentItem: Item {}
        background: Rectangle {
            radius: width / 2
            color: card.completed ? Theme.successSolid : "transparent"
            border.width: 1.5
            border.color: circle.visualFocus ? Theme.focus
                        : card.completed ? Theme.successSolid
                        : circle.hovered ? Theme.text : card.ink
            Icon {
                anchors.centerIn: parent
                visible: card.completed
                name: "check"
                size: card.circleSize - 5
                strokeWidth: 2.4
                color: Theme.textOnLight
            }
        }
    }
}
