import QtQuick
import QtTest
import Orvalo

Item {
    id: root
    width: 900
    height: 600

    VoiceRecorder { id: recorder }
    VoiceOffer { id: offer; recorder: recorder }

    AssistantBar {
        id: bar
        x: 20
        y: 400
        width: 600
        compact: false
        recorder: recorder
        offer: offer
    }
    SignalSpy { id: sent; target: bar; signalName: "sendRequested" }
    SignalSpy { id: expanded; target: bar; signalName: "expandRequested" }

    DraftReviewCard {
        id: card
        x: 20
        y: 10
        width: 500
        initialDrafts: [
            { title: "Responder o Pedro", group: "Trabalho", type: "quick" },
            { title: "Consulta", group: "Saúde", type: "standard", estimate: 60,
              startDate: "2026-12-17T13:00:00.000Z", endDate: "2026-12-17T14:00:00.000Z" }
        ]
    }
    SignalSpy { id: approved; target: card; signalName: "approve" }

    // The conversations' lists, for their footers (quick replies, typing
    // dots, the error line; "Carregar mais").
    ConversationState { id: talk }
    MessageArea { id: messages; y: 300; width: 300; height: 100; conversation: talk }
    HistoryDrawer { id: history; y: 300; x: 320; width: 200; height: 100; conversation: talk }
    DumpConversation { id: dump; y: 300; x: 540; width: 300; conversation: talk; recorder: recorder; offer: offer }
    function listIn(item) {
        if (item instanceof ListView)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = listIn(item.children[i])
            if (found)
                return found
        }
        return null
    }
    SignalSpy { id: rejected; target: card; signalName: "discard" }

    function findByName(item, name) {
        // Buttons are named by their text unless they say otherwise.
        const named = item.Accessible.name === name || (item.text === name && item.clicked !== undefined)
        if (named && item.visible)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    TestCase {
        name: "Assistant"
        when: windowShown

        function init() {
            sent.clear()
            expanded.clear()
        }

        function test_conversationListsHaveTheirFooters() {
            for (const holder of [messages, history, dump]) {
                const list = root.listIn(holder)
                verify(list !== null)
                verify(list.footerItem !== null, "a footer under the list")
            }
        }

        function test_wideBarSendsOnEnterAndBreaksLinesWithShift() {
            bar.compact = false
            const field = findByName(bar, "Descarregue suas obrigações aqui…")
            verify(field)
            field.forceActiveFocus()
            verify(bar.expanded)
            keyClick(Qt.Key_Return)
            compare(sent.count, 0) // nothing to send
            keyClick(Qt.Key_Space)
            keyClick(Qt.Key_Return)
            compare(sent.count, 0) // blanks only
            field.text = "  comprar pão"
            field.cursorPosition = field.text.length
            keyClick(Qt.Key_Return, Qt.ShiftModifier)
            wait(0)
            compare(field.text, "  comprar pão\n")
            keyClick(Qt.Key_L)
            keyClick(Qt.Key_Return)
            compare(sent.count, 1)
            compare(sent.signalArguments[0][0], "comprar pão\nl")
            compare(field.text, "")
            verify(!bar.expanded)
        }

        function test_compactBarHandsItsTextToTheSheet() {
            bar.compact = true
            const field = findByName(bar, "Descarregue aqui…")
            verify(field)
            field.text = "  meio escrito "
            field.forceActiveFocus()
            tryCompare(expanded, "count", 1)
            compare(expanded.signalArguments[0][0], "  meio escrito ")
            compare(field.text, "")
            verify(!field.activeFocus)
            verify(!bar.expanded)
        }

        function test_sheetOpenHidesTheBar() {
            bar.sheetOpen = true
            tryCompare(bar, "opacity", 0)
            verify(!bar.enabled)
            bar.sheetOpen = false
            tryCompare(bar, "opacity", 1)
        }

        function test_draftCard() {
            verify(findByName(card, "Encaixado no seu dia · precisa da sua confirmação"))
            // The timed draft comes first.
            const titles = [findByName(card, "Consulta"), findByName(card, "Responder o Pedro")]
            verify(titles[0] && titles[1])
            verify(titles[0].mapToItem(card, 0, 0).y < titles[1].mapToItem(card, 0, 0).y)
            findByName(card, "Adicionar horário").clicked()
            const approve = findByName(card, "Aprovar")
            approve.clicked()
            compare(approved.count, 1)
            const list = approved.signalArguments[0][0]
            compare(list.length, 2)
            compare(list[1].title, "Responder o Pedro")
            verify(list[1].startDate !== undefined)
            // Approving marks the card until its owner says it has ended.
            verify(findByName(card, "Aprovando…"))
            approve.clicked()
            compare(approved.count, 1)
            card.approvalEnded()
            verify(findByName(card, "Aprovar"))

            findByName(card, "Rejeitar").clicked()
            compare(rejected.count, 1)

            // Removing every draft leaves the line and no buttons.
            // The remove button shows while its row has the focus.
            for (const title of ["Consulta", "Responder o Pedro"]) {
                findByName(card, title).forceActiveFocus()
                const remove = findByName(card, "Remover")
                verify(remove, title)
                remove.clicked()
            }
            tryVerify(() => findByName(card, "Todas as tarefas foram removidas.") !== null)
            verify(!findByName(card, "Aprovar"))
            verify(!findByName(card, "Rejeitar"))
        }
    }
}
