pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Qt.labs.qmlmodels
import Orvalo

// The left-hand column: the tasks without a day, grouped by category, and
// the overdue ones. Tasks are captured, sized, scheduled, started and
// completed here, and dragged onto the calendar or back.
Rectangle {
    id: panel
    required property TaskListController controller
    required property CategoryActions categories
    // Over the page (a drawer in a narrow window) rather than beside it.
    property bool floating: false
    signal hideRequested()
    color: Theme.panel

    // The drawer's shade over the page.
    Rectangle {
        visible: panel.floating
        x: parent.width
        width: 6
        height: parent.height
        color: Qt.rgba(0, 0, 0, 0.3)
    }

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.separator
    }

    Item {
        id: top
        width: parent.width
        height: 28 + 48
        Row {
            x: 20
            y: 28 + 9
            spacing: 10
            LogoMark { size: 30; anchors.verticalCenter: parent.verticalCenter }
            Text {
                text: "Orvalo"
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: 22
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
        }
        IconButton {
            anchors.right: parent.right
            anchors.rightMargin: 14
            y: 28 + 10
            iconName: "sidebar"
            tooltip: "Ocultar lista de tarefas"
            onClicked: panel.hideRequested()
        }
    }

    ListView {
        id: list
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        width: parent.width - 1
        clip: true
        model: panel.controller.rows
        boundsBehavior: Flickable.StopAtBounds
        reuseItems: true
        cacheBuffer: 120
        ScrollBar.vertical: ScrollBar {}
        Accessible.role: Accessible.List
        Accessible.name: "Lista de tarefas"

        delegate: DelegateChooser {
            role: "kind"
            DelegateChoice {
                roleValue: TaskListController.SectionHeader
                // "Sem data" itself takes a scheduled task back off the calendar.
                PanelDropArea {
                    id: sectionDrop
                    required property int section
                    required property int count
                    required property bool collapsed
                    width: ListView.view.width
                    controller: panel.controller
                    group: ""
                    implicitHeight: sectionHeader.implicitHeight
                    TaskSectionHeader {
                        id: sectionHeader
                        width: parent.width
                        controller: panel.controller
                        section: sectionDrop.section
                        count: sectionDrop.count
                        collapsed: sectionDrop.collapsed
                    }
                }
            }
            DelegateChoice {
                roleValue: TaskListController.GroupHeader
                PanelDropArea {
                    id: groupDrop
                    required property int section
                    required property string group
                    required property var groupCategory
                    required property int done
                    required property int total
                    width: ListView.view.width
                    controller: panel.controller
                    implicitHeight: groupHeader.implicitHeight
                    TaskGroupHeader {
                        id: groupHeader
                        width: parent.width
                        controller: panel.controller
                        categories: panel.categories
                        section: groupDrop.section
                        group: groupDrop.group
                        groupCategory: groupDrop.groupCategory
                        done: groupDrop.done
                        total: groupDrop.total
                        highlighted: panel.controller.dropHover === "group:" + groupDrop.group
                    }
                }
            }
            DelegateChoice {
                roleValue: TaskListController.TaskRow
                PanelDropArea {
                    id: taskDrop
                    required property int section
                    required property string group
                    required property var groupCategory
                    required property string taskId
                    required property string title
                    required property bool completed
                    required property int menuMinutes
                    required property var comment
                    required property bool scheduled
                    required property var scheduleId
                    required property string durationText
                    required property string whenText
                    required property int minutes
                    required property var categoryId
                    required property date start
                    required property date end
                    width: ListView.view.width
                    controller: panel.controller
                    implicitHeight: taskRow.implicitHeight
                    TaskRow {
                        id: taskRow
                        width: parent.width
                        controller: panel.controller
                        categories: panel.categories
                        taskId: taskDrop.taskId
                        title: taskDrop.title
                        completed: taskDrop.completed
                        menuMinutes: taskDrop.menuMinutes
                        comment: taskDrop.comment
                        scheduled: taskDrop.scheduled
                        scheduleId: taskDrop.scheduleId
                        durationText: taskDrop.durationText
                        whenText: taskDrop.whenText
                        minutes: taskDrop.minutes
                        categoryId: taskDrop.categoryId
                        group: taskDrop.group
                        start: taskDrop.start
                        end: taskDrop.end
                        dragCarrier: carrier
                        commentOpen: panel.openComment === taskDrop.taskId
                        onCommentToggled: panel.openComment = panel.openComment === taskDrop.taskId ? "" : taskDrop.taskId
                    }
                }
            }
            DelegateChoice {
                roleValue: TaskListController.QuickAdd
                PanelDropArea {
                    id: quickDrop
                    required property int section
                    required property string group
                    required property var groupCategory
                    width: ListView.view.width
                    controller: panel.controller
                    implicitHeight: quickRow.implicitHeight
                    QuickAddRow {
                        id: quickRow
                        width: parent.width
                        controller: panel.controller
                        categories: panel.categories
                    }
                }
            }
            DelegateChoice {
                roleValue: TaskListController.Footer
                PanelDropArea {
                    id: footerDrop
                    required property int section
                    width: ListView.view.width
                    controller: panel.controller
                    group: ""
                    implicitHeight: footerRow.implicitHeight
                    TaskListFooter {
                        id: footerRow
                        width: parent.width
                        controller: panel.controller
                        categories: panel.categories
                    }
                }
            }
        }
    }

    TaskDragCarrier { id: carrier }

    // At most one comment is unfolded.
    property string openComment
}
