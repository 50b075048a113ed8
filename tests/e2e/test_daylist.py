"""The day list on a real app and service: the blank day fits a backlog
task, a task is added into a period, renamed in place and taken off the
day again; each change must reach the planning service."""
import os
import subprocess
import sys
import tempfile
import time
from datetime import datetime, timedelta, timezone

import accessibility as a11y
from desktop import Checks, screenshot
from planner import Service, sign_in, start_app, stop_app


def local(day, hour, minute=0):
    return datetime(day.year, day.month, day.day, hour, minute).astimezone()


def utc(moment):
    return moment.astimezone(timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


def seed(service, title, group="Trabalho", estimate=30, slot=None):
    answer = service.call("POST", "/tasks", {"tasks": [{
        "title": title, "group": group, "type": "standard", "estimate": estimate, "status": "ToDo"}]})
    task_id = answer[0]["id"] if isinstance(answer[0], dict) else answer[0]
    if slot:
        service.call("POST", "/schedules", {"taskId": task_id, "startTime": utc(slot[0]), "endTime": utc(slot[1])})
    return task_id


def task_named(service, title):
    for task in service.call("GET", "/tasks/schedules") or []:
        if task["title"] == title:
            return task
    return None


def slot_of(task):
    schedule = task and task.get("schedule")
    if not schedule:
        return None
    read = lambda text: datetime.fromisoformat(text.replace("Z", "+00:00")).astimezone()
    return read(schedule["startDate"]), read(schedule["endDate"])


def wait_until(predicate, timeout=15.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.3)
    return predicate()


def key(*names):
    subprocess.run(["xdotool", "key", "--delay", "60", *names], check=True)


def centre(node):
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def find_described(app, name, description):
    for node in a11y._walk(app):
        try:
            if node.name == name and node.description == description and a11y.showing(node):
                return node
        except Exception:
            continue
    raise TimeoutError(f"no {name!r} described {description!r}")


def drag(source, target, steps=12):
    """Presses at `source`, moves to `target` in steps, and releases."""
    run = lambda *args: subprocess.run(["xdotool", *map(str, args)], check=True)
    run("mousemove", *source)
    run("mousedown", 1)
    for i in range(1, steps + 1):
        run("mousemove", source[0] + (target[0] - source[0]) * i // steps,
            source[1] + (target[1] - source[1]) * i // steps)
        time.sleep(0.05)
    time.sleep(0.2)
    run("mouseup", 1)
    run("mousemove", 0, 0)


def click(node):
    """A pointer click in the middle of `node`."""
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                    "click", "1"], check=True)


def row_of(app, title):
    """The day list's row of `title`."""
    end = time.monotonic() + 10
    while time.monotonic() < end:
        for node in a11y._walk(app):
            try:
                if (node.getRoleName() == "list item" and node.name.startswith(title + ", ")
                        and "→" in node.name and a11y.showing(node)):
                    return node
            except Exception:
                continue
        time.sleep(0.2)
    raise TimeoutError(f"no row {title!r}")


def press_in_row(app, title, name):
    """Presses the control `name` inside the day list's row of `title`."""
    end = time.monotonic() + 10
    while time.monotonic() < end:
        for node in a11y._walk(app):
            try:
                if not (node.getRoleName() == "list item" and node.name.startswith(title + ", ")
                        and "→" in node.name and a11y.showing(node)):
                    continue
                for inner in a11y._walk(node):
                    if inner.name == name and inner.getRoleName() == "push button":
                        inner.queryAction().doAction(0)
                        return inner
            except Exception:
                continue
        time.sleep(0.2)
    raise TimeoutError(f"no row {title!r} with {name!r}")


def main():
    app_path, service_path, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    checks = Checks()
    home = tempfile.mkdtemp(prefix="orvalo-e2e-")
    shot = lambda name: screenshot(os.path.join(shots, f"daylist-{name}.png"))
    service = Service(service_path, home)
    today = datetime.now().date()
    yesterday, tomorrow = today - timedelta(days=1), today + timedelta(days=1)
    service.onboarded_user()
    seed(service, "Revisar o relatório", "Trabalho", 45)
    seed(service, "Ligar para a Bia", "Casa", 15)
    for day, hours in ((yesterday, [(9, "Planejar a semana"), (14, "Reunião de time"), (19, "Corrida")]),
                       (tomorrow, [(8, "Academia"), (10, "Escrever proposta"), (13, "Almoço com cliente"),
                                   (16, "Revisar código"), (20, "Ler")])):
        for hour, title in hours:
            seed(service, title, "Trabalho", 60, (local(day, hour), local(day, hour + 1)))

    # What the day offers depends on the hour: the app's clock starts at
    # 10:00 today whenever the test runs (the service keeps the real one).
    clock = {"LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
             "FAKETIME": "@" + today.isoformat() + " 10:00:00",
             "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"}
    proc = start_app(app_path, home, service.base, env=clock)
    output = ""
    try:
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
        app = a11y.app_root()
        sign_in(app)
        # The window manager may not have maximized it yet: the three days
        # and the menus need the whole screen.
        subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Orvalo$",
                        "windowsize", "1280", "780", "windowmove", "0", "20"], check=False)
        time.sleep(0.5)
        a11y.find(app, "Dia em branco", timeout=20)
        a11y.find(app, "Encaixar")
        time.sleep(0.5)
        shot("blank")
        checks.check("a blank today offers its backlog", a11y.exists(app, "Revisar o relatório"))

        # "Encaixar", then six seconds later the task is in the day.
        a11y.press(app, "Encaixar")
        a11y.find(app, "Cancelar", "push button")
        fitted = wait_until(lambda: slot_of(task_named(service, "Revisar o relatório")), timeout=15)
        checks.check("the fitted task has a slot today", bool(fitted) and fitted[0].date() == today,
                     repr(fitted))
        checks.check("its length is its estimate",
                     bool(fitted) and fitted[1] - fitted[0] == timedelta(minutes=45), repr(fitted))

        # Quick add in the afternoon, an hour long through its duration menu,
        # which opens whole under the pointer.
        a11y.press(app, "Nova tarefa (Tarde)")
        a11y.type_into(app, "Nome da nova tarefa...", "Almoco com a equipe")
        click(find_described(app, "30 min", "Duração"))
        choice = a11y.find(app, "1h", "menu item", timeout=5)
        import pyatspi
        box = choice.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        checks.check("the entry's duration menu opens with its choices readable", box.height >= 24,
                     (box.width, box.height))
        click(choice)
        a11y.find(app, "1h", "push button", timeout=5)
        time.sleep(0.3)
        key("Return")
        added = wait_until(lambda: slot_of(task_named(service, "Almoco com a equipe")))
        if not added:
            shot("quick-add")
        checks.check("quick add lands in the afternoon",
                     bool(added) and added[0].date() == today and 12 <= added[0].hour < 18, repr(added))
        checks.check("with the duration chosen in its menu",
                     bool(added) and added[1] - added[0] == timedelta(minutes=60), repr(added))
        key("Escape")
        time.sleep(0.5)
        shot("one-day")

        # Inline rename, in the day list's row (the task list has one too).
        press_in_row(app, "Almoco com a equipe", "Almoco com a equipe")
        a11y.find(app, "Título da tarefa")
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", "Almoco com o time"], check=True)
        key("Return")
        renamed = wait_until(lambda: task_named(service, "Almoco com o time"))
        checks.check("the rename reaches the service", bool(renamed))

        # Off the day: back to the backlog, not deleted.
        # The row's own controls show under the pointer.
        subprocess.run(["xdotool", "mousemove", *map(str, centre(row_of(app, "Almoco com o time")))], check=True)
        press_in_row(app, "Almoco com o time", "Remover do dia (volta ao backlog)")
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
        removed = wait_until(lambda: (lambda t: t is not None and not t.get("schedule"))(
            task_named(service, "Almoco com o time")))
        checks.check("removing from the day keeps the task without a slot", bool(removed))

        # A task dragged from the task list onto the empty evening.
        source = centre(a11y.find(app, "Ligar para a Bia", "push button"))
        target = centre(find_described(app, "Adicionar tarefa", "Nova tarefa (Noite)"))
        drag(source, target)
        dropped = wait_until(lambda: slot_of(task_named(service, "Ligar para a Bia")))
        checks.check("a task dropped on the empty evening starts when the evening does",
                     bool(dropped) and dropped[0] == local(today, 18) and dropped[1] == local(today, 18, 15),
                     repr(dropped))

        # Three days side by side.
        a11y.press(app, "Número de dias exibidos")
        time.sleep(0.5)
        click(a11y.find(app, "3 dias"))
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=False)
        a11y.find(app, "Escrever proposta", timeout=10)
        time.sleep(0.5)
        shot("three-days")
        checks.check("three days show yesterday's and tomorrow's items",
                     a11y.exists(app, "Planejar a semana") and a11y.exists(app, "Escrever proposta"))
    except Exception as error:  # noqa: BLE001 - report and go on to the summary
        shot("failure")
        checks.check("the day list can be walked through", False, repr(error))
    finally:
        output = stop_app(proc)
        service.stop()
    if "Não foi possível" in output:
        checks.check("no failed edit", False, output[-2000:])
    sys.exit(checks.finish())


if __name__ == "__main__":
    main()
