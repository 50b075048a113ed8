pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A small dialog standing in for a screen that is not built yet.
Popup {
    id: dialog
    property string title
    property string line
    x: (dialog.parent ? dialog.parent.width - width : 0) / 2
    y: (dialog.parent ? dialog.parent.height - height : 0) / 3
    width: 380
    modal: true
    padding: 24
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    function show(title: string, line: string) {
        dialog.title = title
        dialog.line = line
        open()
    }

    background: Rectangle { radius: 14; color: Theme.panelRaised; border.color: Theme.separator }
    Column {
        width: parent.width
        spacing: 12
        Accessible.role: Accessible.Dialog
        Accessible.name: dialog.title
        Text {
            text: dialog.title
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 22
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
        Text {
            width: parent.width
            text: dialog.line
            color: Theme.textMuted
            wrapMode: Text.Wrap
            font.pixelSize: 14
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        OutlineButton {
            anchors.right: parent.right
            text: "Fechar"
            onClicked: dialog.close()
        }
    }
}
