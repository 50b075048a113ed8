pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// The event card's top: the category (a picker for open tasks), the title
// (click to rename) and the times (click to change).
Column {
    id: header
    required property EventCardController controller
    required property CategoryActions categories
    signal closeRequested()
    spacing: 6

    function reset() {
        titleField.visible = false
        startField.visible = false
        endField.visible = false
        picker.close()
    }

    // A field that edits in place: Enter commits by losing focus, Escape
    // leaves it unchanged.
    component InlineField: TextField {
        id: field
        // Where the focus goes when the field is done.
        required property Item sink
        property bool cancelled: false
        signal committed(string text)
        visible: false
        padding: 2
        color: Theme.text
        selectByMouse: true
        background: Rectangle { radius: 4; color: Theme.tintField; border.color: Theme.focus }
        function begin(value: string) {
            text = value
            cancelled = false
            visible = true
            forceActiveFocus()
            cursorPosition = text.length
        }
        Keys.onReturnPressed: (event) => {
            if (event.modifiers & Qt.ShiftModifier) { event.accepted = false; return }
            field.sink.forceActiveFocus()
        }
        Keys.onEnterPressed: field.sink.forceActiveFocus()
        Keys.onEscapePressed: {
            cancelled = true
            field.sink.forceActiveFocus()
        }
        onActiveFocusChanged: {
            if (activeFocus || !visible)
                return
            visible = false
            if (!cancelled)
                committed(text)
        }
    }

    component TimeButton: AbstractButton {
        id: timeButton
        property string tip
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        hoverEnabled: true
        height: 24
        implicitWidth: implicitContentWidth + 6
        leftPadding: 3
        rightPadding: 3
        Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
        Accessible.name: text
        Accessible.description: tip
        ToolTip.visible: hovered && enabled
        ToolTip.delay: 800
        ToolTip.text: tip
        contentItem: Text {
            text: timeButton.text
            color: timeButton.hovered ? Theme.text : Theme.textMuted
            font.pixelSize: 14
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 4
            color: timeButton.hovered ? Theme.tintHover : "transparent"
            border.color: timeButton.visualFocus ? Theme.focus : "transparent"
        }
    }

    // The category line.
    Row {
        spacing: 4
        height: 24
        visible: header.controller.canChangeCategory
        CategoryColorDot {
            anchors.verticalCenter: parent.verticalCenter
            categoryId: header.controller.categoryId
            name: header.controller.categoryName
            storedColor: header.controller.categoryColor
            actions: header.categories
        }
        AbstractButton {
            id: categoryButton
            anchors.verticalCenter: parent.verticalCenter
            height: 24
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            text: header.controller.categoryName !== "" ? header.controller.categoryName : "Sem categoria"
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: "Mudar categoria"
            Accessible.onPressAction: picker.open()
            Keys.onReturnPressed: picker.open()
            onClicked: picker.opened ? picker.close() : picker.open()
            contentItem: Row {
                spacing: 2
                Text {
                    text: categoryButton.text.toUpperCase()
                    color: categoryButton.hovered ? Theme.text : Theme.textMuted
                    font.pixelSize: 11
                    font.letterSpacing: 1.2
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    width: Math.min(implicitWidth, 150)
                    anchors.verticalCenter: parent.verticalCenter
                }
                Icon { name: "chevron-down"; size: 12; anchors.verticalCenter: parent.verticalCenter }
            }
            background: Rectangle {
                radius: 4
                color: categoryButton.hovered ? Theme.tintHover : "transparent"
                border.color: categoryButton.visualFocus ? Theme.focus : "transparent"
            }
            MenuPopup {
                id: picker
                width: 240
                maxHeight: 300
                ScrollView {
                    anchors.fill: parent
                    contentWidth: availableWidth
                    CategoryPicker {
                        width: parent.width
                        actions: header.categories
                        activeName: header.controller.categoryName
                        scope: "ctxmenu"
                        onChosen: (name) => {
                            picker.close()
                            header.controller.changeCategory(name)
                            header.closeRequested()
                        }
                    }
                }
            }
        }
    }
    Text {
        visible: !header.controller.canChangeCategory
        text: header.controller.categoryLabel.toUpperCase()
        color: Theme.textMuted
        font.pixelSize: 11
        font.letterSpacing: 1.2
        font.weight: Font.DemiBold
        Accessible.role: Accessible.StaticText
        Accessible.name: header.controller.categoryLabel
    }

    // The title.
    Item {
        width: parent.width
        height: Math.max(titleButton.implicitHeight, titleField.implicitHeight)
        AbstractButton {
            id: titleButton
            anchors.fill: parent
            visible: !titleField.visible
            enabled: header.controller.canEditTitle
            focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
            hoverEnabled: true
            text: header.controller.title
            Accessible.role: enabled ? Accessible.Button : Accessible.StaticText
            Accessible.name: text
            Accessible.description: enabled ? "Clique para renomear" : ""
            Accessible.onPressAction: titleField.begin(header.controller.title)
            Keys.onReturnPressed: titleField.begin(header.controller.title)
            ToolTip.visible: hovered && enabled
            ToolTip.delay: 800
            ToolTip.text: "Clique para renomear"
            onClicked: titleField.begin(header.controller.title)
            contentItem: Text {
                text: (header.controller.cancelled ? "X " : "") + titleButton.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                color: header.controller.cancelled ? Theme.textFaint : Theme.text
                font.strikeout: header.controller.cancelled
                font.family: Theme.displayFont
                font.pixelSize: 18
            }
            background: Rectangle {
                color: "transparent"
                radius: 4
                border.color: titleButton.visualFocus ? Theme.focus : "transparent"
            }
        }
        InlineField {
            id: titleField
            sink: header
            anchors.left: parent.left
            anchors.right: parent.right
            font.family: Theme.displayFont
            font.pixelSize: 18
            Accessible.name: "Título do evento"
            onCommitted: (text) => header.controller.commitTitle(text)
        }
    }

    // The times.
    Row {
        spacing: 4
        height: 24
        TimeButton {
            visible: !startField.visible
            enabled: header.controller.canEditTimes
            text: header.controller.startText
            tip: "Clique para mudar o início"
            Accessible.onPressAction: startField.begin(header.controller.startText)
            Keys.onReturnPressed: startField.begin(header.controller.startText)
            onClicked: startField.begin(header.controller.startText)
        }
        InlineField {
            id: startField
            sink: header
            width: 60
            font.pixelSize: 14
            inputMethodHints: Qt.ImhPreferNumbers
            Accessible.name: "Início"
            onCommitted: (text) => header.controller.commitStart(text)
        }
        Text {
            text: "—"
            color: Theme.textFaint
            font.pixelSize: 14
            anchors.verticalCenter: parent.verticalCenter
        }
        TimeButton {
            visible: !endField.visible
            enabled: header.controller.canEditTimes
            text: header.controller.endText
            tip: "Clique para mudar o fim"
            Accessible.onPressAction: endField.begin(header.controller.endText)
            Keys.onReturnPressed: endField.begin(header.controller.endText)
            onClicked: endField.begin(header.controller.endText)
        }
        InlineField {
            id: endField
            sink: header
            width: 60
            font.pixelSize: 14
            inputMethodHints: Qt.ImhPreferNumbers
            Accessible.name: "Fim"
            onCommitted: (text) => header.controller.commitEnd(text)
        }
    }
}
