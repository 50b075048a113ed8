"""Finds and operates the app's controls through the accessibility tree, as a
screen reader does."""
import subprocess
import time

import pyatspi


def _walk(node, depth=0):
    if node is None or depth > 40:
        return
    yield node
    for i in range(node.childCount):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from _walk(child, depth + 1)


def app_root(name="Orvalo", timeout=20.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    raise TimeoutError(f"no application {name!r} on the accessibility bus")


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def enabled(node):
    try:
        return node.getState().contains(pyatspi.STATE_ENABLED)
    except Exception:
        return False


def find(app, name, role=None, timeout=10.0, need_enabled=False):
    """The first showing control with this accessible name or description
    (and role)."""
    end = time.monotonic() + timeout
    while True:
        for node in _walk(app):
            try:
                # Password fields are named by their description only.
                if name not in (node.name, node.description) or not showing(node):
                    continue
                if role and node.getRoleName() != role:
                    continue
                if need_enabled and not enabled(node):
                    continue
                return node
            except Exception:
                continue
        if time.monotonic() > end:
            raise TimeoutError(f"no showing control named {name!r}")
        time.sleep(0.2)


def all_named(app, name, role=None):
    """Every showing control with this accessible name (and role)."""
    found = []
    for node in _walk(app):
        try:
            if node.name == name and showing(node) and (role is None or node.getRoleName() == role):
                found.append(node)
        except Exception:
            continue
    return found


def exists(app, name):
    try:
        find(app, name, timeout=0)
        return True
    except TimeoutError:
        return False


def activate(node):
    """Runs the control's Press action (some controls list SetFocus first)."""
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    for wanted in ("Press", "Toggle"):
        if wanted in names:
            action.doAction(names.index(wanted))
            return
    action.doAction(0)


def press(app, name, role=None, timeout=10.0):
    node = find(app, name, role, timeout, need_enabled=True)
    activate(node)
    return node


def type_into(app, name, text, timeout=10.0):
    """Focuses the field named `name` and types like a keyboard."""
    node = find(app, name, None, timeout)
    node.queryComponent().grabFocus()
    time.sleep(0.2)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    return node
