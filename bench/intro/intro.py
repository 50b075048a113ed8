"""The introduction's cost: a freshly onboarded user's calendar page opens
under it; the app's CPU is read while the first scene plays, while the
second plays, while the window is minimised with the second still up, and
after "Entendi" (the page alone, which must be idle), on the OpenGL path
(software OpenGL without a GPU) and the software scene graph. The user has
a task today, so that the page beneath shows a still day list rather than
the blank day with its ambient animation.

Usage: intro.py BUILD_DIR"""
import datetime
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

CPU_WINDOW_S = 10.0
BACKENDS = {"OpenGL": {}, "software": {"QT_QUICK_BACKEND": "software"}}


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def cpu_percent(pid, seconds):
    ticks, t0 = cpu_ticks(pid), time.monotonic()
    time.sleep(seconds)
    return 100.0 * (cpu_ticks(pid) - ticks) / os.sysconf("SC_CLK_TCK") / (time.monotonic() - t0)


def measure(build, backend):
    home = tempfile.mkdtemp(prefix="orvalo-bench-")
    service = planner.Service(os.path.join(build, "bin", "orvalo-service"), home)
    proc = None
    figures = {}
    try:
        service.onboarded_user()
        start = datetime.datetime.now().astimezone().replace(hour=10, minute=0, second=0, microsecond=0)
        service.call("POST", "/tasks/with-schedules", {"tasks": [{
            "title": "Revisar relatório", "group": "Trabalho", "estimate": 30,
            "schedule": {"startTime": start.isoformat(),
                         "endTime": (start + datetime.timedelta(minutes=30)).isoformat()}}]})
        saved = dict(os.environ)
        os.environ.update(BACKENDS[backend])
        try:
            proc = planner.start_app(os.path.join(build, "bin", "orvalo"), home, service.base)
        finally:
            os.environ.clear()
            os.environ.update(saved)
        app = a11y.app_root()
        planner.sign_in(app, skip_intro=False)
        # The pointer rests away from the card's buttons.
        subprocess.run(["xdotool", "mousemove", "5", "1190"])
        time.sleep(2)
        figures["first scene"] = cpu_percent(proc.pid, CPU_WINDOW_S)
        a11y.press(app, "Próximo", "push button")
        a11y.find(app, "Entendi")
        time.sleep(1)
        figures["second scene"] = cpu_percent(proc.pid, CPU_WINDOW_S)
        main = wait_for(lambda: [w for w in windows_named("Orvalo") if map_state(w) == "IsViewable"])
        if main:
            subprocess.run(["xdotool", "windowminimize", "--sync", main[0]])
            time.sleep(1)
            figures["minimised"] = cpu_percent(proc.pid, CPU_WINDOW_S)
            subprocess.run(["xdotool", "windowactivate", "--sync", main[0]])
            time.sleep(1)
        a11y.press(app, "Entendi", "push button")
        planner.wait_until_gone(app, "Entendi")
        time.sleep(2)
        figures["closed"] = cpu_percent(proc.pid, CPU_WINDOW_S)
        return figures
    finally:
        if proc:
            planner.stop_app(proc)
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


def main():
    build = os.path.abspath(sys.argv[1])
    print(f"introduction over the calendar page; CPU over {CPU_WINDOW_S:.0f} s each (goal: ≤ 15 % of a "
          "core while a scene plays, 0 minimised and once closed); accessibility bus on")
    print("| back end | first scene | second scene | minimised | closed |")
    print("|---|---|---|---|---|")
    for backend in BACKENDS:
        f = measure(build, backend)
        cells = " | ".join(f"{f[k]:.1f}" if k in f else "-"
                           for k in ("first scene", "second scene", "minimised", "closed"))
        print(f"| {backend} | {cells} |", flush=True)


if __name__ == "__main__":
    main()
