pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Covers the main window from the welcome to the first planned day.
Backdrop {
    id: overlay
    required property int initialStep

    anchors.fill: parent

    OnboardingFlow {
        id: flow
        Component.onCompleted: {
            start(overlay.initialStep)
            if (overlay.initialStep === OnboardingFlow.Name)
                onboardingAnswers.resume()
        }
    }

    OnboardingAnswers {
        id: onboardingAnswers
        services: WindowServices
        user: UserProvider
        onPausesSaved: (error) => {
            if (error === "")
                CalendarDataProvider.reloadPauses()
            if (error === "")
                flow.forward(OnboardingFlow.Braindump)
            else
                flow.error = error
        }
    }

    // The brain dump's conversation outlives its step: the approval it
    // starts runs on while the day is being built.
    ConversationState {
        id: dumpConversation
        withHistory: false
        services: WindowServices
        store: CalendarDataProvider
    }
    VoiceRecorder {
        id: dumpRecorder
        services: WindowServices
    }
    VoiceOffer {
        id: dumpOffer
        recorder: dumpRecorder
        models: VoiceModelStore
        onReady: (message) => ToastProvider.showSuccess(message)
    }

    // Dragging the backdrop moves the window; it also keeps clicks and
    // wheel events from reaching the page underneath.
    MouseArea {
        anchors.fill: parent
        onWheel: (wheel) => wheel.accepted = true
    }
    DragHandler {
        target: null
        onActiveChanged: if (active && overlay.Window.window) overlay.Window.window.startSystemMove()
    }

    ProgressIndicator {
        flow: flow
        visible: flow.progressIndex >= 0
        anchors { top: parent.top; topMargin: 36; horizontalCenter: parent.horizontalCenter }
    }

    // A window too short for a step scrolls it, under the progress.
    Flickable {
        id: steps
        anchors.fill: parent
        anchors.topMargin: flow.progressIndex >= 0 ? 56 : 0
        contentWidth: width
        contentHeight: Math.max(height, column.y + column.implicitHeight + 16)
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        // The control that takes the focus (by the keyboard, or on arrival)
        // is scrolled into view.
        function reveal(item: Item) {
            if (!item || !steps.interactive || !column.contains(column.mapFromItem(item, 0, 0)))
                return
            const top = item.mapToItem(steps.contentItem, 0, 0).y
            if (top < steps.contentY + 8)
                steps.contentY = Math.max(0, top - 8)
            else if (top + item.height > steps.contentY + steps.height - 8)
                steps.contentY = Math.min(steps.contentHeight - steps.height, top + item.height - steps.height + 8)
        }
        Connections {
            target: overlay.Window.window
            function onActiveFocusItemChanged() { steps.reveal(overlay.Window.activeFocusItem) }
        }

        Column {
            id: column
            x: (steps.width - width) / 2
            // Centred in the window when it fits, else from the top.
            y: Math.max(16, (overlay.height - implicitHeight) / 2 - steps.y)
            width: Math.min(flow.columnWidthRem * Theme.rem, overlay.width - 48)
            spacing: 16

            BoundLoader {
                id: stepLoader
                fill: false
                width: parent.width
                sourceComponent: {
                    switch (flow.step) {
                    case OnboardingFlow.Welcome: return welcome
                    case OnboardingFlow.Auth: return auth
                    case OnboardingFlow.Name: return nameStep
                    case OnboardingFlow.Phone: return phoneStep
                    case OnboardingFlow.Day: return dayStep
                    case OnboardingFlow.Pauses: return pausesStep
                    case OnboardingFlow.Braindump: return braindumpStep
                    case OnboardingFlow.Building: return buildingStep
                    default: return null
                    }
                }
                onLoaded: entrance.restart()
                transform: Translate { id: shift }
            }

            Text {
                width: parent.width
                visible: flow.error !== ""
                text: flow.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                color: Theme.danger
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
    }

    // "step-in-right" / "step-in-left"
    ParallelAnimation {
        id: entrance
        NumberAnimation {
            target: shift; property: "x"
            from: flow.direction === OnboardingFlow.Forward ? 28 : -28; to: 0
            duration: 450; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1]
        }
        NumberAnimation {
            target: stepLoader; property: "opacity"; from: 0; to: 1
            duration: 270; easing.type: Easing.Bezier; easing.bezierCurve: [0.16, 1, 0.3, 1, 1, 1]
        }
    }

    Component {
        id: welcome
        WelcomeStep {
            onStarted: flow.forward(AuthProvider.isAuthenticated ? OnboardingFlow.Name : OnboardingFlow.Auth)
        }
    }
    Component {
        id: nameStep
        NameStep { answers: onboardingAnswers; onDone: flow.forward(OnboardingFlow.Phone) }
    }
    Component {
        id: phoneStep
        PhoneStep { answers: onboardingAnswers; onDone: flow.forward(OnboardingFlow.Day) }
    }
    Component {
        id: dayStep
        DayStep { answers: onboardingAnswers; onDone: flow.forward(OnboardingFlow.Pauses) }
    }
    Component {
        id: pausesStep
        PausesStep {
            answers: onboardingAnswers
            onSaveRequested: (skip) => {
                flow.error = ""
                onboardingAnswers.savePauses(skip)
            }
        }
    }
    Component {
        id: braindumpStep
        BrainDumpStep {
            conversation: dumpConversation
            recorder: dumpRecorder
            offer: dumpOffer
            onDone: flow.forward(OnboardingFlow.Building)
        }
    }
    Component {
        id: buildingStep
        BuildingStep {
            answers: onboardingAnswers
            onFailed: (error) => flow.error = error
        }
    }
    Component {
        id: auth
        SignInStep {
            onSignedIn: {
                UserProvider.refresh()
                onboardingAnswers.resume()
                flow.forward(OnboardingFlow.Name)
            }
            onBack: flow.back(OnboardingFlow.Welcome)
        }
    }
}
