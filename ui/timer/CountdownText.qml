pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The countdown in the display face, every figure as wide as the widest so
// that the text does not shift as it counts; a change redraws only the
// characters that changed.
Item {
    id: countdown
    required property string text
    // What the accessibility bus hears, when it should change less often.
    property string spokenText: text
    property real pixelSize: 44

    implicitWidth: row.implicitWidth
    implicitHeight: metrics.height
    Accessible.role: Accessible.StaticText
    Accessible.name: countdown.spokenText

    FontMetrics {
        id: metrics
        font.family: Theme.displayFont
        font.pixelSize: countdown.pixelSize
    }
    readonly property real figureWidth: {
        let widest = 0
        for (let digit = 0; digit < 10; ++digit)
            widest = Math.max(widest, metrics.advanceWidth(String(digit)))
        return Math.ceil(widest)
    }

    Row {
        id: row
        Repeater {
            model: countdown.text.length
            delegate: Text {
                required property int index
                readonly property string glyph: countdown.text.charAt(index)
                readonly property bool figure: glyph >= "0" && glyph <= "9"
                text: glyph
                width: figure ? countdown.figureWidth : implicitWidth
                horizontalAlignment: Text.AlignHCenter
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: countdown.pixelSize
            }
        }
    }
}
