"""Looks at the X desktop from outside, the way a user or a window manager does."""
import os
import re
import subprocess
import threading
import time


def run(*args):
    return subprocess.run(args, capture_output=True, text=True).stdout


def windows_named(title, pid=None):
    """X windows whose title is exactly `title` (mapped or not)."""
    ids = []
    for line in run("xwininfo", "-root", "-tree").splitlines():
        m = re.match(r'\s*(0x[0-9a-f]+) "(.*)": \(', line)
        if m and m.group(2) == title:
            ids.append(m.group(1))
    # Qt gives each top-level window a frame-less client window carrying
    # WM_CLASS; keep those only.
    return [w for w in ids if "WM_CLASS" in run("xprop", "-id", w, "WM_CLASS")
            and "not found" not in run("xprop", "-id", w, "WM_CLASS")]


def wait_for(predicate, timeout=20.0, step=0.1):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


def map_state(window):
    m = re.search(r"Map State: (\w+)", run("xwininfo", "-id", window))
    return m.group(1) if m else ""


def net_wm_state(window):
    return run("xprop", "-id", window, "_NET_WM_STATE")


def geometry(window):
    out = run("xwininfo", "-id", window)
    w = int(re.search(r"Width: (\d+)", out).group(1))
    h = int(re.search(r"Height: (\d+)", out).group(1))
    return w, h


def screenshot(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", "root", path], check=False)


class Checks:
    """Collects named checks and prints the closing count line."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def check(self, name, ok, detail=""):
        if ok:
            self.passed += 1
            print(f"PASS {name}")
        else:
            self.failed += 1
            print(f"FAIL {name} {detail}")

    def finish(self):
        print(f"{self.passed} passed, {self.failed} failed")
        return 1 if self.failed else 0


def launch(command, env):
    """Starts the app with what it prints read as it comes: a pipe that
    nobody reads fills up, and the app then stops at its next log line."""
    proc = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    proc.lines = []

    def read():
        for line in proc.stdout:
            proc.lines.append(line)
    proc.reader = threading.Thread(target=read, daemon=True)
    proc.reader.start()
    return proc


def output_of(proc, terminate=True, timeout=15):
    """Ends the app (if it still runs) and returns all it printed."""
    if proc.poll() is None:
        if terminate:
            proc.terminate()
        try:
            proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
    proc.reader.join(timeout=5)
    return "".join(proc.lines)
