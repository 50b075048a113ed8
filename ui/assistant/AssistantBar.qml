pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The input docked on the calendar page into which the user unloads what is
// on their mind. Its parent places it; the bar only grows upwards.
Item {
    id: bar
    property bool compact: true
    property bool sheetOpen: false
    required property VoiceRecorder recorder
    required property VoiceOffer offer
    readonly property bool expanded: !compact && field.editor.activeFocus
    readonly property bool recording: recorder.state !== VoiceRecorder.Idle
    readonly property bool offering: offer.shown && !recording
    readonly property bool covered: recording || offering
    // The text to send, or to place in the sheet's composer.
    signal sendRequested(string text)
    signal expandRequested(string text)

    readonly property real barHeight: offering ? Math.max(56, offerPanel.implicitHeight + 2 * padding + 8)
                                               : Math.max(expanded ? 108 : 56, content.implicitHeight + 2 * padding)
    readonly property real padding: expanded ? 14 : 10

    height: barHeight
    opacity: sheetOpen ? 0 : 1
    enabled: !sheetOpen
    visible: opacity > 0
    transform: Translate { y: bar.sheetOpen ? 16 : 0; Behavior on y { NumberAnimation { duration: 300 } } }
    Behavior on opacity { NumberAnimation { duration: 300 } }
    Behavior on height { NumberAnimation { duration: 400; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1] } }

    function collapse() {
        if (field.editor.activeFocus)
            focusSink.forceActiveFocus()
    }
    function send() {
        const text = field.text.trim()
        if (text === "")
            return
        field.text = ""
        collapse()
        bar.sendRequested(text)
    }
    function expand() {
        const text = field.text
        field.text = ""
        collapse()
        bar.expandRequested(text)
    }
    // Gives the focus back to the field, as closing the sheet does.
    function takeFocus() {
        if (bar.compact)
            focusSink.forceActiveFocus()
        else
            field.editor.forceActiveFocus()
    }

    // The compact bar hands its focus on once the focus change is over.
    Timer { id: expandSoon; interval: 0; onTriggered: bar.expand() }

    // Where the focus goes when the bar collapses.
    Item { id: focusSink; activeFocusOnTab: false }

    Rectangle {
        anchors.fill: parent
        radius: bar.expanded ? 22 : 28
        color: Theme.panelRaised
        border.color: bar.expanded ? Theme.borderStrong : Theme.border
        Behavior on radius { NumberAnimation { duration: 400; easing.type: Easing.Bezier; easing.bezierCurve: [0.2, 0.8, 0.2, 1, 1, 1] } }
    }

    Item {
        id: content
        anchors.fill: parent
        anchors.margins: bar.padding
        anchors.leftMargin: bar.padding + 8
        implicitHeight: bar.expanded ? field.implicitHeight + 8 + buttons.height : Math.max(field.implicitHeight, 36)
        opacity: bar.covered ? 0 : 1
        scale: bar.covered ? 0.98 : 1
        enabled: !bar.covered
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }
        Behavior on scale { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }

        GrowingField {
            id: field
            anchors.left: parent.left
            anchors.right: bar.expanded ? expandButton.left : buttons.left
            anchors.rightMargin: 8
            y: bar.expanded ? 0 : (parent.height - height) / 2
            maxHeight: bar.expanded ? 132 : 88
            elided: bar.compact && !bar.expanded
            placeholderText: bar.compact && !bar.expanded ? "Descarregue aqui…" : "Descarregue suas obrigações aqui…"
            onSubmitted: bar.send()
            editor.onActiveFocusChanged: {
                if (field.editor.activeFocus && bar.compact)
                    expandSoon.start()
            }
        }

        IconButton {
            id: expandButton
            visible: bar.expanded
            anchors.right: parent.right
            anchors.top: parent.top
            iconName: "expand"
            tooltip: "Expandir conversa"
            Accessible.name: "Expandir"
            focusPolicy: Qt.NoFocus
            onClicked: bar.expand()
        }

        Row {
            id: buttons
            anchors.right: parent.right
            anchors.bottom: bar.expanded ? parent.bottom : undefined
            anchors.verticalCenter: bar.expanded ? undefined : parent.verticalCenter
            spacing: 6
            IconButton {
                anchors.verticalCenter: parent.verticalCenter
                iconName: "mic"
                tooltip: "Gravar áudio"
                focusPolicy: Qt.NoFocus
                implicitWidth: 36
                implicitHeight: 36
                onClicked: bar.offer.press()
            }
            IconButton {
                anchors.verticalCenter: parent.verticalCenter
                iconName: "arrow-up"
                tooltip: "Enviar"
                focusPolicy: Qt.NoFocus
                implicitWidth: 36
                implicitHeight: 36
                iconColor: field.hasText ? Theme.textOnLight : Theme.textFaint
                hoverColor: field.hasText ? Theme.textOnLight : Theme.text
                background: Rectangle {
                    radius: width / 2
                    color: field.hasText ? Theme.focus : Theme.tintSoft
                }
                onClicked: bar.send()
            }
        }
    }

    RecordingStrip {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 10
        recorder: bar.recorder
        opacity: bar.recording ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }
    }

    VoiceOfferPanel {
        id: offerPanel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: bar.padding + 8
        anchors.rightMargin: bar.padding
        offer: bar.offer
        opacity: bar.offering ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 360; easing.type: Easing.Bezier; easing.bezierCurve: [0.22, 0.9, 0.24, 1, 1, 1] } }
    }
}
