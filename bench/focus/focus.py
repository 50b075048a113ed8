"""The task window's idle cost: a signed-in app on its calendar page with a
task counting down in the task window, its CPU over 30 s and its PSS, next
to the PSS of a minimal Qt Quick window; with the seconds shown only in the
last five minutes (the text changes once a minute) and always (once a
second), on the OpenGL path and the software scene graph.

Usage: focus.py BUILD_DIR"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import accessibility as a11y  # noqa: E402
import planner  # noqa: E402
from desktop import map_state, wait_for, windows_named  # noqa: E402

CPU_WINDOW_S = 30.0
# The CPU is read from this long after the app was last touched: the user
# has turned to the task (the main window's ambient animation rests by then).
AT_TASK_S = 25.0
BACKENDS = {"OpenGL": {}, "software": {"QT_QUICK_BACKEND": "software"}}
TITLE = "Foco de medida"


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def pss_mib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1]) / 1024
    return 0.0


def cpu_percent(pid, seconds):
    ticks, t0 = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_ticks(pid) - ticks) / os.sysconf("SC_CLK_TCK") / (time.monotonic() - t0)


def seed_settings(home, seconds_mode):
    folder = os.path.join(home, "data", "app.orvalo.planner")
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "local_settings.json"), "w") as f:
        json.dump({"timer_seconds_display": seconds_mode}, f)


def measure_app(build, backend, seconds_mode, extra_env=None):
    home = tempfile.mkdtemp(prefix="orvalo-bench-")
    service = planner.Service(os.path.join(build, "bin", "orvalo-service"), home)
    proc = None
    try:
        service.onboarded_user()
        service.call("POST", "/tasks", {"tasks": [
            {"title": TITLE, "group": "Trabalho", "type": "standard", "estimate": 120, "status": "ToDo"}]})
        seed_settings(home, seconds_mode)
        env_backup = dict(os.environ)
        os.environ.update(BACKENDS[backend])
        os.environ.update(extra_env or {})
        try:
            proc = planner.start_app(os.path.join(build, "bin", "orvalo"), home, service.base)
        finally:
            os.environ.clear()
            os.environ.update(env_backup)
        app = a11y.app_root()
        planner.sign_in(app)
        row = None
        end = time.monotonic() + 20
        while row is None and time.monotonic() < end:
            for node in a11y._walk(app):
                if (node.name or "").startswith(TITLE + ",") and a11y.showing(node):
                    row = node
                    break
        import pyatspi
        box = row.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        subprocess.run(["xdotool", "mousemove", str(box.x + box.width // 2), str(box.y + box.height // 2)])
        a11y.press(app, "Iniciar tarefa")
        if not wait_for(lambda: [w for w in windows_named("Tarefa Ativa") if map_state(w) == "IsViewable"]):
            raise RuntimeError("the task window did not open")
        # The pointer leaves both windows' controls alone.
        subprocess.run(["xdotool", "mousemove", "1900", "1190"])
        time.sleep(AT_TASK_S)
        pss = pss_mib(proc.pid)
        cpu = cpu_percent(proc.pid, CPU_WINDOW_S)
        return cpu, pss
    finally:
        if proc:
            planner.stop_app(proc)
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


def measure_minimal(build, backend):
    home = tempfile.mkdtemp(prefix="orvalo-bench-")
    env = dict(os.environ, HOME=home, ORVALO_BENCH_FIRST_FRAME="2", **BACKENDS[backend])
    proc = subprocess.Popen([os.path.join(build, "bin", "orvalo-minimal-window")], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        time.sleep(5)
        return pss_mib(proc.pid)
    finally:
        proc.terminate()
        proc.wait(timeout=15)
        shutil.rmtree(home, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1])
    print(f"timer running, both windows open; CPU over {CPU_WINDOW_S:.0f} s from {AT_TASK_S:.0f} s after the "
          "last touch of the app (goal ≤ 1 % of a core), "
          "PSS above a minimal Qt Quick window (goal ≤ 70 MB); accessibility bus on")
    print("| back end | seconds shown | CPU (% core) | PSS (MB) | minimal window PSS (MB) | PSS above |")
    print("|---|---|---|---|---|---|")
    for backend in BACKENDS:
        minimal = measure_minimal(build, backend)
        for mode in ("last5", "always"):
            cpu, pss = measure_app(build, backend, mode)
            print(f"| {backend} | {mode} | {cpu:.2f} | {pss:.0f} | {minimal:.0f} | {pss - minimal:+.0f} |",
                  flush=True)
    # What the two tricks of this screen buy: the main window's ambient
    # animation resting while nobody touches it, and fewer software OpenGL
    # threads to wake for each frame.
    minimal = measure_minimal(build, "OpenGL")
    for trick in ("ambient-rest", "render-threads"):
        cpu, pss = measure_app(build, "OpenGL", "always", {"ORVALO_SPEED_TRICKS_OFF": trick})
        print(f"| OpenGL, without {trick} | always | {cpu:.2f} | {pss:.0f} | {minimal:.0f} | "
              f"{pss - minimal:+.0f} |", flush=True)


if __name__ == "__main__":
    main()
