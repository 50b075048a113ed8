pragma ComponentBehavior: Bound
import QtQuick

// Loads one component at a time, like Loader. Qt 6.4's Loader refuses the
// components of files that bind their components to their scope, while a
// Repeater of one creates them in that scope. The item takes the holder's
// width, and its height too when `fill` is set; the holder takes the item's
// implicit size.
Item {
    id: holder
    property Component sourceComponent: null
    property bool active: true
    property bool fill: true
    readonly property Item item: repeater.current
    signal loaded()

    implicitWidth: item ? item.implicitWidth : 0
    implicitHeight: item ? item.implicitHeight : 0

    Repeater {
        id: repeater
        property Item current: null
        model: holder.active && holder.sourceComponent ? 1 : 0
        delegate: holder.sourceComponent
        onItemAdded: (index, item) => {
            item.width = Qt.binding(() => holder.width)
            if (holder.fill)
                item.height = Qt.binding(() => holder.height)
            current = item
            holder.loaded()
        }
        onItemRemoved: (index, item) => {
            if (current === item)
                current = null
        }
    }
}
