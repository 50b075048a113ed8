pragma ComponentBehavior: Bound
import QtQuick

// One card of the time grid where the grid's layout put it: it takes the
// keyboard's focus and stands for the card on the accessibility bus. Its
// pixels are drawn with all the others by the grid's GridCardLayer, and the
// grid handles the pointer and the keys: a card costs one light item.
Item {
    id: card
    required property string itemId
    required property real cardX
    required property real cardY
    required property real cardWidth
    required property real cardHeight
    required property bool isGoogle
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
}
