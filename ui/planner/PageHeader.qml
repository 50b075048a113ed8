pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvalo

// The page's header bar: the days shown, how to move through them, the
// view, and the page menu. The whole bar moves the window.
Item {
    id: header
    required property CalendarPageController page
    required property GoogleCalendarsDialog calendars
    required property SettingsDialog settings
    required property IntroCarouselGate intro
    property bool taskListShown: true
    signal showTaskListRequested()
    implicitHeight: 56

    DragHandler {
        target: null
        onActiveChanged: if (active && header.Window.window) header.Window.window.startSystemMove()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 8

        IconButton {
            visible: !header.taskListShown
            iconName: "sidebar"
            tooltip: "Mostrar lista de tarefas"
            onClicked: header.showTaskListRequested()
        }

        // The title gives way first, so the controls stay in a narrow window:
        // the days in short when they do not fit written out.
        TextMetrics {
            id: fullTitle
            font: title.font
            text: header.page.title
        }
        Text {
            id: title
            Layout.fillWidth: true
            Layout.minimumWidth: 40
            elide: Text.ElideRight
            text: fullTitle.advanceWidth <= width ? header.page.title : header.page.shortTitle
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 22
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }

        Rectangle {
            visible: header.page.offline
            implicitWidth: offlineRow.implicitWidth + (header.width >= 900 ? 20 : 14)
            implicitHeight: 26
            radius: 13
            color: Theme.dangerFill
            border.color: Theme.dangerBorder
            Accessible.role: Accessible.AlertMessage
            Accessible.name: "Sem conexão com o servidor"
            HoverHandler { id: offlineHover }
            ToolTip.visible: offlineHover.hovered && header.width < 900
            ToolTip.delay: 300
            ToolTip.text: "Sem conexão com o servidor"
            Row {
                id: offlineRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    width: 6; height: 6; radius: 3
                    color: Theme.dangerSolid
                    anchors.verticalCenter: parent.verticalCenter
                }
                // A narrow header keeps the dot (the badge still says it on the bus).
                Text {
                    visible: header.width >= 900
                    text: "Sem conexão com o servidor"
                    color: Theme.danger
                    font.pixelSize: 12
                }
            }
        }

        TextButton {
            visible: !header.page.todayShown
            text: "Hoje"
            tooltip: "Voltar para hoje"
            onClicked: header.page.goToday()
        }
        IconButton {
            iconName: "chevron-left"
            tooltip: header.page.previousTooltip
            onClicked: header.page.step(-1)
        }
        IconButton {
            iconName: "chevron-right"
            tooltip: header.page.nextTooltip
            onClicked: header.page.step(1)
        }

        TextButton {
            id: countButton
            text: header.page.dayCountLabel
            tooltip: "Número de dias exibidos"
            chevron: true
            onClicked: countMenu.opened ? countMenu.close() : countMenu.open()
            MenuPopup {
                id: countMenu
                width: 120
                Column {
                    width: parent.width
                    Repeater {
                        model: header.page.dayCountChoices
                        delegate: MenuEntry {
                            required property var modelData
                            text: modelData.label
                            current: modelData.current
                            onClicked: {
                                header.page.chooseDayCount(modelData.days)
                                countMenu.close()
                            }
                        }
                    }
                }
            }
        }

        // "Lista" | "Calendário"
        Rectangle {
            implicitWidth: switchRow.implicitWidth + 6
            implicitHeight: 32
            radius: 8
            color: Theme.tintFaint
            border.color: Theme.hairline
            Row {
                id: switchRow
                anchors.centerIn: parent
                spacing: 2
                SegmentButton {
                    text: "Lista"
                    tooltip: "Visualização em lista"
                    checked: header.page.viewMode === CalendarPageController.List
                    onClicked: header.page.viewMode = CalendarPageController.List
                }
                SegmentButton {
                    text: "Calendário"
                    tooltip: "Visualização em calendário"
                    checked: header.page.viewMode === CalendarPageController.Grid
                    onClicked: header.page.viewMode = CalendarPageController.Grid
                }
            }
        }

        IconButton {
            id: menuButton
            iconName: "menu"
            tooltip: "Menu"
            onClicked: pageMenu.opened ? pageMenu.close() : pageMenu.open()
            PageMenu {
                id: pageMenu
                page: header.page
                calendars: header.calendars
                settings: header.settings
                intro: header.intro
                x: menuButton.width - width
            }
        }
    }
}
