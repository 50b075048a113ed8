pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "/calendar": a spinner while the session is read, the calendar for an
// onboarded user, otherwise the empty background the onboarding covers.
// The page comes up with its week: the spinner stays while the week is
// read (a short wait at most, see WeekGate).
Item {
    id: gate

    WeekGate {
        id: week
        store: CalendarDataProvider
        wanted: AppGates.calendarView === AppGates.CalendarPage
        warmUp: !SceneGraph.software
        window: gate.Window.window
    }
    BoundLoader {
        anchors { left: parent.left; top: parent.top }
        active: week.warming
        sourceComponent: warmup
    }
    Spinner {
        anchors.centerIn: parent
        visible: AppGates.calendarView === AppGates.Spinner || (week.wanted && !week.open)
    }
    BoundLoader {
        anchors.fill: parent
        active: week.open
        sourceComponent: page
    }
    Component { id: warmup; SceneWarmup {} }
    Component { id: page; CalendarPage {} }
}
