"""The calendar's time grid from outside: a range selected with the pointer
becomes a task, its card opens, moves, is completed and deleted, and a task
is dragged from the list onto the grid; every step is checked on the
planning service. Screenshots of a busy week in 1, 3 and 7 days and of the
event card go to the screenshots folder."""
import datetime
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

import accessibility as a11y
from desktop import Checks, screenshot
from planner import Service, sign_in, start_app, stop_app

ROW = 36  # px per half hour


def xdo(*args):
    subprocess.run(["xdotool", *map(str, args)], check=True)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def press_drag(x0, y0, x1, y1, steps=8):
    xdo("mousemove", x0, y0)
    xdo("mousedown", 1)
    for i in range(1, steps + 1):
        xdo("mousemove", int(x0 + (x1 - x0) * i / steps), int(y0 + (y1 - y0) * i / steps))
        time.sleep(0.03)
    xdo("mouseup", 1)


def choose(app, name):
    """Runs a control's press action by name: menu entries list setting
    the focus first."""
    node = a11y.find(app, name, need_enabled=True)
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return node
    raise RuntimeError(f"{name!r} has no press action")


def click(x, y):
    xdo("mousemove", x, y)
    xdo("click", 1)


def screen_size():
    out = subprocess.run(["xdotool", "getdisplaygeometry"], capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split())


def wait_until(what, timeout=10.0):
    end = time.monotonic() + timeout
    while True:
        value = what()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.2)


def local(moment):
    return moment.astimezone().isoformat()


def parse(stamp):
    return datetime.datetime.fromisoformat(stamp.replace("Z", "+00:00")).astimezone()


def seed_week(service, today):
    """A busy week around today: three to six items a day, some overlapping.
    Today keeps 9:00 to 12:00 free, in view on the app's clock (10:00)."""
    sunday = today - datetime.timedelta(days=(today.weekday() + 1) % 7)
    tasks = []
    names = ["Revisar relatório", "Academia", "Reunião de equipe", "Ler capítulo 3",
             "Almoço com Bia", "Responder e-mails", "Planejar sprint", "Dentista"]
    for day in range(7):
        date = sunday + datetime.timedelta(days=day)
        for k in range(3 + day % 4):
            start = datetime.datetime.combine(date, datetime.time(8 + (k * 3 + day) % 11, 30 * (k % 2)))
            minutes = [30, 60, 90, 45, 15, 120][(day + k) % 6]
            end = start + datetime.timedelta(minutes=minutes)
            if date == today and start.hour < 12 and end > datetime.datetime.combine(date, datetime.time(9)):
                continue
            tasks.append({"title": names[(day * 3 + k) % len(names)], "group": ["Trabalho", "Casa", "Saúde"][k % 3],
                          "type": "quick" if minutes == 15 else "standard", "estimate": minutes, "status": "ToDo",
                          "schedule": {"startTime": local(start),
                                       "endTime": local(start + datetime.timedelta(minutes=minutes))}})
    service.call("POST", "/tasks/with-schedules", {"tasks": tasks})


def task_named(service, title):
    for task in service.call("GET", "/tasks/schedules") or []:
        if task["title"] == title:
            return task
    return None


def main():
    app_binary, shots = sys.argv[1], sys.argv[2]
    service_binary = os.path.join(os.path.dirname(app_binary), "orvalo-service")
    os.makedirs(shots, exist_ok=True)
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="orvalo-grid-")
    service = Service(service_binary, folder)
    proc = None
    finished = False
    try:
        service.onboarded_user()
        now = datetime.datetime.now()
        today = now.date()
        seed_week(service, today)
        service.call("POST", "/tasks", {"tasks": [{"title": "Ler contrato", "group": "Trabalho", "type": "standard",
                                                     "estimate": 45, "status": "ToDo"}]})
        # The view opens around the current time: the app's clock starts at
        # 10:00 today whenever the test runs (the service keeps the real one).
        clock = {"LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                 "FAKETIME": "@" + today.isoformat() + " 10:00:00",
                 "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"}
        proc = start_app(app_binary, os.path.join(folder, "home"), service.base, env=clock)
        app = a11y.app_root()
        sign_in(app)
        # The whole screen, whatever the window manager made of it.
        width, height = screen_size()
        for window_id in subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvalo$"],
                                        capture_output=True, text=True).stdout.split():
            xdo("windowmove", window_id, 0, 0)
            xdo("windowsize", window_id, width, height)
        time.sleep(1.0)
        a11y.press(app, "Calendário", "push button")
        grid = a11y.find(app, "Calendário", "table", timeout=15)
        time.sleep(1.0)
        screenshot(os.path.join(shots, "grid-7-days.png"))

        # Where 00:00 of today's column is on the screen, and which hours show.
        gx, gy, gw, gh = extents(grid)
        days = 7
        column = (gw - 56) / days
        weekday = (today.weekday() + 1) % 7  # Sunday first
        x = int(gx + 56 + weekday * column + column / 2)
        window = a11y.find(app, "Ocultar lista de tarefas")
        header = a11y.find(app, "Número de dias exibidos")
        top = extents(header)[1] + 120
        bottom = screen_size()[1] - 40
        # A free range of today, scrolled into view with the wheel as a user would,
        # wherever the grid opened.
        hour = next((h for h in range(7, 20) if not task_overlaps(service, today, h)), None)
        checks.check("today has a free range", hour is not None)
        if hour is None:
            return checks.finish()
        gy = scroll_into_view(grid, x, hour, top, bottom)
        checks.check("the free range is scrolled into view", gy is not None, (hour, top, bottom))
        if gy is None:
            return checks.finish()

        # A range from hour:00 to hour+1:00, selected with the pointer.
        press_drag(x, gy + hour * 2 * ROW + 4, x, gy + (hour + 1) * 2 * ROW + 4)
        form = a11y.find(app, "Novo evento", "dialog", timeout=10)
        checks.check("the new-event form opens", form is not None)
        range_text = f"{hour:02d}:00 — {hour + 1:02d}:00"
        checks.check("the form shows the range", a11y.exists(app, range_text), range_text)
        a11y.type_into(app, "Título", "Revisar contrato")
        screenshot(os.path.join(shots, "new-event-form.png"))
        a11y.press(app, "Criar", "push button")
        created = wait_until(lambda: (task_named(service, "Revisar contrato") or {}).get("schedule"))
        checks.check("the task and its slot reach the service", bool(created))
        if created:
            start = parse(created["startDate"])
            checks.check("the slot is the selected range",
                         (start.hour, start.minute, parse(created["endDate"]).hour) == (hour, 0, hour + 1),
                         created)

        # Its card opens on a click.
        name = f"Revisar contrato, {hour:02d}:00 – {hour + 1:02d}:00"
        card = a11y.find(app, name, "push button", timeout=10)
        cx, cy, cw, ch = extents(card)
        click(cx + cw // 3, cy + ch // 2)
        checks.check("the event card opens", a11y.exists(app, "Marcar como concluído") or
                     bool(a11y.find(app, "Marcar como concluído", timeout=5)))
        screenshot(os.path.join(shots, "event-card.png"))
        for label in ("Iniciar tarefa", "Reagendar", "Excluir", "Clique para mudar o início"):
            checks.check(f"the card offers {label!r}", a11y.exists(app, label))
        xdo("key", "Escape")
        time.sleep(0.5)

        # Dragged an hour down.
        card = a11y.find(app, name, "push button", timeout=10)
        cx, cy, cw, ch = extents(card)
        press_drag(cx + cw // 3, cy + ch // 2, cx + cw // 3, cy + ch // 2 + 2 * ROW)
        moved = wait_until(lambda: parse(task_named(service, "Revisar contrato")["schedule"]["startDate"]).hour
                           == hour + 1)
        checks.check("the moved card is saved an hour later", moved,
                     task_named(service, "Revisar contrato")["schedule"])

        # The keyboard: a focused card moves by the snap step, and Enter opens it.
        name = f"Revisar contrato, {hour + 1:02d}:00 – {hour + 2:02d}:00"
        a11y.find(app, name, "push button", timeout=10).queryComponent().grabFocus()
        time.sleep(0.3)
        xdo("key", "ctrl+Down")
        starts = lambda: parse(task_named(service, "Revisar contrato")["schedule"]["startDate"])  # noqa: E731
        checks.check("ctrl+Down moves the focused card 5 minutes later",
                     wait_until(lambda: (starts().hour, starts().minute) == (hour + 1, 5)), starts())
        xdo("key", "ctrl+Up")
        checks.check("ctrl+Up moves it back",
                     wait_until(lambda: (starts().hour, starts().minute) == (hour + 1, 0)), starts())
        # A click on its circle completes the task, and another reopens it.
        cx, cy, cw, ch = extents(a11y.find(app, name, "push button"))
        circle = next((node for node in a11y.all_named(app, "Marcar como concluída")
                       if cx <= extents(node)[0] <= cx + cw and cy <= extents(node)[1] <= cy + ch), None)
        checks.check("the card's circle is a check box on the bus", circle is not None)
        if circle is not None:
            ox, oy, ow, oh = extents(circle)
            status = lambda: task_named(service, "Revisar contrato")["status"]  # noqa: E731
            click(ox + ow // 2, oy + oh // 2)
            checks.check("a click on the circle completes the task", wait_until(lambda: status() == "Completed"))
            time.sleep(0.5)
            click(ox + ow // 2, oy + oh // 2)
            checks.check("another click reopens it", wait_until(lambda: status() != "Completed"), status())
            a11y.find(app, name, "push button", timeout=10).queryComponent().grabFocus()
            time.sleep(0.3)
        xdo("key", "Return")
        checks.check("Enter opens the focused card", bool(a11y.find(app, "Marcar como concluído", timeout=5)))
        xdo("key", "Escape")
        time.sleep(0.5)

        # Completed from its card.
        card = a11y.find(app, name, "push button", timeout=10)
        cx, cy, cw, ch = extents(card)
        click(cx + cw // 3, cy + ch // 2)
        a11y.press(app, "Marcar como concluído")
        done = wait_until(lambda: task_named(service, "Revisar contrato")["status"] == "Completed")
        checks.check("completion reaches the service", done)

        # Deleted with its task, at a person's pace: a second click where the
        # card just closed, within a double-click's time, is no new click.
        time.sleep(0.6)
        card = a11y.find(app, name + ", concluída", "push button", timeout=10)
        cx, cy, cw, ch = extents(card)
        click(cx + cw // 3, cy + ch // 2)
        a11y.press(app, "Excluir")
        screenshot(os.path.join(shots, "event-card-delete-choices.png"))
        choose(app, "Excluir tarefa e agendamento")
        gone = wait_until(lambda: task_named(service, "Revisar contrato") is None)
        screenshot(os.path.join(shots, "after-delete.png"))
        checks.check("the task is deleted on the service", gone)

        # A task dragged from the list onto the grid, at hour:00.
        row = a11y.find(app, "Ler contrato, 45min", timeout=10)
        rx, ry, rw, rh = extents(row)
        press_drag(rx + 60, ry + rh // 2, x, gy + hour * 2 * ROW + 4, steps=16)
        dropped = wait_until(lambda: (task_named(service, "Ler contrato") or {}).get("schedule"))
        checks.check("the dropped task is scheduled on the service", bool(dropped))
        if dropped:
            start, end = parse(dropped["startDate"]), parse(dropped["endDate"])
            checks.check("the drop lands where it was dropped, with its estimate",
                         (start.hour, start.minute, int((end - start).total_seconds() // 60)) == (hour, 0, 45),
                         dropped)

        # Its card dragged back onto "Sem data": off the calendar again.
        card = a11y.find(app, f"Ler contrato, {hour:02d}:00 – {hour:02d}:45", "push button", timeout=10)
        cx, cy, cw, ch = extents(card)
        sx, sy, sw, sh = extents(a11y.find(app, "Sem data"))
        press_drag(cx + cw // 3, cy + ch // 2, sx + sw // 2, sy + sh // 2, steps=16)
        unscheduled = wait_until(lambda: not (task_named(service, "Ler contrato") or {}).get("schedule"))
        checks.check("a card dragged onto \"Sem data\" leaves the calendar", unscheduled,
                     task_named(service, "Ler contrato"))

        # Stray clicks create nothing: the second click of a double-click on
        # "Criar" lands on the grid when the form has gone, and the click that
        # brings the window forward lands on an empty slot.
        time.sleep(0.6)
        press_drag(x, gy + hour * 2 * ROW + 4, x, gy + (hour + 1) * 2 * ROW + 4)
        a11y.find(app, "Novo evento", "dialog", timeout=10)
        a11y.type_into(app, "Título", "Dupla")
        bx, by, bw, bh = extents(a11y.find(app, "Criar", "push button"))
        xdo("mousemove", bx + bw // 2, by + bh // 2)
        xdo("click", "--repeat", "2", "--delay", "250", 1)
        time.sleep(1.5)
        checks.check("a double-click on \"Criar\" opens no second form", not a11y.exists(app, "Novo evento"))
        checks.check("and creates one task", [t["title"] for t in service.call("GET", "/tasks")].count("Dupla") == 1)
        other = subprocess.Popen(["xmessage", "-geometry", "240x80+40+40", "outra janela"])
        try:
            checks.check("another window comes forward", bool(wait_until(
                lambda: subprocess.run(["xdotool", "getactivewindow", "getwindowname"], capture_output=True,
                                       text=True).stdout.strip() not in ("", "Orvalo"), timeout=10)))
            click(x, gy + (hour + 2) * 2 * ROW + 4)
            time.sleep(1.0)
            checks.check("the click that brings the window forward opens no form",
                         not a11y.exists(app, "Novo evento"))
        finally:
            other.terminate()
        time.sleep(0.6)
        click(x, gy + (hour + 2) * 2 * ROW + 4)
        checks.check("the next click on a free slot opens the form",
                     bool(a11y.find(app, "Novo evento", "dialog", timeout=10)))
        xdo("key", "Escape")
        time.sleep(0.5)

        # The same week in three days and in one.
        for label, shot in (("3 dias", "grid-3-days.png"), ("1 dia", "grid-1-day.png")):
            a11y.press(app, "Número de dias exibidos")
            choose(app, label)
            time.sleep(1.0)
            screenshot(os.path.join(shots, shot))
        checks.check("the window stayed", window is not None)
        finished = True
    finally:
        output = stop_app(proc) if proc else ""
        service.stop()
        if checks.failed or not finished or os.environ.get("ORVALO_E2E_VERBOSE"):
            print(output)
    return checks.finish()


def scroll_into_view(grid, x, hour, top, bottom):
    """Turns the wheel over the grid until hour:00 to hour+2:00 lies between
    `top` and `bottom` on the screen; the grid's top then, or None."""
    for _ in range(80):
        # A wheel turn scrolls smoothly: read the grid once it has come to rest.
        gy = extents(grid)[1]
        time.sleep(0.3)
        while extents(grid)[1] != gy:
            gy = extents(grid)[1]
            time.sleep(0.3)
        start, end = gy + hour * 2 * ROW, gy + (hour + 2) * 2 * ROW
        if top < start and end < bottom:
            return gy
        xdo("mousemove", x, (top + bottom) // 2)
        xdo("click", 4 if start <= top else 5)
    return None


def task_overlaps(service, day, hour):
    """Whether a seeded item of `day` touches hour:00 to hour+2:00."""
    for task in service.call("GET", "/tasks/schedules") or []:
        slot = task.get("schedule")
        if not slot:
            continue
        start, end = parse(slot["startDate"]), parse(slot["endDate"])
        if start.date() != day:
            continue
        lo = datetime.datetime.combine(day, datetime.time(hour)).astimezone()
        if start < lo + datetime.timedelta(hours=3) and end > lo:
            return True
    return False


if __name__ == "__main__":
    sys.exit(main())
