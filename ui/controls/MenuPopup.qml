pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The dark box every dropdown opens in. A press outside closes it, unless it
// lands on the button that opened it.
//
// It drops from `opener`: under it, or over it when the room below is short
// and there is more above (`preferAbove` turns the sides around), and never
// taller than the window leaves on that side; the content then scrolls. The
// place is worked out when it opens and again when its content grows, and
// assigned, not bound: a position bound to the popup's own height fights the
// popup's own fitting into the window, frame after frame.
Popup {
    id: popup
    property Item opener: parent as Item
    property bool preferAbove: false
    // How tall it may get at most, whatever the room (0: as tall as its content).
    property real maxHeight: 0
    readonly property real gap: 4
    padding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    focus: true
    margins: 8
    background: Rectangle {
        radius: 10
        color: Theme.popup
        border.color: Theme.separator
    }

    onAboutToShow: place()
    onImplicitHeightChanged: if (visible) place()

    function place() {
        const from = popup.opener
        const holder = popup.parent
        const window = from ? from.Window.window : null
        if (!from || !holder || !window)
            return
        const top = from.mapToItem(null, 0, 0).y
        const below = window.height - top - from.height - popup.gap - popup.margins
        const above = top - popup.gap - popup.margins
        const wanted = popup.maxHeight > 0 ? Math.min(popup.implicitHeight, popup.maxHeight)
                                           : popup.implicitHeight
        const down = Dropdown.opensDown(below, above, wanted, popup.preferAbove)
        popup.height = Math.min(wanted, Dropdown.heightFor(below, above, wanted, popup.preferAbove))
        const origin = holder.mapFromItem(from, 0, 0)
        popup.y = down ? origin.y + from.height + popup.gap : origin.y - popup.height - popup.gap
    }
}
