"""Focus on one task: started from the task list, it counts down in the
floating "Tarefa Ativa" window, pauses and resumes there, survives a restart
of the app, and once completed it is completed on the planning service."""
import datetime
import os
import re
import subprocess
import sys
import tempfile
import time

import accessibility as a11y
import planner
import pyatspi
from desktop import Checks, geometry, map_state, net_wm_state, run, wait_for, windows_named

TITLE = "Escrever relatório"
NEXT = "Revisar contrato"
SHORT = "Ligar para o banco"
COUNTDOWN = re.compile(r"^(\d+:)?\d\d:\d\d$|^\d+ min$|^\d+h( \d+m)?$")


def window_shot(window, path):
    """The task window alone, as the X server shows it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", window, path], check=False)


def countdown(app, need_showing=True):
    """The countdown's text as a screen reader reads it."""
    for node in a11y._walk(app):
        try:
            if node.getRoleName() == "label" and COUNTDOWN.match(node.name or "") \
                    and (a11y.showing(node) or not need_showing):
                return node.name
        except Exception:
            continue
    return None


def app_of(proc, timeout=20.0):
    """The accessibility root of this process: a restarted app may find the
    old one still listed for a moment."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.name == "Orvalo" and app.get_process_id() == proc.pid:
                    return app
            except Exception:
                continue
        time.sleep(0.2)
    raise TimeoutError("the app is not on the accessibility bus")


def seconds(text):
    parts = [int(p) for p in text.split(":")]
    return parts[-1] + 60 * parts[-2] + (3600 * parts[0] if len(parts) == 3 else 0)


def hover(window):
    """The pointer over the task window: its controls show."""
    out = run("xwininfo", "-id", window)
    x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", out).group(1))
    y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", out).group(1))
    w, h = geometry(window)
    run("xdotool", "mousemove", str(x + w // 2), str(y + h // 2))


def hover_node(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    run("xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2))


def find_named_prefix(app, prefix, timeout=15):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for node in a11y._walk(app):
            try:
                if (node.name or "").startswith(prefix) and a11y.showing(node):
                    return node
            except Exception:
                continue
        time.sleep(0.2)
    raise TimeoutError(f"no showing node named {prefix!r}…")


def start_from_list(app, title=TITLE):
    """Its play button shows while the pointer is on the row; a list that
    reloads meanwhile makes the row anew, so try again."""
    for attempt in range(3):
        # The first time, the page comes up after the sign-in: on two busy
        # cores that can take a while.
        row = find_named_prefix(app, title + ",", timeout=30)
        run("xdotool", "mousemove", "5", "790")
        hover_node(row)
        try:
            a11y.press(app, "Iniciar tarefa", timeout=5)
            return
        except TimeoutError:
            if attempt == 2:
                raise


def task_status(service, title):
    for task in service.call("GET", "/tasks/schedules"):
        if task["title"] == title:
            return task["status"]
    return None


def main():
    app_path, shots, service_path = sys.argv[1], sys.argv[2], sys.argv[3]
    checks = Checks()
    home = tempfile.mkdtemp(prefix="orvalo-e2e-")
    service = planner.Service(service_path, home)
    outputs = []
    proc = None
    try:
        service.onboarded_user()
        created = service.call("POST", "/tasks", {"tasks": [
            {"title": TITLE, "group": "Trabalho", "type": "standard", "estimate": 5, "status": "ToDo"},
            {"title": NEXT, "group": "Trabalho", "type": "standard", "estimate": 30, "status": "ToDo"},
            {"title": SHORT, "group": "Casa", "type": "standard", "estimate": 1, "status": "ToDo"}]})
        now = datetime.datetime.now().astimezone()
        later = now + datetime.timedelta(hours=1)
        has_next = later.date() == now.date()
        if has_next:
            service.call("POST", "/schedules", {
                "taskId": created[1]["id"], "title": NEXT, "type": "Trabalho",
                "startTime": later.astimezone(datetime.timezone.utc).isoformat().replace("+00:00", "Z"),
                "endTime": (later + datetime.timedelta(minutes=30)).astimezone(datetime.timezone.utc)
                .isoformat().replace("+00:00", "Z")})

        proc = planner.start_app(app_path, home, service.base)
        app = app_of(proc)
        planner.sign_in(app)
        start_from_list(app)

        task = wait_for(lambda: [w for w in windows_named("Tarefa Ativa") if map_state(w) == "IsViewable"])
        checks.check("starting a task maps the task window", bool(task))
        task = task[0]
        first = wait_for(lambda: countdown(app))
        checks.check("the countdown starts at the task's estimate", first in ("05:00", "04:59"), first)
        wait_for(lambda: geometry(task)[1] < 400, timeout=5)
        w, h = geometry(task)
        checks.check("the window is the panel's size", w == 260 and 150 < h < 400, (w, h))
        # The bus hears the countdown in steps of ten seconds.
        later_text = wait_for(lambda: (lambda t: t if t and seconds(t) < seconds(first) else None)(
            countdown(app)), timeout=15)
        checks.check("the countdown goes down", later_text and seconds(later_text) < seconds(first),
                     (first, later_text))
        # The controls show for the keyboard as for the pointer.
        run("xdotool", "mousemove", "5", "790")
        time.sleep(0.5)
        checks.check("controls hide while the pointer is away", not a11y.exists(app, "Pausar"))
        run("xdotool", "windowactivate", "--sync", task)
        run("xdotool", "key", "Tab")
        checks.check("Tab shows the controls", wait_for(lambda: a11y.exists(app, "Pausar"), timeout=5))
        hover(task)
        a11y.find(app, "Pausar", "push button")
        time.sleep(0.4)
        window_shot(task, os.path.join(shots, "task-window-running.png"))
        # No compositor runs here: the window is shaped to its rounded panel,
        # or its corners would be black.
        shape = run("xwininfo", "-shape", "-id", task)
        checks.check("the task window is shaped to its rounded corners",
                     "Window shape extents" in shape and "No window shape defined" not in shape, shape)

        a11y.press(app, "Pausar")
        a11y.find(app, "pausado")
        frozen = countdown(app)
        time.sleep(1.5)
        checks.check("paused, it stands still", countdown(app) == frozen, (frozen, countdown(app)))
        window_shot(task, os.path.join(shots, "task-window-paused.png"))
        a11y.press(app, "Retomar")
        a11y.find(app, "restante")
        wait_for(lambda: seconds(countdown(app) or frozen) < seconds(frozen), timeout=15)
        checks.check("resumed, it goes on", seconds(countdown(app)) < seconds(frozen),
                     (frozen, countdown(app)))

        # Paused again, then the app restarts: the record is the truth.
        a11y.press(app, "Pausar")
        a11y.find(app, "pausado")
        frozen = countdown(app)
        outputs.append(planner.stop_app(proc))
        proc = planner.start_app(app_path, home, service.base)
        app = app_of(proc)
        find_named_prefix(app, TITLE + ",", timeout=30)
        task = wait_for(lambda: windows_named("Tarefa Ativa"))[0]
        # Only the interface opens the task window; mapped from outside it
        # shows what it read of the record when it was built.
        run("xdotool", "windowmap", task)
        wait_for(lambda: map_state(task) == "IsViewable")
        after = wait_for(lambda: countdown(app, need_showing=False))
        checks.check("after a restart the paused countdown reads the same", after == frozen, (frozen, after))
        run("xdotool", "windowunmap", task)

        # Started again and completed.
        start_from_list(app)
        wait_for(lambda: map_state(task) == "IsViewable")
        wait_for(lambda: countdown(app))
        hover(task)
        a11y.press(app, "Concluir tarefa")
        done = a11y.find(app, "concluída", timeout=5)
        window_shot(task, os.path.join(shots, "task-window-done.png"))
        checks.check("completing shows it done", done is not None)
        checks.check("the service has it completed",
                     wait_for(lambda: task_status(service, TITLE) == "Completed", timeout=10),
                     task_status(service, TITLE))
        if has_next:
            a11y.find(app, "próxima", timeout=10)
            a11y.find(app, NEXT)
            checks.check("the next task of the day is offered",
                         a11y.exists(app, "começa em 60 min") or a11y.exists(app, "começa em 59 min"))
            time.sleep(0.5)
            window_shot(task, os.path.join(shots, "task-window-next.png"))
            a11y.press(app, "Esperar", "push button")
        checks.check("the window closes",
                     wait_for(lambda: map_state(task) != "IsViewable", timeout=10), map_state(task))
        # Closing the task window leaves the planner where it was.
        checks.check("the planner stays on screen when the task window closes",
                     all("HIDDEN" not in net_wm_state(w) for w in windows_named("Orvalo")),
                     [net_wm_state(w) for w in windows_named("Orvalo")])
        find_named_prefix(app, SHORT + ",")
        checks.check("the main window's list no longer offers it as to do",
                     wait_for(lambda: not a11y.exists(app, TITLE + ", 5 min")))

        # A minute's task runs out; more time starts the ring again.
        start_from_list(app, SHORT)
        wait_for(lambda: map_state(task) == "IsViewable")
        checks.check("a minute's task counts from 01:00", wait_for(lambda: countdown(app)) in ("01:00", "00:59"),
                     countdown(app))
        a11y.find(app, "tempo esgotado", timeout=90)
        a11y.find(app, "15min", "push button")
        hover(task)
        a11y.activate(a11y.find(app, "Pausar"))
        time.sleep(0.5)
        checks.check("time up: Pausar does nothing",
                     a11y.exists(app, "tempo esgotado") and not a11y.exists(app, "pausado"))
        time.sleep(0.5)
        window_shot(task, os.path.join(shots, "task-window-time-up.png"))
        a11y.press(app, "15min", "push button")
        a11y.find(app, "restante")
        checks.check("more time counts 15 minutes", wait_for(lambda: countdown(app) == "15 min", timeout=5),
                     countdown(app))
    except Exception as error:  # noqa: BLE001 - report and go on to the summary
        checks.check("the focus walk-through", False, repr(error))
    finally:
        if proc:
            outputs.append(planner.stop_app(proc))
        service.stop()
    if checks.failed:
        for output in outputs:
            print(output)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
