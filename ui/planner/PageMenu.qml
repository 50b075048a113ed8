pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// "Menu": the Google link, the introduction, the settings, support and
// signing out.
MenuPopup {
    id: dropdown
    required property CalendarPageController page
    required property GoogleCalendarsDialog calendars
    required property SettingsDialog settings
    required property IntroCarouselGate intro
    width: 260
    onClosed: support.open = false

    Column {
        width: parent.width
        MenuEntry {
            text: CalendarDataProvider.googleConnected ? "Agendas do Google" : "Conectar Google"
            tooltip: CalendarDataProvider.googleConnected ? "Gerenciar agendas do Google" : "Conectar Google Agenda"
            onClicked: {
                dropdown.close()
                dropdown.calendars.open()
            }
        }
        MenuEntry {
            text: "Rever apresentação"
            tooltip: "Rever a apresentação"
            onClicked: {
                dropdown.close()
                dropdown.intro.replay()
            }
        }
        MenuEntry {
            text: "Configurações"
            tooltip: "Editar janela do dia e pausas"
            onClicked: {
                dropdown.close()
                dropdown.settings.open()
            }
        }
        MenuEntry {
            id: supportEntry
            text: "Suporte"
            tooltip: "Falar com o suporte"
            onClicked: {
                support.open = !support.open
                support.reset()
            }
            Icon {
                anchors.right: parent.right
                anchors.rightMargin: 10
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron-down"
                size: 14
                rotation: support.open ? 180 : 0
            }
        }
        SupportSection {
            id: support
            width: parent.width
        }
        Rectangle { width: parent.width; height: 1; color: Theme.separator }
        MenuEntry {
            text: "Sair"
            onClicked: {
                dropdown.close()
                AuthProvider.signOut()
            }
        }
    }
}
