pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// Hours and minutes as two buttons, each opening its list of choices.
Item {
    id: picker
    property string value: "09:00"
    property bool large: false
    signal picked(string value)

    readonly property string hours: (value || "09:00").split(":")[0]
    readonly property string minutes: (value || "09:00").split(":")[1]
    readonly property int digitSize: large ? 32 : 16
    readonly property int listDigitSize: large ? 18 : 14

    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight

    Row {
        id: row
        spacing: 2
        PickerHalf {
            id: hourButton
            text: picker.hours
            accessibleName: "Hora " + picker.hours
            onClicked: popup.toggle("hours", hourButton)
        }
        Text {
            text: ":"
            color: Theme.textMuted
            font.pixelSize: picker.digitSize
            font.weight: picker.large ? Font.Light : Font.Normal
            anchors.verticalCenter: parent.verticalCenter
        }
        PickerHalf {
            id: minuteButton
            text: picker.minutes
            accessibleName: "Minutos " + picker.minutes
            onClicked: popup.toggle("minutes", minuteButton)
        }
    }

    component PickerHalf: Button {
        id: half
        property string accessibleName
        flat: true
        padding: 4
        Accessible.name: accessibleName
        Accessible.onPressAction: half.clicked()
        Keys.onReturnPressed: clicked()
        contentItem: Text {
            text: half.text
            color: Theme.text
            font.pixelSize: picker.digitSize
            font.weight: picker.large ? Font.Light : Font.Normal
        }
        background: Rectangle {
            radius: 6
            color: half.hovered || half.activeFocus ? Theme.hairline : "transparent"
        }
    }

    Popup {
        id: popup
        property string kind: ""
        readonly property var entries: kind === "hours"
            ? Array.from({ length: 24 }, (_, i) => (i < 10 ? "0" : "") + i)
            : ["00", "15", "30", "45"]
        readonly property int listHeight: kind === "hours" ? 208 : 170

        function toggle(which, button) {
            if (opened && kind === which) { close(); return }
            kind = which
            const origin = button.mapToItem(null, 0, 0)
            const windowHeight = picker.Window.height
            const below = windowHeight - (origin.y + button.height)
            const above = origin.y
            const openAbove = below < listHeight && above > below
            x = button.x
            y = openAbove ? -listHeight - 4 : button.height + 4
            open()
            list.positionViewAtIndex(Math.max(0, entries.indexOf(which === "hours" ? picker.hours : picker.minutes)), ListView.Center)
        }

        width: 64
        height: listHeight
        padding: 4
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        background: Rectangle { radius: 10; color: Theme.panelRaised; border.color: Theme.separator }

        ListView {
            id: list
            anchors.fill: parent
            clip: true
            model: popup.entries
            delegate: ItemDelegate {
                id: entry
                required property string modelData
                readonly property bool current: modelData === (popup.kind === "hours" ? picker.hours : picker.minutes)
                width: ListView.view.width
                text: (popup.kind === "minutes" ? ":" : "") + modelData
                highlighted: current
                Accessible.onPressAction: entry.clicked()
                contentItem: Text {
                    text: entry.text
                    color: entry.current ? Theme.focus : Theme.text
                    font.pixelSize: picker.listDigitSize
                    horizontalAlignment: Text.AlignHCenter
                }
                background: Rectangle {
                    radius: 6
                    color: entry.current ? Theme.focusSoft : entry.hovered ? Theme.tintHover : "transparent"
                }
                onClicked: {
                    const next = popup.kind === "hours" ? modelData + ":" + picker.minutes : picker.hours + ":" + modelData
                    popup.close()
                    picker.picked(next)
                }
            }
        }
    }
}
