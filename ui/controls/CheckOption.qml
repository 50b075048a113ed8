pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A check box in the app's look: a rounded 18 px box, lilac with a check mark
// when on, and its text beside it. It reacts to the bus's Press and Toggle.
CheckBox {
    id: box
    property color textColor: Theme.text
    property int textSize: 13
    padding: 0
    spacing: 8
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Accessible.onPressAction: {
        box.toggle()
        box.toggled()
    }
    Accessible.onToggleAction: {
        box.toggle()
        box.toggled()
    }
    Keys.onReturnPressed: {
        box.toggle()
        box.toggled()
    }
    indicator: Rectangle {
        x: box.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        radius: 5
        color: box.checked ? Theme.focus : "transparent"
        border.color: box.visualFocus || box.checked ? Theme.focus : Theme.checkBorder
        border.width: 1.5
        Icon {
            anchors.centerIn: parent
            visible: box.checked
            name: "check"
            size: 13
            strokeWidth: 2.4
            color: Theme.textOnLight
        }
    }
    contentItem: Text {
        leftPadding: box.indicator.width + box.spacing
        text: box.text
        color: box.textColor
        font.pixelSize: box.textSize
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }
}
