"""The app starts with its two windows as the window table says, and ends
when asked to."""
import os
import subprocess
import sys
import tempfile

from desktop import Checks, geometry, launch, output_of, map_state, net_wm_state, run, screenshot, wait_for, windows_named


def start(app):
    home = tempfile.mkdtemp(prefix="orvalo-e2e-")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home)
    return launch([app], env)


def finish(proc, checks):
    if proc.poll() is None:
        proc.kill()
    output = output_of(proc)
    if checks.failed:
        print(output)


def wait_exit(proc, checks, name):
    try:
        code = proc.wait(timeout=15)
        checks.check(name, code == 0, f"exit status {code}")
    except subprocess.TimeoutExpired:
        checks.check(name, False, "still running")


def start_up_and_quit(app, shots, checks):
    proc = start(app)
    try:
        main_ids = wait_for(lambda: [w for w in windows_named("Orvalo") if map_state(w) == "IsViewable"])
        task_ids = wait_for(lambda: windows_named("Tarefa Ativa"))
        checks.check("main window exists", len(main_ids) == 1, main_ids)
        checks.check("task window exists", len(task_ids) == 1, task_ids)
        if main_ids:
            state = wait_for(lambda: "MAXIMIZED_HORZ" in net_wm_state(main_ids[0]) and net_wm_state(main_ids[0]))
            checks.check("main window maximized",
                         "_NET_WM_STATE_MAXIMIZED_VERT" in (state or "") and "_NET_WM_STATE_MAXIMIZED_HORZ" in (state or ""),
                         state)
        if task_ids:
            checks.check("task window hidden at start", map_state(task_ids[0]) == "IsUnMapped", map_state(task_ids[0]))
            hints = run("xprop", "-id", task_ids[0], "_NET_WM_WINDOW_TYPE", "_MOTIF_WM_HINTS")
            checks.check("task window is a frameless tool window",
                         "_NET_WM_WINDOW_TYPE_UTILITY" in hints and "_MOTIF_WM_HINTS" in hints, hints)
            checks.check("task window size", geometry(task_ids[0]) == (260, 400), geometry(task_ids[0]))
        screenshot(os.path.join(shots, "start-main-window.png"))

        # A busy machine may not have activated the window yet: ask again.
        for _ in range(3):
            if not main_ids or proc.poll() is not None:
                break
            run("xdotool", "windowactivate", "--sync", main_ids[0])
            run("xdotool", "key", "--clearmodifiers", "ctrl+q")
            wait_for(lambda: proc.poll() is not None, timeout=5)
        wait_exit(proc, checks, "Ctrl+Q ends the app cleanly")
    finally:
        finish(proc, checks)


def closing_windows(app, shots, checks):
    """A close request on the task window only hides it: the planner stays on
    screen as it was; closing the main window with the task window hidden ends
    the app."""
    proc = start(app)
    try:
        main_ids = wait_for(lambda: [w for w in windows_named("Orvalo") if map_state(w) == "IsViewable"])
        task_ids = wait_for(lambda: windows_named("Tarefa Ativa"))
        if not (main_ids and task_ids):
            checks.check("windows for the close checks", False)
            return
        main, task = main_ids[0], task_ids[0]
        # Only the UI's command shows the task window; mapping it from
        # outside is enough to see it and to send it a close request, though
        # the toolkit then still counts it as hidden and leaves it mapped.
        run("xdotool", "windowmap", task)
        wait_for(lambda: map_state(task) == "IsViewable")
        wait_for(lambda: False, timeout=0.5)
        screenshot(os.path.join(shots, "task-window-empty.png"))
        run("wmctrl", "-i", "-c", task)
        wait_for(lambda: False, timeout=1.0)
        state = net_wm_state(main)
        checks.check("the planner stays on screen, maximized",
                     map_state(main) == "IsViewable" and "_NET_WM_STATE_HIDDEN" not in state
                     and "_NET_WM_STATE_MAXIMIZED_VERT" in state, state)
        checks.check("the process goes on", proc.poll() is None)
        checks.check("the task window still exists", windows_named("Tarefa Ativa") == [task])
        run("wmctrl", "-i", "-c", main)
        wait_exit(proc, checks, "closing the main window with the task window hidden ends the app")
    finally:
        finish(proc, checks)


def main():
    app, shots = sys.argv[1], sys.argv[2]
    checks = Checks()
    start_up_and_quit(app, shots, checks)
    closing_windows(app, shots, checks)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
