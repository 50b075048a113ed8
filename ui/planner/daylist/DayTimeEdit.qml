pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A time of a row: plain, or a button that turns into a field holding it.
// Enter or leaving the field commits; Escape leaves it unchanged.
Item {
    id: edit
    required property string value
    required property bool editable
    required property string tip
    required property string fieldName
    property bool faint: false
    readonly property bool editing: field.visible
    signal committed(string text)
    implicitWidth: field.visible ? 54 : button.implicitWidth
    implicitHeight: 20

    AbstractButton {
        id: button
        anchors.fill: parent
        visible: !field.visible
        implicitWidth: implicitContentWidth + 6
        enabled: edit.editable
        focusPolicy: enabled ? Qt.StrongFocus : Qt.NoFocus
        hoverEnabled: true
        Accessible.role: edit.editable ? Accessible.Button : Accessible.StaticText
        Accessible.name: edit.value
        Accessible.description: edit.editable ? edit.tip : ""
        Accessible.onPressAction: if (edit.editable) field.begin()
        Keys.onReturnPressed: field.begin()
        ToolTip.visible: hovered && edit.editable
        ToolTip.delay: 500
        ToolTip.text: edit.tip
        onClicked: field.begin()
        contentItem: Text {
            text: edit.value
            color: edit.faint ? Theme.textFaint : button.hovered ? Theme.text : Theme.textMuted
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 4
            color: button.hovered ? Theme.tintHover : "transparent"
            border.color: button.visualFocus ? Theme.focus : "transparent"
        }
    }

    TextField {
        id: field
        anchors.fill: parent
        visible: false
        padding: 0
        leftPadding: 4
        color: Theme.text
        font.pixelSize: 12
        inputMethodHints: Qt.ImhPreferNumbers
        maximumLength: 5
        Accessible.name: edit.fieldName
        property bool cancelled: false
        background: Rectangle { radius: 4; color: Theme.tintField; border.color: Theme.focus }
        function begin() {
            text = edit.value
            cancelled = false
            visible = true
            forceActiveFocus()
            cursorPosition = text.length
        }
        Keys.onReturnPressed: button.forceActiveFocus()
        Keys.onEnterPressed: button.forceActiveFocus()
        Keys.onEscapePressed: {
            cancelled = true
            button.forceActiveFocus()
        }
        onActiveFocusChanged: {
            if (activeFocus || !visible)
                return
            visible = false
            if (!cancelled)
                edit.committed(text)
        }
    }
}
