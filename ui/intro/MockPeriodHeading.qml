pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// A period of the view-switch scene's day list, with its count.
Row {
    id: heading
    required property string name
    required property int count
    spacing: 6
    SceneLabel {
        text: heading.name
        color: Theme.sceneMuted
        font.pixelSize: 8
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
    }
    SceneLabel {
        text: heading.count
        color: Theme.sceneMuted
        font.pixelSize: 8
    }
}
