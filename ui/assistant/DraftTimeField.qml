pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Orvalo

// A clock time typed as HH:MM; the arrow keys and the wheel step it by
// half an hour. `accepted` carries a complete time.
TextField {
    id: field
    required property string time
    required property DraftReviewModel drafts
    property string label
    signal accepted(string time)

    text: time
    inputMask: "99:99"
    implicitWidth: 52
    implicitHeight: 26
    padding: 2
    horizontalAlignment: TextInput.AlignHCenter
    color: Theme.text
    font.pixelSize: 13
    selectByMouse: true
    Accessible.name: label
    background: Rectangle {
        radius: 6
        color: field.activeFocus || field.hovered ? Theme.tintHover : "transparent"
        border.color: field.activeFocus ? Theme.focus : "transparent"
    }
    function step(steps: int) {
        const next = field.drafts.stepTime(field.text, steps)
        field.text = next
        field.accepted(next)
    }
    function commit() {
        if (/^([01]\d|2[0-3]):[0-5]\d$/.test(field.text) && field.text !== field.time)
            field.accepted(field.text)
        else
            field.text = Qt.binding(() => field.time)
    }
    Keys.onUpPressed: step(1)
    Keys.onDownPressed: step(-1)
    onEditingFinished: commit()
    WheelHandler {
        onWheel: (event) => field.step(event.angleDelta.y > 0 ? 1 : -1)
    }
}
