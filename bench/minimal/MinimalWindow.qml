import QtQuick

// Sized and shown as the app's main window: 800x600, then maximized.
Window {
    width: 800
    height: 600
    visible: true
    visibility: Window.Maximized
    title: "Orvalo"
    color: "#0a0d15"

    Text {
        anchors.centerIn: parent
        text: "Orvalo"
        color: "white"
        font.pixelSize: 32
    }
}
