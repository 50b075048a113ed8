pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Orvalo

// The signed-in user's main screen: the task list on the left, and the
// header, the assistant and the day list or the time grid beside it.
Item {
    id: pageRoot

    CalendarPageController {
        id: page
        store: CalendarDataProvider
        services: WindowServices
        user: UserProvider
    }
    TaskListController {
        id: taskList
        store: CalendarDataProvider
        services: WindowServices
        user: UserProvider
        items: page.items
    }
    CategoryActions {
        id: categoryActions
        store: CalendarDataProvider
        services: WindowServices
    }
    GoogleCalendarFeed {
        store: CalendarDataProvider
        rangeStart: page.googleRangeStart
        rangeEnd: page.googleRangeEnd
    }

    // Keeps an open task window on the calendar item in progress.
    CurrentItemWatcher {
        items: page.items
        store: CalendarDataProvider
        services: WindowServices
        notifications: NotificationService
    }

    PendingNotice { id: notice }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        TaskListPanel {
            Layout.preferredWidth: 384
            Layout.fillHeight: true
            visible: page.sidebarOpen
            controller: taskList
            categories: categoryActions
            onHideRequested: page.sidebarOpen = false
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            // Room for the window's drag strip.
            Item { Layout.preferredHeight: 28; Layout.fillWidth: true }

            PageHeader {
                Layout.fillWidth: true
                page: page
                notice: notice
            }

            // The assistant bar.
            Placeholder {
                Layout.fillWidth: true
                Layout.leftMargin: 24
                Layout.rightMargin: 24
                Layout.preferredHeight: 56
                text: "A Mavi, sua assistente de planejamento, vai morar aqui: escreva ou fale o que tem pra fazer e ela encaixa no seu dia."
            }

            // The time grid ("Calendário").
            Placeholder {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 24
                visible: page.viewMode === CalendarPageController.Grid
                text: "A grade do calendário vai aparecer aqui, com " + page.dayCountLabel + " em horários de meia hora."
            }

            // The day list ("Lista").
            Placeholder {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.margins: 24
                visible: page.viewMode === CalendarPageController.List
                text: "A lista do dia vai aparecer aqui, com manhã, tarde e noite."
            }
        }
    }
}
