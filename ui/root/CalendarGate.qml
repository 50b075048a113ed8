pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "/calendar": a spinner while the session is read, the calendar for an
// onboarded user, otherwise the empty background the onboarding covers.
Item {
    Spinner {
        anchors.centerIn: parent
        visible: AppGates.calendarView === AppGates.Spinner
    }
    BoundLoader {
        anchors.fill: parent
        active: AppGates.calendarView === AppGates.CalendarPage
        sourceComponent: page
    }
    Component { id: page; CalendarPage {} }
}
