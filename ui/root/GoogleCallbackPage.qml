pragma ComponentBehavior: Bound
import QtQuick
import Orvalo

// Where the browser flows of Google end: tells the user to return to the app.
Item {
    id: page
    readonly property bool login: Router.queryItem("login") === "success"
    readonly property bool calendar: !login && Router.queryItem("google_connected") === "true"
    readonly property bool success: login || calendar
    readonly property string errorCode: Router.queryItem("error")
    readonly property string errorWording: errorCode === "invalid_state" ? "Sessão expirada"
                                         : errorCode === "token_exchange" ? "Falha na autenticação"
                                         : errorCode

    Rectangle {
        anchors.centerIn: parent
        width: 400
        height: card.implicitHeight + 64
        radius: 18
        color: Theme.panel
        border.color: Theme.separator

        Column {
            id: card
            anchors.centerIn: parent
            width: parent.width - 64
            spacing: 12

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64; height: 64; radius: 32
                color: page.success ? Theme.successGlow : Theme.dangerGlow
                Text {
                    anchors.centerIn: parent
                    text: page.success ? "✓" : "✕"
                    color: page.success ? Theme.successSolid : Theme.dangerSolid
                    font.pixelSize: 30
                }
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: page.login ? "Login concluído!" : page.calendar ? "Calendário Conectado!" : "Erro na Conexão"
                color: Theme.text
                font.family: Theme.displayFont
                font.pixelSize: 24
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.textMuted
                text: page.login ? "Sua conta Google foi autenticada com sucesso."
                    : page.calendar ? "Seu Google Calendar foi vinculado com sucesso."
                    : "Não foi possível conectar seu Google Calendar."
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                visible: !page.success && page.errorCode !== ""
                color: Theme.danger
                text: "Erro: " + page.errorWording
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.textMuted
                text: page.success ? "Você já pode voltar para o app." : "Você pode voltar para o app e tentar novamente."
            }
            OutlineButton {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: !page.success
                text: "Voltar para o App"
                onClicked: Router.navigate("/calendar")
            }
        }
    }
}
