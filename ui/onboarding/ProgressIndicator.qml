pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Six bars for the counted steps; earlier ones lead back to their step.
Row {
    id: bars
    required property OnboardingFlow flow
    spacing: 10

    Repeater {
        model: 6
        delegate: Rectangle {
            id: bar
            required property int index
            readonly property bool current: index === bars.flow.progressIndex
            readonly property bool earlier: index < bars.flow.progressIndex

            width: current ? 44 : 34
            height: 4
            radius: 2
            color: current ? Theme.focus
                 : earlier ? (hover.hovered ? Theme.progressDoneHover : Theme.progressDone)
                 : Theme.track
            Behavior on width { NumberAnimation { duration: 200 } }
            Accessible.role: Accessible.Button
            Accessible.name: "Passo " + (index + 1)
            Accessible.onPressAction: if (bar.earlier) bars.flow.backToProgress(bar.index)

            HoverHandler { id: hover; enabled: bar.earlier; cursorShape: Qt.PointingHandCursor }
            TapHandler {
                enabled: bar.earlier
                onTapped: bars.flow.backToProgress(bar.index)
            }
            // A taller hit area than the 4 px bar.
            Item { anchors.centerIn: parent; width: parent.width; height: 16 }
        }
    }
}
