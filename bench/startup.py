"""Start-up, memory and idle cost of the app's screens next to a minimal Qt
Quick window, on both scene graph back ends, in one run.

Usage: startup.py BUILD_DIR [RUNS] [--breakdown] [--only=WORDS]

Every subject is started fresh (its own HOME) and must print
"first-frame-ms N" when its window has shown its first frame; with
ORVALO_BENCH_FIRST_FRAME=1 it then ends, with ORVALO_BENCH_FIRST_FRAME=2 it
stays up. A screen that needs data or a gesture first adds a Subject with a
`prepare` step (seeding the fresh HOME), a `settle` line the program prints
once that screen is up (memory and idle CPU are read after it) and a `shown`
line "NAME N" with the milliseconds since start at which the screen was on
screen complete.
"""
import dataclasses
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from typing import Callable, Optional

import calendarseed
import googleseed
import peruser

BACKENDS = {"OpenGL": {}, "software": {"QT_QUICK_BACKEND": "software"}}
MEMORY_AFTER_S = 5.0
IDLE_WINDOW_S = 10.0
SETTLE_S = 2.0


@dataclasses.dataclass
class Subject:
    name: str
    command: list
    env: dict = dataclasses.field(default_factory=dict)
    # Called with the fresh HOME before every start.
    prepare: Optional[Callable[[str], None]] = None
    # A line the program prints (prefix) once the screen to measure is up.
    settle: str = "first-frame-ms "
    # The line (prefix) whose number is when the screen was on screen, settled.
    shown: str = "first-frame-ms "


def fresh_env(subject, backend, extra):
    home = tempfile.mkdtemp(prefix="orvalo-bench-")
    if subject.prepare:
        subject.prepare(home)
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
               XDG_RUNTIME_DIR=home)
    env.update(BACKENDS[backend])
    env.update(subject.env)
    env.update(extra)
    return home, env


def paint_ms(subject, backend):
    """Milliseconds from start to the first frame, and to the screen shown."""
    home, env = fresh_env(subject, backend, {"ORVALO_BENCH_FIRST_FRAME": "2"})
    proc = subprocess.Popen(subject.command, env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    found = {}
    timer = threading.Timer(60, proc.kill)
    timer.start()
    try:
        for line in proc.stdout:
            for key in ("first-frame-ms ", subject.shown):
                if line.startswith(key) and key not in found:
                    found[key] = int(line[len(key):].split()[0])
            if "first-frame-ms " in found and subject.shown in found:
                break
    finally:
        timer.cancel()
        proc.kill()
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)
    if "first-frame-ms " not in found or subject.shown not in found:
        raise RuntimeError(f"{subject.name} ({backend}) did not print its frame lines: {found!r}")
    return found["first-frame-ms "], found[subject.shown]


class Running:
    """A subject started and kept up, its output watched for the settle line."""

    def __init__(self, subject, backend):
        self.home, env = fresh_env(subject, backend, {"ORVALO_BENCH_FIRST_FRAME": "2"})
        self.started = time.monotonic()
        self.settled = threading.Event()
        self.proc = subprocess.Popen(subject.command, env=env, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True)
        threading.Thread(target=self._watch, args=(subject.settle,), daemon=True).start()

    def _watch(self, settle):
        for line in self.proc.stdout:
            if line.startswith(settle):
                self.settled.set()

    def wait_settled(self, timeout=60):
        if not self.settled.wait(timeout):
            raise RuntimeError(f"no settle line from {self.proc.args}")

    def sleep_until(self, seconds_after_start):
        time.sleep(max(0.0, self.started + seconds_after_start - time.monotonic()))

    def pss_kib(self):
        with open(f"/proc/{self.proc.pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
        raise RuntimeError("no Pss in smaps_rollup")

    def cpu_ticks(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        # utime and stime, fields 14 and 15, summed over the process's threads.
        return int(fields[11]) + int(fields[12])

    def pss_by_mapping(self):
        """PSS in KiB per mapped file (or kind of anonymous memory)."""
        totals = {}
        name = None
        with open(f"/proc/{self.proc.pid}/smaps") as f:
            for line in f:
                head = line.split()
                if re.match(r"^[0-9a-f]+-[0-9a-f]+ ", line):
                    path = head[5] if len(head) > 5 else "[anonymous]"
                    name = os.path.basename(path) if path.startswith("/") else path
                    name = re.sub(r"\.so[.\d]*$", ".so", name)
                elif head and head[0] == "Pss:":
                    totals[name] = totals.get(name, 0) + int(head[1])
        return totals

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=15)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        shutil.rmtree(self.home, ignore_errors=True)


def idle_figures(subject, backend, breakdown):
    """PSS (MiB) 5 s after start and CPU (% of a core) over the 10 s after."""
    run = Running(subject, backend)
    try:
        run.wait_settled()
        # What follows the settle line (a fade, the first layout) is not idle.
        run.sleep_until(max(MEMORY_AFTER_S, time.monotonic() - run.started + SETTLE_S))
        pss = run.pss_kib() / 1024
        mapping = run.pss_by_mapping() if breakdown else {}
        ticks, t0 = run.cpu_ticks(), time.monotonic()
        time.sleep(IDLE_WINDOW_S)
        ticks, elapsed = run.cpu_ticks() - ticks, time.monotonic() - t0
        cpu = 100.0 * ticks / os.sysconf("SC_CLK_TCK") / elapsed
        return pss, cpu, mapping
    finally:
        run.stop()


def gl_renderer(subject):
    """The OpenGL renderer Qt Quick picked, as it reports it."""
    home, env = fresh_env(subject, "OpenGL", {"ORVALO_BENCH_FIRST_FRAME": "1", "QSG_INFO": "1"})
    try:
        err = subprocess.run(subject.command, env=env, capture_output=True, text=True, timeout=60).stderr
    finally:
        shutil.rmtree(home, ignore_errors=True)
    m = re.search(r"RENDERER:\s*(.*?)\s+VERSION:", err)
    return m.group(1).strip() if m else "unknown"


def measure(subjects, runs, breakdown=False):
    """figures[subject][(figure, backend)] for every subject, starts interleaved."""
    figures = {s.name: {} for s in subjects}
    paints = {(s.name, b): [] for s in subjects for b in BACKENDS}
    for _ in range(runs):
        for backend in BACKENDS:
            for s in subjects:
                paints[(s.name, backend)].append(paint_ms(s, backend))
    mappings = {}
    for backend in BACKENDS:
        for s in subjects:
            pss, cpu, mapping = idle_figures(s, backend, breakdown)
            figures[s.name][("pss", backend)] = pss
            figures[s.name][("cpu", backend)] = cpu
            mappings[(s.name, backend)] = mapping
    for (name, backend), values in paints.items():
        figures[name][("paint", backend)] = statistics.median(v[0] for v in values) / 1000.0
        figures[name][("shown", backend)] = statistics.median(v[1] for v in values) / 1000.0
    return figures, mappings


ROWS = [
    ("paint", "OpenGL", "first paint, OpenGL", "s"),
    ("paint", "software", "first paint, software scene graph", "s"),
    ("shown", "OpenGL", "screen shown settled, OpenGL", "s"),
    ("shown", "software", "screen shown settled, software scene graph", "s"),
    ("pss", "OpenGL", "PSS after 5 s, OpenGL", "MB"),
    ("pss", "software", "PSS after 5 s, software scene graph", "MB"),
    ("cpu", "OpenGL", "CPU idle over 10 s, OpenGL", "% core"),
    ("cpu", "software", "CPU idle over 10 s, software", "% core"),
]


def table(baseline, subjects, figures):
    header = ["figure", baseline.name]
    for s in subjects:
        header += [s.name, "ratio / diff"]
    lines = [header]
    for key, backend, label, unit in ROWS:
        # Every screen is set against the minimal window's first frame.
        base = figures[baseline.name][("paint" if key == "shown" else key, backend)]
        line = [f"{label} ({unit})", fmt(key, base)]
        for s in subjects:
            value = figures[s.name][(key, backend)]
            line.append(fmt(key, value))
            if key in ("paint", "shown"):
                line.append(f"{value / base:.2f}x")
            elif key == "pss":
                line.append(f"{value - base:+.0f} MB")
            else:
                line.append("-")
        lines.append(line)
    widths = [max(len(row[i]) for row in lines) for i in range(len(header))]
    out = []
    for row in lines:
        out.append("| " + " | ".join(cell.ljust(w) for cell, w in zip(row, widths)) + " |")
        if row is header:
            out.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(out)


def fmt(key, value):
    return {"paint": f"{value:.2f}", "shown": f"{value:.2f}", "pss": f"{value:.0f}",
            "cpu": f"{value:.1f}"}[key]


def print_breakdown(baseline, subjects, mappings, top=15):
    for backend in BACKENDS:
        base = mappings[(baseline.name, backend)]
        for s in subjects:
            mine = mappings[(s.name, backend)]
            diff = {k: mine.get(k, 0) - base.get(k, 0) for k in set(mine) | set(base)}
            print(f"\nPSS of {s.name} above {baseline.name}, {backend} (MB; largest first):")
            for name, kib in sorted(diff.items(), key=lambda kv: -abs(kv[1]))[:top]:
                print(f"  {kib / 1024:+7.1f}  {name}")
            print(f"  {sum(diff.values()) / 1024:+7.1f}  in all")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    build, runs = os.path.abspath(args[0]), int(args[1]) if len(args) > 1 else 5
    breakdown = "--breakdown" in sys.argv
    baseline = Subject("minimal window", [os.path.join(build, "bin", "orvalo-minimal-window")])
    app = os.path.join(build, "bin", "orvalo")
    service = os.path.join(build, "bin", "orvalo-service")
    # The app with the calendar page's probe built in (it says when the week
    # is on screen); the app itself carries no probe.
    probed = os.path.join(build, "bin", "orvalo-bench-calendar")
    subjects = [
        Subject("app (welcome)", [app]),
        # A signed-in user's week of 500 items (250 tasks with a slot, 250
        # events) and 300 tasks in 10 categories, on the 7-day grid.
        Subject("app (calendar page)", [probed],
                prepare=lambda home: calendarseed.seed(service, home),
                settle="calendar-loaded", shown="calendar-settled-ms "),
    ]
    # The same week with each start-up and drawing trick turned off in turn:
    # what each one buys.
    for trick in ("startup-heap", "shader-warmup", "grid-tiles", "render-threads"):
        subjects.append(Subject(f"  without {trick}", [probed],
                                prepare=lambda home: calendarseed.seed(service, home),
                                env={"ORVALO_SPEED_TRICKS_OFF": trick},
                                settle="calendar-loaded", shown="calendar-settled-ms "))
    # The same week with a linked Google Calendar: 300 of its events on the
    # grid as well, read from the local stand-in of Google over https (a
    # fresh start asks it, as the service keeps no events across starts).
    standin = None
    standin_binary = os.path.join(build, "bin", "orvalo-google-standin")
    if os.path.exists(standin_binary):
        standin = googleseed.StandIn(standin_binary, events=300)

        def linked_week(home):
            calendarseed.seed(service, home)
            standin.link(service, home)
        subjects.append(Subject("app (calendar page, 300 Google events)", [probed], env=standin.app_environment(),
                                prepare=linked_week, settle="calendar-loaded", shown="calendar-settled-ms "))
    # Started from a per-user install, the one kind that checks for updates:
    # without a release manifest address, and with one on a local server
    # that has no newer release (the check runs after the first frame).
    package = os.environ.get("ORVALO_BENCH_PACKAGE")
    if package:
        install = peruser.Install(package)
        manifest = peruser.ManifestServer(install.version)
        subjects += [
            Subject("per-user install, no update endpoint", install.command, prepare=install.into),
            Subject("per-user install, update endpoint", install.command, prepare=install.into,
                    env={"ORVALO_RELEASE_MANIFEST_URL": manifest.url}),
        ]
    # --only=WORDS keeps the subjects whose name holds them (the minimal
    # window always runs): a quicker look at one screen while working on it.
    only = [a.split("=", 1)[1] for a in sys.argv[1:] if a.startswith("--only=")]
    if only:
        subjects = [s for s in subjects if any(word in s.name for word in only)]
    geometry = subprocess.run(["xdpyinfo"], capture_output=True, text=True).stdout
    m = re.search(r"dimensions:\s*(\S+)", geometry)
    print(f"screen {m.group(1) if m else '?'}, {os.cpu_count()} cores, OpenGL renderer: {gl_renderer(baseline)}")
    print(f"first paint and screen shown (the calendar: its week laid out and drawn), ratios to the "
          f"minimal window's first paint: median of {runs} fresh starts; PSS {MEMORY_AFTER_S:.0f} s after start "
          f"(or {SETTLE_S:.0f} s after the screen is up, if later); "
          f"CPU over the {IDLE_WINDOW_S:.0f} s after that")
    try:
        figures, mappings = measure([baseline] + subjects, runs, breakdown)
        # Every start with the link asked Google for its calendars' events.
        google_asked = standin.events_requests() if standin else 0
    finally:
        if standin:
            standin.stop()
    print(table(baseline, subjects, figures))
    if standin:
        print(f"the stand-in of Google answered {google_asked} events requests "
              f"({len(googleseed.CALENDARS)} calendars a start)")
    if breakdown:
        print_breakdown(baseline, subjects, mappings)


if __name__ == "__main__":
    main()
