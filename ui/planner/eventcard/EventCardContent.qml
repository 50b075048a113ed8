pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// What the event card holds: the header (category, title, times) and the
// actions.
FocusScope {
    id: scope
    required property EventCardController controller
    required property CategoryActions categories
    signal closeRequested()

    function reset() {
        header.reset()
        actions.reset()
    }
    function askToDelete() {
        actions.askToDelete()
    }

    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.Dialog
    Accessible.name: controller.title
    Column {
        id: column
        width: parent.width
        spacing: 10
        EventCardHeader {
            id: header
            width: parent.width
            controller: scope.controller
            categories: scope.categories
            onCloseRequested: scope.closeRequested()
        }
        EventCardActions {
            id: actions
            visible: scope.controller.hasActions
            width: parent.width
            frame: scope
            controller: scope.controller
            onCloseRequested: scope.closeRequested()
        }
    }
}
