pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Mavi's suggested answers as chips, and "Outro" for one's own.
Flow {
    id: replies
    property list<string> suggestions
    property bool typing: false
    signal send(string text)
    spacing: 6

    component Chip: AbstractButton {
        id: chip
        property string tooltip
        implicitHeight: 30
        leftPadding: 12
        rightPadding: 12
        focusPolicy: Qt.StrongFocus
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: tooltip
        Accessible.onPressAction: chip.clicked()
        Keys.onReturnPressed: chip.clicked()
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: tooltip
        contentItem: Text {
            text: chip.text
            color: Theme.text
            font.pixelSize: 13
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: height / 2
            color: chip.hovered ? Theme.focusSoft : Theme.tintSoft
            border.color: chip.activeFocus ? Theme.focus : Theme.border
        }
    }

    Repeater {
        model: replies.suggestions
        delegate: Chip {
            required property string modelData
            text: modelData
            tooltip: "Responder: " + modelData
            onClicked: replies.send(modelData)
        }
    }
    Chip {
        visible: !replies.typing
        text: "Outro"
        tooltip: "Digitar outra resposta"
        onClicked: {
            replies.typing = true
            other.forceActiveFocus()
        }
    }
    TextField {
        id: other
        visible: replies.typing
        width: 220
        height: 30
        placeholderText: "Digite sua resposta…"
        placeholderTextColor: Theme.textFaint
        color: Theme.text
        font.pixelSize: 13
        Accessible.name: placeholderText
        background: Rectangle {
            radius: height / 2
            color: Theme.tintField
            border.color: Theme.focus
        }
        function closeField() {
            other.text = ""
            replies.typing = false
        }
        function submit() {
            const text = other.text.trim()
            if (text === "")
                return
            replies.send(text)
            other.closeField()
        }
        Keys.onReturnPressed: other.submit()
        Keys.onEnterPressed: other.submit()
        Keys.onEscapePressed: (event) => {
            event.accepted = true
            other.closeField()
        }
        onActiveFocusChanged: if (!activeFocus && other.text === "") replies.typing = false
    }
}
