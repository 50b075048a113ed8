pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvalo

// The signed-in user's main screen: the task list on the left, and the
// header, the assistant and the day list or the time grid beside it.
//
// In a narrow window the task list would leave the days too little room: it
// then floats over the page as a drawer, closed until asked for, and the
// page keeps the whole width (the docked list's own setting stays as it is).
Item {
    id: pageRoot
    readonly property bool narrow: width < Theme.narrowPageWidth
    property bool drawerOpen: false
    readonly property bool taskListDocked: page.sidebarOpen && !narrow
    readonly property bool taskListShown: narrow ? drawerOpen : page.sidebarOpen
    onNarrowChanged: drawerOpen = false

    function showTaskList(shown: bool) {
        if (narrow)
            drawerOpen = shown
        else
            page.sidebarOpen = shown
    }

    // Each takes what it needs of the window when it is made.
    CalendarPageController { id: page }
    TaskListController {
        id: taskList
        items: page.items
    }
    CategoryActions { id: categoryActions }
    GoogleCalendarFeed {
        id: googleFeed
        rangeStart: page.googleRangeStart
        rangeEnd: page.googleRangeEnd
    }

    // Keeps an open task window on the calendar item in progress.
    CurrentItemWatcher { items: page.items }

    GoogleCalendarsDialog {
        id: googleCalendars
        feed: googleFeed
    }
    SettingsDialog { id: settings }

    // The introduction: by itself once per user, and from the page's menu.
    IntroCarouselGate {
        id: intro
        userId: UserProvider.userId
        onboarded: UserProvider.onboardingCompleted
    }

    // The event card (any view opens it with `eventCard.show(itemId, x, y,
    // false)`) and the new-event form of a range selected on the grid.
    EventCard {
        id: eventCard
        calendarView: page.view
        categories: categoryActions
        onClosed: timeGrid.holdPresses()
    }
    // The day list asks for the card by item only: it opens over the middle
    // of the page.
    Connections {
        target: page.view
        function onOpenItemRequested(itemId: string) {
            const at = pageRoot.mapToItem(null, pageRoot.width / 2, pageRoot.height / 3)
            eventCard.show(itemId, at.x, at.y, false)
        }
    }
    NewEventDraft {
        id: newEvent
        view: page.view
    }
    // The form is made the first time a range is selected: the page comes
    // up without it.
    Loader { id: newEventForm }
    Connections {
        target: newEvent
        enabled: newEventForm.status === Loader.Null
        function onOpenChanged() {
            if (newEvent.open)
                newEventForm.setSource(Qt.resolvedUrl("eventcard/NewEventForm.qml"),
                                       { draft: newEvent, categories: categoryActions })
        }
    }
    Connections {
        target: newEventForm.item
        function onDismissed() { timeGrid.clearSelection() }
    }
    Connections {
        target: newEvent
        function onOpenChanged() {
            if (!newEvent.open)
                timeGrid.holdPresses()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        // Where the docked task list lies (the list itself is below).
        Item {
            Layout.preferredWidth: Theme.taskPanelWidth
            Layout.fillHeight: true
            visible: pageRoot.taskListDocked
        }

        ColumnLayout {
            id: mainColumn
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Room for the window's drag strip.
            Item { Layout.preferredHeight: 28; Layout.fillWidth: true }

            PageHeader {
                Layout.fillWidth: true
                taskListShown: pageRoot.taskListShown
                onShowTaskListRequested: pageRoot.showTaskList(true)
                page: page
                calendars: googleCalendars
                settings: settings
                intro: intro
            }

            // The assistant bar floats over this column (AssistantLayer below).

            // The time grid ("Calendário"): 80 % of the width for one day,
            // else 32 px from each side.
            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.viewMode === CalendarPageController.Grid
                WeeklyCalendar {
                    id: timeGrid
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    anchors.topMargin: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: page.gridDayCount === 1 ? parent.width * 0.8 : parent.width - 64
                    calendarView: page.view
                    loading: page.loading
                    onCardRequested: (itemId, x, y, deleting) => eventCard.show(itemId, x, y, deleting)
                    onRangeSelected: (start, end, x, y) => newEvent.openAt(start, end, x, y)
                }
            }

            // The day list ("Lista").
            BoundLoader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 12
                // Leaving the list drops its entries, edits and waiting fits.
                active: page.viewMode === CalendarPageController.List
                visible: active
                sourceComponent: DayListView {
                    calendarView: page.view
                    categories: categoryActions
                    framed: !pageRoot.taskListDocked
                }
            }
        }
    }

    // The grid brings the current-time line to the middle when the page asks.
    Connections {
        target: page
        function onScrollToNowRequested(smooth: bool) { timeGrid.showNow(smooth) }
    }

    // A press beside the drawer closes it.
    MouseArea {
        anchors.fill: parent
        visible: pageRoot.narrow && pageRoot.drawerOpen
        z: Theme.layerDrawer - 1
        onPressed: pageRoot.drawerOpen = false
    }
    TaskListPanel {
        width: Theme.taskPanelWidth
        height: parent.height
        z: pageRoot.narrow ? Theme.layerDrawer : 0
        visible: pageRoot.taskListShown
        floating: pageRoot.narrow
        controller: taskList
        categories: categoryActions
        onHideRequested: pageRoot.showTaskList(false)
    }

    // The assistant bar, and the sheet on its layer.
    AssistantLayer {
        anchors.fill: parent
        z: Theme.layerAssistant
        page: page
        contentArea: mainColumn
    }

    // Loaded the first time it shows, and gone once it is done.
    BoundLoader {
        anchors.fill: parent
        z: Theme.layerIntro
        active: intro.shown
        sourceComponent: IntroCarousel {
            onDone: intro.finish()
        }
    }
}
