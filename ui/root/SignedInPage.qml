pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Where the calendar page will stand: who is signed in, and signing out.
Item {
    Column {
        anchors.centerIn: parent
        spacing: 16
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: AuthProvider.userName
            color: Theme.text
            font.family: Theme.displayFont
            font.pixelSize: 28
        }
        OutlineButton {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Sair"
            onClicked: AuthProvider.signOut()
        }
    }
}
