import QtQuick
import QtTest
import Orvalo

// The event card as the page holds it: its buttons, sub-menus and inline
// edits reach the service through the page, and it opens inside the window.
Item {
    id: root
    width: 1000
    height: 700

    CalendarPageController { id: page }
    CategoryActions { id: categories }
    EventCard {
        id: card
        calendarView: page.view
        categories: categories
    }
    // Somewhere to click that is not the card.
    Rectangle { id: elsewhere; width: 10; height: 10 }

    TestCase {
        id: test
        name: "EventCard"
        when: windowShown

        property int serial: 0

        // Midnight `offset` days from today, plus hours and minutes.
        function day(offset, hours, minutes) {
            const d = new Date()
            d.setHours(0, 0, 0, 0)
            d.setDate(d.getDate() + offset)
            d.setHours(hours, minutes || 0)
            return d
        }
        function stamp(d) { return Qt.formatDateTime(d, "yyyy-MM-dd HH:mm") }
        function unique(title) { return title + " " + (++serial) }
        // Typed key by key (keySequence reads shortcuts, not text).
        function type(text) {
            for (const c of text)
                keyClick(c)
        }

        // A visible item below `node` (through popups and their menus) that
        // `match` accepts.
        function find(node, match, seen) {
            seen = seen || []
            if (!node || seen.indexOf(node) >= 0)
                return null
            seen.push(node)
            if (node.visible !== false && match(node))
                return node
            const lists = [node.data, node.contentChildren, node.contentItem ? [node.contentItem] : []]
            for (const list of lists) {
                if (!list)
                    continue
                for (let i = 0; i < list.length; ++i) {
                    const found = find(list[i], match, seen)
                    if (found)
                        return found
                }
            }
            return null
        }
        // A shown button (or menu line) by its text or tooltip.
        function control(label) {
            return find(card, (n) => n.clicked !== undefined && (n.text === label || n.tooltip === label))
        }
        // Clicks where the control is drawn: its rows and columns have
        // placed it (as they have by the time anyone sees it).
        function press(target) {
            for (let item = target; item; item = item.parent)
                waitForItemPolished(item)
            mouseClick(target)
        }
        function click(label) {
            const target = control(label)
            verify(target, "no control " + label)
            press(target)
        }
        // The inline field being typed in.
        function field() {
            return find(card, (n) => n.cursorPosition !== undefined && n.visible && n.activeFocus)
        }

        function open(itemId) {
            card.show(itemId, 100, 100, false)
            tryVerify(() => card.controller.valid)
            verify(card.opened)
        }
        function openTask(title, completed) {
            const id = planner.addTask(title, day(3, 9), day(3, 10), completed === true)
            open(id)
            return id
        }

        function cleanup() {
            card.close()
            tryCompare(card, "visible", false)
            // A started task's window takes the focus; the page gets it back.
            if (planner.taskWindowShown()) {
                planner.hideTaskWindow()
                root.Window.window.requestActivate()
                tryVerify(() => root.Window.window.active)
            }
        }

        // Each choice reaches the service through the page and closes the card.
        function test_choices_data() {
            return [
                { tag: "Iniciar tarefa", clicks: ["Iniciar tarefa (abre a janela do timer)"],
                  check: (title) => {
                      tryVerify(() => planner.activeTaskTitle() === title)
                      tryVerify(() => planner.taskWindowShown())
                  } },
                { tag: "Marcar como concluído", clicks: ["Marcar como concluído"],
                  check: (title) => tryVerify(() => planner.task(title).status === "Completed") },
                { tag: "Excluir agendamento", clicks: ["Excluir", "Excluir agendamento"],
                  check: (title) => tryVerify(() => planner.task(title).id !== undefined
                                                    && planner.task(title).start === "") },
                { tag: "Excluir tarefa e agendamento", clicks: ["Excluir", "Excluir tarefa e agendamento"],
                  check: (title) => tryVerify(() => planner.task(title).id === undefined) },
                { tag: "Reagendar para amanhã", clicks: ["Reagendar", "Amanhã, "],
                  check: (title) => tryVerify(() => planner.task(title).start.startsWith(
                                                  Qt.formatDate(day(1, 0), "yyyy-MM-dd"))) },
            ]
        }
        function test_choices(row) {
            const title = unique(row.tag)
            openTask(title)
            for (const label of row.clicks) {
                // The quick days carry their date after the label.
                const target = find(card, (n) => n.clicked !== undefined
                                    && (n.text === label || n.tooltip === label
                                        || (label.endsWith(", ") && String(n.text).startsWith(label))))
                verify(target, "no control " + label)
                press(target)
            }
            tryCompare(card, "opened", false)
            row.check(title)
            compare(planner.errors(), [])
        }

        // "Outra data…" turns into a date field; Enter there is "Ok", and a
        // text that is no day keeps the menu open.
        function test_rescheduleToATypedDay() {
            const title = unique("Outra data")
            openTask(title)
            click("Reagendar")
            const ok = control("Ok")
            verify(!ok, "the field shows only after \"Outra data…\"")
            click("Outra data…")
            verify(!control("Ok").enabled)
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_Slash)
            keyClick(Qt.Key_1)
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_Return)
            verify(card.opened)
            verify(control("Ok"), "a wrong day keeps the field")

            const target = day(9, 0)
            const typed = Qt.formatDate(target, "dd/MM/yyyy")
            const dateField = find(card, (n) => n.placeholderText === "dd/mm/aaaa")
            dateField.selectAll()
            type(typed)
            compare(dateField.text, typed)
            keyClick(Qt.Key_Return)
            tryCompare(card, "opened", false)
            tryVerify(() => planner.task(title).start.startsWith(Qt.formatDate(target, "yyyy-MM-dd")))
        }

        // What the card offers depends on the item; an event's "Excluir"
        // deletes at once.
        function test_shown_data() {
            return [
                { tag: "open task", kind: "task", completed: false,
                  shown: ["Iniciar tarefa (abre a janela do timer)", "Marcar como concluído", "Reagendar", "Excluir"],
                  hidden: [], category: true },
                { tag: "completed task", kind: "task", completed: true,
                  shown: ["Excluir"],
                  hidden: ["Iniciar tarefa (abre a janela do timer)", "Marcar como concluído", "Reagendar"],
                  category: false },
                { tag: "standalone event", kind: "event", completed: false,
                  shown: ["Excluir"],
                  hidden: ["Iniciar tarefa (abre a janela do timer)", "Marcar como concluído", "Reagendar"],
                  category: false },
            ]
        }
        function test_shown(row) {
            const title = unique(row.tag)
            if (row.kind === "task")
                openTask(title, row.completed)
            else
                open(planner.addEvent(title, day(3, 14), day(3, 15)))
            for (const label of row.shown)
                verify(control(label), label + " should show")
            for (const label of row.hidden)
                verify(!control(label), label + " should not show")
            compare(!!find(card, (n) => n.text === "Geral" && n.clicked !== undefined), row.category)

            click("Excluir")
            if (row.kind === "task") {
                verify(control("Excluir agendamento"))
                verify(control("Excluir tarefa e agendamento"))
                verify(card.opened)
                // A second press folds the choices away again.
                click("Excluir")
                verify(!control("Excluir agendamento"))
            } else {
                tryCompare(card, "opened", false)
                tryVerify(() => planner.event(title).id === undefined)
            }
        }

        // The title: a click edits it; Enter or leaving the field commits
        // the trimmed text, Escape and blank or unchanged text do nothing.
        function test_rename_data() {
            return [
                { tag: "Enter", typed: "  Novo nome ", key: Qt.Key_Return, renamed: true },
                { tag: "keypad Enter", typed: "Outro nome", key: Qt.Key_Enter, renamed: true },
                { tag: "focus leaves", typed: "Nome ao sair", key: -1, renamed: true },
                { tag: "Escape", typed: "Descartado", key: Qt.Key_Escape, renamed: false },
                { tag: "blank", typed: "   ", key: Qt.Key_Return, renamed: false },
            ]
        }
        function test_rename(row) {
            const title = unique("Renomear")
            openTask(title)
            click(title)
            const edit = field()
            verify(edit, "the title turns into a field")
            compare(edit.text, title)
            compare(edit.cursorPosition, title.length)
            edit.selectAll()
            type(row.typed)
            if (row.key >= 0)
                keyClick(row.key)
            else
                press(control("Reagendar"))
            verify(!edit.visible)
            verify(card.opened, "the card stays open")
            const wanted = row.renamed ? row.typed.trim() : title
            compare(card.controller.title, wanted)
            if (row.renamed)
                tryVerify(() => planner.task(wanted).id !== undefined)
            else
                compare(planner.task(title).title, title)
        }

        // Times: a strict HH:mm; a new start keeps the length, an end must
        // stay after the start; Escape leaves them.
        function test_times_data() {
            return [
                { tag: "start keeps the length", which: "09:00", typed: "13:30", key: Qt.Key_Return,
                  start: "13:30", end: "14:30" },
                { tag: "later end", which: "10:00", typed: "10:45", key: Qt.Key_Return,
                  start: "09:00", end: "10:45" },
                { tag: "end before start", which: "10:00", typed: "08:00", key: Qt.Key_Return,
                  start: "09:00", end: "10:00" },
                { tag: "not two-digit", which: "09:00", typed: "9:5", key: Qt.Key_Return,
                  start: "09:00", end: "10:00" },
                { tag: "no such hour", which: "09:00", typed: "24:00", key: Qt.Key_Return,
                  start: "09:00", end: "10:00" },
                { tag: "Escape", which: "09:00", typed: "11:00", key: Qt.Key_Escape,
                  start: "09:00", end: "10:00" },
            ]
        }
        function test_times(row) {
            const title = unique("Horário")
            openTask(title)
            click(row.which)
            const edit = field()
            verify(edit, "the time turns into a field")
            compare(edit.text, row.which)
            edit.selectAll()
            type(row.typed)
            keyClick(row.key)
            verify(!edit.visible)
            compare(card.controller.startText, row.start)
            compare(card.controller.endText, row.end)
            const date = Qt.formatDate(day(3, 0), "yyyy-MM-dd")
            const saved = () => planner.task(title).start + " " + planner.task(title).end
            tryCompare({ get slot() { return saved() } }, "slot",
                       date + " " + row.start + " " + date + " " + row.end)
        }

        // Keyboard: the card takes the focus, Escape closes it, and opening
        // it to delete shows the choices at once.
        function test_keyboard() {
            const id = openTask(unique("Teclado"))
            tryVerify(() => card.activeFocus)
            keyClick(Qt.Key_Escape)
            tryCompare(card, "opened", false)

            card.show(id, 100, 100, true)
            verify(card.opened)
            tryVerify(() => control("Excluir tarefa e agendamento") !== null)
            keyClick(Qt.Key_Escape)
            keyClick(Qt.Key_Escape)
            tryCompare(card, "opened", false)
        }

        // A press beside the card closes it and changes nothing.
        function test_pressOutside() {
            const title = unique("Fora")
            openTask(title)
            mouseClick(root, root.width - 5, root.height - 5)
            tryCompare(card, "opened", false)
            compare(planner.task(title).status, "ToDo")
        }

        // Below and right of the pointer when it fits with 8 px to spare,
        // else above or left of it; always inside the window.
        function test_placement_data() {
            return [
                { tag: "top left", x: 10, y: 10, right: true, below: true },
                { tag: "middle", x: 500, y: 300, right: true, below: true },
                { tag: "right edge", x: 995, y: 200, right: false, below: true },
                { tag: "bottom edge", x: 300, y: 690, right: true, below: false },
                { tag: "bottom right corner", x: 990, y: 695, right: false, below: false },
                { tag: "just fits right", x: 1000 - 240 - 8, y: 10, right: true, below: true },
                { tag: "one px too far right", x: 1000 - 240 - 7, y: 10, right: false, below: true },
            ]
        }
        function test_placement(row) {
            const id = planner.addTask(unique("Lugar"), day(3, 9), day(3, 10))
            card.show(id, row.x, row.y, false)
            tryVerify(() => card.controller.valid && card.height > 0)
            compare(card.x, row.right ? row.x : row.x - card.width)
            compare(card.y, row.below ? row.y : row.y - card.height)
            verify(card.x >= 0 && card.x + card.width <= root.width)
            verify(card.y >= 0 && card.y + card.height <= root.height)
        }
    }
}
