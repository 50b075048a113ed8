pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The view-switch scene's header row, 12 units from the top of the canvas:
// the date, the arrows, the day count, the view switch and the menu.
Item {
    id: header
    required property bool calendarView
    required property bool threeDays
    y: 12
    width: 640
    height: 22

    Text {
        x: 164
        anchors.verticalCenter: parent.verticalCenter
        text: header.threeDays ? "31 de jul. – 2 de ago." : "sexta-feira, 31 de julho"
        color: Theme.sceneText
        font.family: Theme.displayFont
        font.pixelSize: 14
    }

    Rectangle {
        x: 404
        width: 40; height: 22; radius: 11
        color: Theme.sceneSurface
        border.color: Theme.sceneLine
        SceneLabel {
            x: 10 - width / 2
            anchors.verticalCenter: parent.verticalCenter
            text: "‹"
            font.pixelSize: 12
        }
        SceneLabel {
            x: 30 - width / 2
            anchors.verticalCenter: parent.verticalCenter
            text: "›"
            font.pixelSize: 12
        }
    }

    Rectangle {
        x: 452
        width: 52; height: 22; radius: 11
        color: Theme.sceneSurface
        border.color: Theme.sceneLine
        SceneLabel {
            anchors.centerIn: parent
            text: (header.threeDays ? "3 dias" : "1 dia") + " ⌄"
            font.pixelSize: 9
        }
    }

    Rectangle {
        x: 512
        width: 96; height: 22; radius: 11
        color: Theme.sceneSurface
        border.color: Theme.sceneLine
        Rectangle {
            x: header.calendarView ? 40 : 2
            y: 2
            width: header.calendarView ? 54 : 38
            height: 18
            radius: 9
            color: Theme.sceneSwitchActive
        }
        SceneLabel {
            x: 20 - width / 2
            anchors.verticalCenter: parent.verticalCenter
            text: "Lista"
            color: header.calendarView ? Theme.sceneMuted : Theme.light
            font.pixelSize: 9
        }
        SceneLabel {
            x: 68 - width / 2
            anchors.verticalCenter: parent.verticalCenter
            text: "Calendário"
            color: header.calendarView ? Theme.light : Theme.sceneMuted
            font.pixelSize: 9
        }
    }

    SceneLabel {
        x: 618
        anchors.verticalCenter: parent.verticalCenter
        text: "⋮"
        color: Theme.sceneMuted
        font.pixelSize: 13
    }
}
