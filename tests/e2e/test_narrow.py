"""The planner in a narrow window: at the main window's initial 800 x 600
and at its smallest, every control of the header, the page menu, the three
days of a 3-day list and the task list (a drawer there) are on screen and on
the accessibility bus, and the window goes no smaller than that."""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

import accessibility as a11y
from desktop import Checks, screenshot, wait_for
from planner import Service, sign_in, start_app, stop_app

HEADER = ["Mostrar lista de tarefas", "Dia anterior", "Próximo dia", "Número de dias exibidos",
          "Lista", "Calendário", "Menu"]
MENU = ["Conectar Google", "Rever apresentação", "Configurações", "Suporte", "Sair"]


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout


def main_window():
    return xdo("search", "--onlyvisible", "--name", "^Orvalo$").split()[0]


def resize(width, height):
    subprocess.run(["wmctrl", "-r", "Orvalo", "-b", "remove,maximized_vert,maximized_horz"], check=False)
    time.sleep(0.3)
    window = main_window()
    xdo("windowsize", window, width, height)
    xdo("windowmove", window, 0, 0)
    time.sleep(1.0)


def window_box():
    out = subprocess.run(["xwininfo", "-id", main_window()], capture_output=True, text=True).stdout
    read = lambda key: int(out.split(key)[1].split()[0])
    return read("Absolute upper-left X:"), read("Absolute upper-left Y:"), read("Width:"), read("Height:")


def inside(node, box):
    x, y, w, h = box
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.width > 0 and e.x >= x and e.y >= y and e.x + e.width <= x + w and e.y + e.height <= y + h


def reachable(app, name, box, role=None):
    try:
        node = a11y.find(app, name, role, timeout=5)
    except TimeoutError:
        return False
    return inside(node, box)


def choose(app, name):
    node = a11y.find(app, name)
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i).lower() == "press":
            action.doAction(i)
            return


def walk(app, checks, shots, width, height):
    resize(width, height)
    box = window_box()
    size = f"{width}x{height}"
    checks.check(f"the window is {size}", box[2:] == (width, height), box)
    screenshot(os.path.join(shots, f"narrow-{size}-day.png"))
    for name in HEADER:
        checks.check(f"{size}: {name!r} is in the window", reachable(app, name, box))

    a11y.press(app, "Menu")
    time.sleep(0.5)
    screenshot(os.path.join(shots, f"narrow-{size}-menu.png"))
    for name in MENU:
        checks.check(f"{size}: the menu's {name!r} is in the window", reachable(app, name, box, "menu item"))
    subprocess.run(["xdotool", "key", "Escape"], check=False)
    time.sleep(0.4)

    # Three days side by side, all three in the window.
    a11y.press(app, "Número de dias exibidos")
    time.sleep(0.4)
    choose(app, "3 dias")
    time.sleep(1.0)
    screenshot(os.path.join(shots, f"narrow-{size}-three-days.png"))
    days = [n for n in a11y._walk(app)
            if n.getRoleName() == "heading" and a11y.showing(n) and n.name[:3] in
            ("Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb")]
    checks.check(f"{size}: the three days are in the window",
                 len(days) == 3 and all(inside(d, box) for d in days), [d.name for d in days])

    # The task list, a drawer over the page, and closed by a press beside it.
    a11y.press(app, "Mostrar lista de tarefas")
    checks.check(f"{size}: the task list opens", reachable(app, "+ Nova tarefa", box))
    screenshot(os.path.join(shots, f"narrow-{size}-drawer.png"))
    x, y, w, h = box
    subprocess.run(["xdotool", "mousemove", str(x + w - 60), str(y + h // 2), "click", "1"], check=False)
    checks.check(f"{size}: a press beside it closes it",
                 wait_for(lambda: not a11y.exists(app, "+ Nova tarefa"), timeout=5))
    a11y.press(app, "Número de dias exibidos")
    time.sleep(0.4)
    choose(app, "1 dia")
    time.sleep(0.6)


def main():
    app_path, service_path, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="orvalo-e2e-narrow-")
    service = Service(service_path, folder)
    proc = None
    try:
        service.onboarded_user()
        service.call("POST", "/tasks", {"tasks": [{"title": "Ligar para a Bia", "group": "Trabalho",
                                                    "estimate": 30}]})
        proc = start_app(app_path, os.path.join(folder, "home"), service.base)
        app = a11y.app_root()
        resize(800, 600)
        sign_in(app)
        walk(app, checks, shots, 800, 600)
        walk(app, checks, shots, 640, 480)
        # Smaller than that is refused: the window keeps its smallest size.
        xdo("windowsize", main_window(), 500, 380)
        # The window manager, or the window after it, puts the size back:
        # on a busy machine that takes a moment.
        time.sleep(1.0)
        box = wait_for(lambda: (lambda b: b if b[2] >= 640 and b[3] >= 480 else None)(window_box()),
                       timeout=10) or window_box()
        checks.check("the window goes no smaller than 640 x 480", box[2] >= 640 and box[3] >= 480, box)
    finally:
        output = stop_app(proc) if proc else ""
        service.stop()
        if checks.failed:
            print(output[-3000:])
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
