pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// One proposed task in the draft card: its colour, its title to edit, and
// a line with its day and times, its category and its duration.
Item {
    id: row
    required property int index
    required property string title
    required property string group
    required property bool timed
    required property string dayLabel
    required property string startText
    required property string endText
    required property int minutes
    required property string durationText
    required property DraftReviewModel drafts
    required property CategoryActions categories
    property bool disabled: false

    readonly property bool showRemove: hover.hovered || titleField.activeFocus || removeButton.activeFocus
    readonly property string categoryId: {
        void CalendarDataProvider.categoriesRevision
        return row.drafts ? row.drafts.categoryIdFor(CalendarDataProvider, row.group) : ""
    }
    readonly property paletteEntry entry: {
        void CalendarDataProvider.categoriesRevision
        return CategoryPalette.colorOf(row.categoryId, row.group, CalendarDataProvider.storedColor(row.categoryId))
    }

    width: parent ? parent.width : implicitWidth
    implicitHeight: column.implicitHeight + 12

    HoverHandler { id: hover }

    Rectangle {
        anchors.fill: parent
        radius: 10
        color: hover.hovered ? Theme.tintFaint : "transparent"
    }

    Rectangle {
        x: 10
        y: 15
        width: 8
        height: 8
        radius: 4
        color: row.entry.solid
        Accessible.ignored: true
    }

    Column {
        id: column
        x: 26
        y: 6
        width: parent.width - x - 36
        spacing: 2

        TextField {
            id: titleField
            width: parent.width
            text: row.title
            enabled: !row.disabled
            padding: 2
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 15
            selectByMouse: true
            Accessible.name: row.title
            Accessible.description: "Título da tarefa"
            background: Rectangle {
                radius: 6
                color: titleField.activeFocus ? Theme.tintField : "transparent"
                border.color: titleField.activeFocus ? Theme.border : "transparent"
            }
            onTextEdited: row.drafts.setTitle(row.index, text)
        }

        Row {
            spacing: 6
            height: 26

            Text {
                visible: row.timed
                anchors.verticalCenter: parent.verticalCenter
                text: row.dayLabel
                color: Theme.textMuted
                font.pixelSize: 13
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            DraftTimeField {
                visible: row.timed
                anchors.verticalCenter: parent.verticalCenter
                time: row.startText
                drafts: row.drafts
                label: "Início"
                enabled: !row.disabled
                onAccepted: (time) => row.drafts.setStartTime(row.index, time)
            }
            Text {
                visible: row.timed
                anchors.verticalCenter: parent.verticalCenter
                text: "–"
                color: Theme.textMuted
            }
            DraftTimeField {
                visible: row.timed
                anchors.verticalCenter: parent.verticalCenter
                time: row.endText
                drafts: row.drafts
                label: "Fim"
                enabled: !row.disabled
                onAccepted: (time) => row.drafts.setEndTime(row.index, time)
            }
            TextButton {
                visible: !row.timed
                anchors.verticalCenter: parent.verticalCenter
                text: "+"
                tooltip: "Adicionar horário"
                Accessible.name: "Adicionar horário"
                implicitHeight: 26
                enabled: !row.disabled
                onClicked: row.drafts.addTime(row.index)
            }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "·"; color: Theme.textFaint }
            TextButton {
                id: groupButton
                anchors.verticalCenter: parent.verticalCenter
                text: row.group
                tooltip: "Categoria"
                implicitHeight: 26
                leftPadding: 4
                rightPadding: 4
                enabled: !row.disabled
                onClicked: categoryMenu.toggle()
            }
            Text { anchors.verticalCenter: parent.verticalCenter; text: "·"; color: Theme.textFaint }
            TextButton {
                id: durationButton
                anchors.verticalCenter: parent.verticalCenter
                text: row.durationText
                tooltip: "Duração"
                implicitHeight: 26
                leftPadding: 4
                rightPadding: 4
                enabled: !row.disabled
                onClicked: durationMenu.toggle()
            }
        }
    }

    IconButton {
        id: removeButton
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: 8
        visible: row.showRemove
        enabled: !row.disabled
        iconName: "close"
        tooltip: "Remover"
        onClicked: row.drafts.remove(row.index)
    }

    LazyMenu {
        id: categoryMenu
        host: groupButton
        menu: MenuPopup {
            width: 200
            Flickable {
                width: parent.width
                height: Math.min(picker.implicitHeight, 14 * Theme.rem - 12)
                clip: true
                // Up and down only: the editor wraps to the menu's width.
                contentWidth: width
                flickableDirection: Flickable.VerticalFlick
                contentHeight: picker.implicitHeight
                implicitHeight: picker.implicitHeight
                implicitWidth: 200
                CategoryPicker {
                    id: picker
                    width: parent.width
                    actions: row.categories
                    activeName: row.group
                    pendingNames: row.drafts ? row.drafts.groupNames : []
                    onChosen: (name) => {
                        categoryMenu.close()
                        row.drafts.setGroup(row.index, name)
                    }
                }
            }
        }
    }

    LazyMenu {
        id: durationMenu
        host: durationButton
        menu: DurationMenu {
            choices: row.drafts ? row.drafts.durationChoices : []
            current: row.minutes
            onChosen: (minutes) => row.drafts.setDuration(row.index, minutes)
        }
    }
}
