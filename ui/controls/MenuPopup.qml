pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The dark box every dropdown of the planner opens in. A press outside
// closes it, unless it lands on the button that opened it.
Popup {
    id: popup
    padding: 6
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
    focus: true
    background: Rectangle {
        radius: 10
        color: Theme.popup
        border.color: Theme.separator
    }
}
