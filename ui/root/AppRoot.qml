pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// One window's user interface: the route's screen and, outside the task
// window, the drag strip, the onboarding overlay, the update notice and the
// notices.
Item {
    id: root

    required property string route
    readonly property bool isTaskWindow: route === "/task-window"

    anchors.fill: parent
    // One clip over the whole window: every batch of the scene graph then
    // shares the scissor state, and a graphics API without a GPU compiles
    // each shader once instead of once with and once without a clip (the
    // lists clip). The software scene graph has no shaders to spare.
    clip: !SceneGraph.software

    Rectangle {
        anchors.fill: parent
        color: Theme.appBackground
        visible: !root.isTaskWindow
    }

    BoundLoader {
        anchors.fill: parent
        sourceComponent: {
            switch (Router.path) {
            case "/task-window": return taskScreen
            case "/calendar": return calendarGate
            case "/google-callback": return googleCallback
            default: return null
            }
        }
    }

    Component { id: taskScreen; TaskWindowScreen {} }
    Component { id: calendarGate; CalendarGate {} }
    Component { id: googleCallback; GoogleCallbackPage {} }

    WindowDragStrip {
        visible: !root.isTaskWindow
        z: Theme.layerDragStrip
        anchors { top: parent.top; left: parent.left; right: parent.right }
        height: 28
    }

    BoundLoader {
        anchors.fill: parent
        z: Theme.layerOnboarding
        active: !root.isTaskWindow && AppGates.onboardingOpen
        sourceComponent: onboarding
    }
    Component { id: onboarding; OnboardingOverlay { initialStep: AppGates.onboardingStep } }

    // Only the main window checks for updates and shows their notice.
    BoundLoader {
        anchors.fill: parent
        z: Theme.layerUpdateNotice
        active: !root.isTaskWindow
        sourceComponent: updateNotice
    }
    Component { id: updateNotice; UpdateNotice {} }

    Notices {
        z: Theme.layerNotices
        anchors { top: parent.top; topMargin: 24; horizontalCenter: parent.horizontalCenter }
    }

    DragLabel {
        z: Theme.layerNotices + 1
    }
}
