pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The common footer of the first-day steps: an optional skip, then the
// primary action.
Row {
    id: footer
    property string primaryText: "Continuar"
    property bool primaryEnabled: true
    property bool canSkip: false
    property string skipText: "Pular"
    property bool saving: false
    signal primary()
    signal skip()

    spacing: 12
    OutlineButton {
        visible: footer.canSkip
        text: footer.skipText
        enabled: !footer.saving
        onClicked: footer.skip()
    }
    PrimaryButton {
        text: footer.primaryText
        enabled: footer.primaryEnabled && !footer.saving
        busy: footer.saving
        onClicked: footer.primary()
    }
}
