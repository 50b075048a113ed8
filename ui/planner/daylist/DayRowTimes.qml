pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A row's second line: the category dot, start → end (editable for tasks
// not done), then "em foco agora" or the category, which opens the picker.
Row {
    id: line
    required property Item view
    required property DayListController list
    required property CategoryActions categories
    required property string itemId
    required property string startText
    required property string endText
    required property string categoryName
    required property string categoryId
    required property string categoryColor
    required property bool isTask
    required property bool editable
    required property bool done
    required property bool inFocus
    readonly property bool editing: startEdit.editing || endEdit.editing
    spacing: 6
    height: 22

    CategoryColorDot {
        visible: line.isTask
        anchors.verticalCenter: parent.verticalCenter
        categoryId: line.categoryId
        name: line.categoryName
        storedColor: line.categoryColor
        actions: line.categories
        size: 8
    }

    DayTimeEdit {
        id: startEdit
        anchors.verticalCenter: parent.verticalCenter
        value: line.startText
        editable: line.editable
        tip: "Clique para mudar o horário de início"
        fieldName: "Horário de início"
        faint: line.done
        onCommitted: (text) => line.list.commitStartTime(line.itemId, text)
    }
    Text {
        text: "→"
        color: Theme.textFaint
        font.pixelSize: 12
        anchors.verticalCenter: parent.verticalCenter
    }
    DayTimeEdit {
        id: endEdit
        anchors.verticalCenter: parent.verticalCenter
        value: line.endText
        editable: line.editable
        tip: "Clique para mudar o horário de término"
        fieldName: "Horário de término"
        faint: line.done
        onCommitted: (text) => line.list.commitEndTime(line.itemId, text)
    }

    Text {
        visible: line.isTask
        text: "·"
        color: Theme.textFaint
        font.pixelSize: 12
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        visible: line.isTask && line.inFocus
        text: "em foco agora"
        color: Theme.focus
        font.pixelSize: 12
        font.weight: Font.Medium
        anchors.verticalCenter: parent.verticalCenter
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }
    AbstractButton {
        id: categoryButton
        visible: line.isTask && !line.inFocus
        enabled: !line.done
        height: 20
        // Cut with an ellipsis where a narrow column ends, not by it.
        width: Math.max(0, Math.min(implicitWidth, 120, line.width - x))
        implicitWidth: implicitContentWidth
        anchors.verticalCenter: parent.verticalCenter
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: line.categoryName
        Accessible.description: "Mudar categoria"
        Accessible.onPressAction: picker.open()
        Keys.onReturnPressed: picker.open()
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: "Mudar categoria"
        onClicked: picker.toggle()
        contentItem: Text {
            text: line.categoryName
            elide: Text.ElideRight
            color: categoryButton.hovered ? Theme.text : Theme.textMuted
            font.pixelSize: 12
            verticalAlignment: Text.AlignVCenter
            leftPadding: 4
            rightPadding: 4
        }
        background: Rectangle {
            radius: 4
            color: categoryButton.hovered ? Theme.tintHover : "transparent"
            border.color: categoryButton.visualFocus ? Theme.focus : "transparent"
        }

        LazyMenu {
            id: picker
            host: categoryButton
            menu: MenuPopup {
                width: 240
                maxHeight: 240
                ScrollView {
                    anchors.fill: parent
                    contentWidth: availableWidth
                    CategoryPicker {
                        width: parent.width
                        scope: "daylist"
                        actions: line.categories
                        activeName: line.categoryName
                        onChosen: (name) => {
                            picker.close()
                            if (name !== line.categoryName)
                                line.list.changeItemCategory(line.itemId, name)
                        }
                    }
                }
            }
        }
    }
}
