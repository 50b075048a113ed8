pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// The view-switch scene's list view: morning, afternoon and evening.
Item {
    width: 460
    height: 300

    MockPeriodHeading { y: 0; name: "MANHÃ"; count: 2 }
    MockDayRow {
        y: 16
        title: "Ajustes finos"
        line: "09:00 → 10:00 · Trabalho"
        dot: Theme.sceneCategory2
    }
    MockDayRow {
        y: 54
        title: "Versão pro Windows do app"
        line: "10:00 → 11:30 · Trabalho"
        dot: Theme.sceneCategory2
    }

    MockPeriodHeading { y: 102; name: "TARDE"; count: 0 }
    Rectangle {
        y: 118
        width: 460; height: 30; radius: 8
        color: "transparent"
        border.color: Theme.sceneLine
        Row {
            x: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            SceneLabel { text: "+"; color: Theme.sceneMuted; font.pixelSize: 11 }
            SceneLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: "Adicionar tarefa"
                color: Theme.sceneMuted
                font.pixelSize: 9
            }
        }
    }

    MockPeriodHeading { y: 164; name: "NOITE"; count: 1 }
    MockDayRow {
        y: 180
        title: "Arrumar mala pra viagem"
        line: "20:00 → 21:00 · Pessoal"
        dot: Theme.sceneCategory1
    }
}
