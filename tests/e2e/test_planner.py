"""A signed-in user runs the backlog from the task list: creates a task,
sizes it, schedules it for today, completes one, and renames and recolours
a category. Every change must reach the planning service."""
import datetime
import os
import subprocess
import sys
import tempfile
import time

import accessibility as a11y
from desktop import Checks, screenshot, wait_for
from planner import Service, sign_in, start_app, stop_app


def row(app, title, timeout=10.0):
    """The task row whose accessible name starts with the title."""
    end = time.monotonic() + timeout
    while True:
        for node in a11y._walk(app):
            try:
                if node.name.startswith(title + ", ") and node.getRoleName() == "list item" \
                        and a11y.showing(node):
                    return node
            except Exception:
                continue
        if time.monotonic() > end:
            raise TimeoutError(f"no task row {title!r}")
        time.sleep(0.2)


def starting_with(app, prefix, role, timeout=10.0):
    end = time.monotonic() + timeout
    while True:
        for node in a11y._walk(app):
            try:
                if node.name.startswith(prefix) and node.getRoleName() == role and a11y.showing(node):
                    return node
            except Exception:
                continue
        if time.monotonic() > end:
            raise TimeoutError(f"no {role} starting with {prefix!r}")
        time.sleep(0.2)


def act(node):
    a11y.activate(node)


def centre_colour(node, path):
    """The colour on screen at the middle of a control, as "#rrggbb"."""
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    screenshot(path)
    out = subprocess.run(["convert", path, "-crop", f"1x1+{box.x + box.width // 2}+{box.y + box.height // 2}",
                          "-format", "#%[hex:p{0,0}]", "info:"], capture_output=True, text=True).stdout
    return out.strip().lower()[:7]


def colour_count(node, colour, path):
    """How many pixels of a control's box on screen are close to `colour`."""
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    if box.width <= 0 or box.height <= 0:
        return 0
    screenshot(path)
    out = subprocess.run(["convert", path, "-crop", f"{box.width}x{box.height}+{box.x}+{box.y}",
                          "-depth", "8", "txt:-"], capture_output=True, text=True).stdout
    want = [int(colour[i:i + 2], 16) for i in (1, 3, 5)]
    count = 0
    for line in out.splitlines()[1:]:
        hexa = line.split("#")[1][:6] if "#" in line else ""
        if len(hexa) == 6:
            got = [int(hexa[i:i + 2], 16) for i in (0, 2, 4)]
            count += max(abs(a - b) for a, b in zip(got, want)) <= 24
    return count


def extents_of(node):
    import pyatspi
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def key(*names):
    subprocess.run(["xdotool", "key", *names], check=True)


def main():
    app_path, service_path, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="orvalo-e2e-planner-")
    shot = lambda name: screenshot(os.path.join(shots, f"planner-{name}.png"))
    service = Service(service_path, folder)
    proc = None
    output = ""
    try:
        service.onboarded_user()
        service.call("POST", "/categories", {"name": "Casa", "color": "green"})
        service.call("POST", "/categories", {"name": "Trabalho", "color": "blue"})
        service.call("POST", "/tasks", {"tasks": [
            {"title": "Comprar pão", "group": "Casa", "estimate": 15},
            {"title": "Regar as plantas", "group": "Casa", "estimate": 5, "type": "quick"},
            {"title": "Enviar o relatório", "group": "Trabalho", "estimate": 30}]})
        # Overdue, under both categories: a rename of one to the other's name
        # joins their groups until it is refused.
        yesterday = datetime.datetime.combine(datetime.date.today() - datetime.timedelta(days=1),
                                              datetime.time(9)).astimezone()
        service.call("POST", "/tasks/with-schedules", {"tasks": [
            {"title": title, "group": group, "type": "standard", "estimate": 60, "status": "ToDo",
             "schedule": {"startTime": (yesterday + datetime.timedelta(hours=hour)).isoformat(),
                          "endTime": (yesterday + datetime.timedelta(hours=hour + 1)).isoformat()}}
            for hour, title, group in ((0, "Pagar a luz", "Casa"), (2, "Revisar o contrato", "Trabalho"))]})

        def task(title):
            for t in service.call("GET", "/tasks/schedules"):
                if t["title"] == title:
                    return t
            return None

        # "Hoje" looks for a free slot from now: the app's clock starts at
        # 10:00 today whenever the test runs (the service keeps the real one).
        clock = {"LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
                 "FAKETIME": "@" + datetime.date.today().isoformat() + " 10:00:00",
                 "FAKETIME_DONT_FAKE_MONOTONIC": "1", "FAKETIME_DONT_RESET": "1"}
        proc = start_app(app_path, os.path.join(folder, "home"), service.base, env=clock)
        app = a11y.app_root()
        sign_in(app)
        row(app, "Comprar pão", timeout=20)
        shot("page")
        checks.check("the backlog is listed under its category",
                     a11y.exists(app, "Casa, 0 de 2"))

        # A new task through the "Nova tarefa" form, sized with a click on its
        # duration button (the app once spun there, drawing nothing).
        a11y.press(app, "Criar nova tarefa")
        a11y.type_into(app, "Nome da nova tarefa...", "Ligar para o banco")
        import pyatspi
        box = a11y.find(app, "5 min", "push button").queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2),
                        "click", "1"], check=True)
        checks.check("the form's duration menu opens", a11y.find(app, "45 min", "menu item", timeout=5) is not None)
        shot("new-task-form-duration")
        a11y.press(app, "45 min", "menu item")
        a11y.find(app, "45 min", "push button", timeout=5)
        shot("new-task-form")
        time.sleep(0.3)
        key("Return")
        checks.check("a task made in the form reaches the service, with its duration",
                     wait_for(lambda: (task("Ligar para o banco") or {}).get("estimate") == 45, timeout=10),
                     task("Ligar para o banco"))
        key("Escape")
        row(app, "Ligar para o banco")

        # Sizing a task through its duration menu.
        act(starting_with(row(app, "Comprar pão"), "Duração", "push button"))
        a11y.press(app, "1h", "menu item")
        checks.check("a new duration reaches the service",
                     wait_for(lambda: (task("Comprar pão") or {}).get("estimate") == 60, timeout=10))

        # Scheduling it for today: it takes a free slot of today. The
        # button shows while the row has the pointer or the keyboard focus.
        starting_with(row(app, "Comprar pão"), "Duração", "push button").queryComponent().grabFocus()
        act(a11y.find(row(app, "Comprar pão"), "Agendar no calendário"))
        act(starting_with(app, "Hoje, ", "menu item"))
        checks.check("scheduling for today gives the task a slot on the service",
                     wait_for(lambda: (task("Comprar pão") or {}).get("schedule") is not None, timeout=10))

        # Completing another.
        act(a11y.find(row(app, "Regar as plantas"), "Marcar como concluída", "check box"))
        checks.check("completing a task reaches the service",
                     wait_for(lambda: (task("Regar as plantas") or {}).get("status") == "Completed", timeout=10))
        checks.check("the completed row says so",
                     wait_for(lambda: row(app, "Regar as plantas").name.endswith(", concluída"), timeout=5))

        # Renaming it, in "Atrasadas", to a name another category has: the old
        # name comes back, and the field reopens on screen with the sentence.
        import pyatspi
        act(a11y.find(app, "Casa, 0 de 1", "push button"))
        time.sleep(0.5)  # the field opens with the focus and its text selected
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", "Trabalho"], check=True)
        key("Return")
        a11y.find(app, "Já existe uma categoria com esse nome.", timeout=10)
        # Still there once the lists have been read again after the refusal.
        time.sleep(2.5)
        shot("category-rename-refused")
        # The bus keeps a hidden field's place: look at the screen itself, for
        # the field's lilac frame and the sentence's red, where they are said to be.
        def drawn(name, colour):
            nodes = [n for n in a11y._walk(app) if n.name == name and a11y.showing(n)]
            return any(colour_count(n, colour, os.path.join(shots, "planner-probe.png")) > 20
                       for n in nodes)
        checks.check("a refused rename reopens its field on screen with its sentence",
                     drawn("Nome da categoria", "#c9a8f5")
                     and drawn("Já existe uma categoria com esse nome.", "#f87171"))
        checks.check("the category keeps its name on the service",
                     any(c["name"] == "Casa" for c in service.call("GET", "/categories")))
        key("Escape")
        time.sleep(0.5)

        # Renaming and recolouring the category.
        act(starting_with(app, "Casa, ", "push button"))
        a11y.type_into(app, "Nome da categoria", "")
        key("ctrl+a")
        subprocess.run(["xdotool", "type", "--delay", "20", "Lar"], check=True)
        key("Return")

        def category(name):
            return next((c for c in service.call("GET", "/categories") if c["name"] == name), None)
        checks.check("a renamed category reaches the service",
                     wait_for(lambda: category("Lar") is not None and category("Casa") is None, timeout=10))
        checks.check("the tasks follow their category's new name",
                     wait_for(lambda: (task("Comprar pão") or {}).get("group") == "Lar", timeout=10))
        dot = a11y.press(app, "Mudar cor da categoria")
        a11y.press(app, "Cor Roxo")
        checks.check("a new colour reaches the service",
                     wait_for(lambda: (category("Lar") or {}).get("color") == "purple", timeout=10))
        probe = os.path.join(shots, "planner-probe.png")
        checks.check("the category's dot takes the new colour",
                     wait_for(lambda: centre_colour(dot, probe) == "#a855f7", timeout=5),
                     centre_colour(dot, probe))
        shot("after-edits")

        # The new-category editor in the form's category menu, and a tooltip
        # (dark, under its control), for a person to look at.
        a11y.press(app, "Criar nova tarefa")
        a11y.press(app, "Selecionar categoria")
        bx, by, bw, bh = extents_of(a11y.find(app, "+ Nova categoria", timeout=5))
        subprocess.run(["xdotool", "mousemove", str(bx + bw // 2), str(by + bh // 2), "click", "1"],
                       check=True)
        checks.check("the new-category editor opens with its default toggle",
                     bool(a11y.find(app, "Categoria padrão", "check box", timeout=5)))
        time.sleep(0.4)
        shot("category-editor")
        key("Escape")
        key("Escape")
        time.sleep(0.4)
        hx, hy, hw, hh = extents_of(a11y.find(app, "Ocultar lista de tarefas"))
        subprocess.run(["xdotool", "mousemove", str(hx + hw // 2), str(hy + hh // 2)], check=True)
        time.sleep(1.2)
        shot("tooltip")
    except Exception as error:  # a control that never appeared, a dead app
        checks.check("the walk finished", False, repr(error))
    finally:
        if proc:
            output = stop_app(proc)
        service.stop()
    if checks.failed:
        print(output[-4000:])
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
