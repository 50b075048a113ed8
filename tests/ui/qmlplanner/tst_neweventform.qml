import QtQuick
import QtTest
import Orvalo

// "Novo evento" as the page holds it: its fields, its buttons and keys, what
// "Criar" sends to the service, and where it opens.
Item {
    id: root
    width: 1000
    height: 700

    property int dismissals: 0

    CalendarPageController { id: page }
    CategoryActions { id: categories }
    NewEventDraft {
        id: draft
        view: page.view
    }
    NewEventForm {
        id: form
        draft: draft
        categories: categories
        onDismissed: root.dismissals++
    }

    TestCase {
        name: "NewEventForm"
        when: windowShown

        property int serial: 0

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
        // Clicks where the control is drawn: its rows and columns have
        // placed it (as they have by the time anyone sees it).
        function press(target) {
            verify(target)
            for (let item = target; item; item = item.parent)
                waitForItemPolished(item)
            mouseClick(target)
        }
        function control(label) {
            return find(form, (n) => n.clicked !== undefined && (n.text === label || n.tooltip === label))
        }
        function fieldNamed(placeholder) {
            return find(form, (n) => n.placeholderText === placeholder)
        }
        function criar() {
            return find(form, (n) => n.busy !== undefined)
        }

        // The form over a fresh selection, 10:00–10:30 four days ahead.
        function openForm(x, y) {
            draft.openAt(day(4, 10), day(4, 10, 30), x === undefined ? 200 : x, y === undefined ? 150 : y)
            tryCompare(form, "opened", true)
            tryVerify(() => fieldNamed("Título").activeFocus)
        }

        function init() {
            draft.title = ""
        }
        function cleanup() {
            form.close()
            tryCompare(form, "visible", false)
            tryVerify(() => !draft.creating)
        }

        // "Criar" (or Enter in the title) needs a title that is not blank;
        // a task gets the range as its slot, a standalone event without
        // "Fixar como tarefa".
        function test_create_data() {
            return [
                { tag: "task by click", title: "Planejamento", asTask: true, enter: false, creates: true },
                { tag: "task by Enter", title: "  Ligar  ", asTask: true, enter: true, creates: true },
                { tag: "event", title: "Dentista", asTask: false, enter: false, creates: true },
                { tag: "empty", title: "", asTask: true, enter: true, creates: false },
                { tag: "blank", title: "    ", asTask: true, enter: true, creates: false },
            ]
        }
        function test_create(row) {
            const title = row.title.trim() === "" ? row.title : unique(row.title)
            openForm()
            type(title)
            compare(draft.title, title)
            if (!row.asTask)
                press(control("Fixar como tarefa"))
            compare(draft.asTask, row.asTask)
            compare(control("Criar").enabled, row.creates)
            const before = root.dismissals
            if (row.enter)
                keyClick(Qt.Key_Return)
            else
                press(control("Criar"))
            if (!row.creates) {
                verify(form.opened)
                compare(root.dismissals, before)
                return
            }
            tryCompare(form, "opened", false)
            compare(root.dismissals, before + 1)
            // The entry starts over: no title, a task again.
            compare(draft.title, "")
            verify(draft.asTask)
            const saved = () => row.asTask ? planner.task(title.trim()) : planner.event(title.trim())
            // A task is written first and its slot after it: wait for both.
            tryVerify(() => saved().id !== undefined && !String(saved().id).startsWith("temp-")
                      && saved().start !== "", 5000, "the item and its slot reach the service")
            compare(saved().start, stamp(day(4, 10)))
            compare(saved().end, stamp(day(4, 10, 30)))
            if (row.asTask)
                compare(planner.task(title.trim()).status, "ToDo")
            tryVerify(() => !draft.creating)
            compare(planner.errors(), [])
        }

        // Every way out but "Criar" creates nothing and keeps the title.
        function test_close_data() {
            return [ { tag: "Cancelar" }, { tag: "Fechar" }, { tag: "Escape" }, { tag: "backdrop" } ]
        }
        function test_close(row) {
            const title = unique("Rascunho")
            openForm()
            type(title)
            const before = root.dismissals
            if (row.tag === "Escape")
                keyClick(Qt.Key_Escape)
            else if (row.tag === "backdrop")
                mouseClick(root, 5, 5)
            else
                press(control(row.tag))
            tryCompare(form, "opened", false)
            verify(!draft.open)
            compare(root.dismissals, before + 1)
            openForm()
            compare(fieldNamed("Título").text, title)
            compare(planner.task(title).id, undefined)
        }

        // A click on the range edits it; each time applies when it loses
        // focus, an unreadable one is ignored, and nothing keeps the end
        // after the start, but such a range cannot be created.
        function test_times_data() {
            return [
                { tag: "both", start: "11:00", end: "12:30", range: "11:00 — 12:30", creates: true },
                { tag: "one-digit hour", start: "9:15", end: "10:30", range: "09:15 — 10:30", creates: true },
                { tag: "unreadable", start: "dez", end: "25:00", range: "10:00 — 10:30", creates: true },
                { tag: "end before start", start: "10:00", end: "09:00", range: "10:00 — 09:00", creates: false },
            ]
        }
        function test_times(row) {
            openForm()
            type(unique("Horas"))
            press(control("10:00 — 10:30"))
            const start = fieldNamed("Início")
            const end = fieldNamed("Fim")
            verify(start.activeFocus)
            compare(start.text, "10:00")
            compare(end.text, "10:30")
            type(row.start)
            keyClick(Qt.Key_Tab)
            verify(end.activeFocus, "Tab goes on to the end")
            end.selectAll()
            type(row.end)
            keyClick(Qt.Key_Return)
            tryVerify(() => control(row.range) !== null)
            verify(!start.visible && !end.visible)
            compare(control("Criar").enabled, row.creates)
            compare(form.opened, true)
        }

        // The category picker sets the entry's category; "Criar" sends it
        // and starts the next entry from the default category.
        function test_category() {
            planner.addCategory("Saúde")
            const title = unique("Consulta")
            openForm()
            type(title)
            const fallback = draft.category
            verify(fallback !== "")
            press(control(fallback))
            const row = find(form, (n) => n.name === "Saúde" && n.chosen !== undefined)
            verify(row, "the picker lists the category")
            press(row)
            compare(draft.category, "Saúde")
            verify(control("Saúde"), "the button shows the choice")
            tryVerify(() => find(form, (n) => n.name === "Saúde" && n.chosen !== undefined) === null)
            press(control("Criar"))
            tryVerify(() => planner.task(title).group === "Saúde")
            openForm()
            compare(draft.category, fallback)
        }

        // Without a mouse: type, Tab to the range, Enter, the times, Space on
        // "Fixar como tarefa", Tab to "Criar" and Enter.
        function test_keyboardOnly() {
            const title = unique("Sem mouse")
            openForm()
            type(title)
            keyClick(Qt.Key_Tab)
            keyClick(Qt.Key_Return)
            verify(fieldNamed("Início").activeFocus)
            type("14:00")
            keyClick(Qt.Key_Tab)
            fieldNamed("Fim").selectAll()
            type("15:15")
            keyClick(Qt.Key_Tab)
            compare(draft.startText, "14:00")
            compare(draft.endText, "15:15")
            // The category button, then the box.
            keyClick(Qt.Key_Tab)
            verify(control("Fixar como tarefa").activeFocus)
            keyClick(Qt.Key_Space)
            verify(!draft.asTask)
            keyClick(Qt.Key_Tab)
            verify(control("Cancelar").activeFocus)
            keyClick(Qt.Key_Tab)
            verify(control("Criar").activeFocus)
            keyClick(Qt.Key_Return)
            tryCompare(form, "opened", false)
            tryVerify(() => planner.event(title).start === stamp(day(4, 14)))
            compare(planner.event(title).end, stamp(day(4, 15, 15)))
        }

        // While the page still creates, a form opened again shows "Criando"
        // and lets neither button be pressed.
        function test_creating() {
            const title = unique("Pendente")
            let seen = null
            const reopen = () => {
                if (!draft.creating || seen)
                    return
                draft.openAt(day(5, 8), day(5, 9), 200, 150)
                draft.title = "Outra"
                const button = criar()
                seen = { text: button.text, busy: button.busy, enabled: button.enabled,
                         cancel: control("Cancelar").enabled }
            }
            draft.creatingChanged.connect(reopen)
            try {
                openForm()
                type(title)
                press(control("Criar"))
            } finally {
                draft.creatingChanged.disconnect(reopen)
            }
            verify(seen, "the creation was pending")
            compare(seen, { text: "Criando", busy: true, enabled: false, cancel: false })
            tryVerify(() => !draft.creating)
            compare(criar().text, "Criar")
            verify(criar().enabled)
            verify(control("Cancelar").enabled)
            verify(planner.task(title).id !== undefined)
        }

        // Its left edge at the pointer but at most 340 px from the right,
        // its top 10 px under the pointer but within 20 px and 380 px of the
        // top and bottom; always inside the window.
        function test_placement_data() {
            return [
                { tag: "top left", x: 10, y: 5, left: 10, top: 20 },
                { tag: "middle", x: 500, y: 200, left: 500, top: 210 },
                { tag: "right edge", x: 990, y: 100, left: 660, top: 110 },
                { tag: "bottom edge", x: 100, y: 690, left: 100, top: 320 },
                { tag: "bottom right corner", x: 999, y: 699, left: 660, top: 320 },
            ]
        }
        function test_placement(row) {
            openForm(row.x, row.y)
            compare(form.x, row.left)
            compare(form.y, row.top)
            verify(form.x + form.width <= root.width)
            verify(form.y + form.height <= root.height)
        }
    }
}
