"""Updates from a per-user install, end to end: the release packaged and
installed as a user does it (make package's script, the package's
install.sh), a newer release signed and published on a local server, the app
started from its launcher. A tampered package ends in the error notice and
installs nothing; the good one shows "Atualizando N%", restarts, and the new
version runs. The task window never shows the notice.

Usage: test_update.py RELEASE_CONFIG NEXT_PROGRAM NEXT_VERSION SCREENSHOTS
"""
import functools
import http.server
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile
import threading
import time

import accessibility as a11y
import planner
from desktop import Checks, launch, map_state, output_of, run, screenshot, wait_for, windows_named
from test_focus import app_of, start_from_list

TASK = "Revisar o contrato"

HERE = os.path.dirname(os.path.abspath(__file__))
RELEASE = os.path.join(HERE, "..", "..", "packaging", "release.py")


class SlowHandler(http.server.SimpleHTTPRequestHandler):
    """Serves a folder; a package only once `gate` is open, then slowly
    enough for the notice to be seen."""

    gate = threading.Event()

    def log_message(self, *args):
        pass

    def copyfile(self, source, target):
        package = self.path.endswith(".tar.gz")
        if package and self.path.startswith("/good/"):
            SlowHandler.gate.wait(120)
        try:
            while block := source.read(64 * 1024):
                target.write(block)
                if package:
                    time.sleep(0.04)
        except (BrokenPipeError, ConnectionResetError):
            pass  # the app went away mid-download


def serve(folder):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(SlowHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def package(config, out, *extra):
    subprocess.run([sys.executable, RELEASE, "package", "--config", config, "--out", out,
                    "--no-screenshots", *extra], check=True, stdout=subprocess.DEVNULL)
    return next(os.path.join(out, f) for f in os.listdir(out) if f.endswith(".tar.gz"))


def texts(app):
    """The accessible names showing in the app's windows: (window, name)."""
    found = []
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        for node in a11y._walk(window):
            try:
                if node.name and a11y.showing(node):
                    found.append((window.name, node.name))
            except Exception:
                continue
    return found


def wait_text(pattern, timeout=60.0, name="Orvalo"):
    """The first showing text that matches, as the app that shows it sees it."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            app = a11y.app_root(name, timeout=2)
            for window, text in texts(app):
                if re.fullmatch(pattern, text):
                    return window, text
        except Exception:
            pass
        time.sleep(0.1)
    return None


def environment(home, manifest):
    return dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                XDG_RUNTIME_DIR=home, ORVALO_RELEASE_MANIFEST_URL=manifest)


def running(pid):
    """The program process `pid` runs now."""
    try:
        return os.path.realpath(f"/proc/{pid}/exe", strict=True)
    except OSError:
        return ""


def stop(proc):
    if proc.poll() is None:
        proc.terminate()
    return output_of(proc)


def main():
    config, next_program, next_version, shots = sys.argv[1:5]
    with open(config) as f:
        settings = json.load(f)
    version, app_id = settings["version"], settings["app_id"]
    checks = Checks()
    work = tempfile.mkdtemp(prefix="orvalo-e2e-update-")
    home = os.path.join(work, "home")
    os.makedirs(home)
    root = os.path.join(home, "data", app_id, "app")

    # The release as a user gets it: the package unpacked and its install.sh run.
    current = package(config, os.path.join(work, "current"))
    with tarfile.open(current) as tar:
        tar.extractall(os.path.join(work, "unpacked"))
    unpacked = os.path.join(work, "unpacked", f"orvalo-{version}-{settings['target']}")
    installed = subprocess.run([os.path.join(unpacked, "install.sh")], env=environment(home, ""),
                               capture_output=True, text=True)
    checks.check("install.sh installs the release for the user", installed.returncode == 0,
                 installed.stdout + installed.stderr)
    entry = os.path.join(home, "data", "applications", app_id + ".desktop")
    launcher = os.path.join(root, "orvalo")
    with open(entry) as f:
        desktop = f.read()
    checks.check("its desktop entry starts the launcher", f'Exec="{launcher}"' in desktop, desktop)
    wm_class = re.search(r"^StartupWMClass=(.*)$", desktop, re.M)
    valid = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
    checks.check("the installed desktop entry is valid", valid.returncode == 0, valid.stdout)
    checks.check("its icon is in the user's hicolor theme", os.path.exists(
        os.path.join(home, "data", "icons", "hicolor", "256x256", "apps", app_id + ".png")))
    checks.check("current names the installed version", os.readlink(os.path.join(root, "current")) == f"versions/{version}")

    # The next release, signed, in two places: as made, and with a byte of
    # the package changed after signing.
    site = os.path.join(work, "site")
    package(config, os.path.join(site, "good"), "--program", f"orvalo={next_program}",
            "--version", next_version, "--notes", "Versão de teste das atualizações")
    shutil.copytree(os.path.join(site, "good"), os.path.join(site, "bad"),
                    ignore=shutil.ignore_patterns("stage"))
    bad = os.path.join(site, "bad", f"orvalo-{next_version}-{settings['target']}.tar.gz")
    with open(bad, "r+b") as f:
        f.seek(os.path.getsize(bad) // 2)
        byte = f.read(1)
        f.seek(-1, os.SEEK_CUR)
        f.write(bytes([byte[0] ^ 0x20]))
    server = serve(site)
    base = f"http://127.0.0.1:{server.server_address[1]}"

    # A tampered package: the error notice, nothing installed, and
    # "Dispensar" hides the notice.
    proc = launch([launcher], environment(home, base + "/bad/latest.json"))
    try:
        # The desktop groups the windows under the entry's icon by their class.
        shown = wait_for(lambda: [w for w in windows_named("Orvalo") if map_state(w) == "IsViewable"])
        classes = run("xprop", "-id", shown[0], "WM_CLASS") if shown else ""
        checks.check("the windows carry the class the desktop entry names",
                     wm_class is not None and f'"{wm_class.group(1)}"' in classes, classes)
        failure = wait_text(r"A assinatura da atualização não confere; nada foi instalado\.")
        checks.check("a tampered package ends in the error notice", failure is not None)
        checks.check("the error notice says what failed", wait_text("Falha na atualização", 5) is not None)
        screenshot(os.path.join(shots, "update-failed.png"))
        checks.check("nothing was installed", not os.path.exists(os.path.join(root, "versions", next_version))
                     and os.readlink(os.path.join(root, "current")) == f"versions/{version}")
        try:
            a11y.press(a11y.app_root(), "Dispensar", timeout=10)
            gone = wait_for(lambda: wait_text("Falha na atualização", 0.5) is None, timeout=10)
            checks.check("Dispensar hides the notice", bool(gone))
        except TimeoutError as error:
            checks.check("Dispensar hides the notice", False, str(error))
    finally:
        log = stop(proc)
    checks.check("the failure is in the log", "[useAutoUpdate] update flow failed:" in log, log[-2000:])

    # The good one, for a signed-in user with a task in focus: the download
    # waits until the task window is on screen beside the main window.
    service = planner.Service(os.path.join(root, "current", "bin", "orvalo-service"), work)
    service.onboarded_user()
    service.call("POST", "/tasks", {"tasks": [
        {"title": TASK, "group": "Trabalho", "type": "standard", "estimate": 30, "status": "ToDo"}]})
    env = environment(home, base + "/good/latest.json")
    env["ORVALO_API_BASE"] = service.base
    proc = launch([launcher], env)
    pid = proc.pid
    try:
        app = app_of(proc, timeout=30)
        waiting = wait_text(r"Atualizando 0%")
        checks.check("the main window's notice comes at once", waiting is not None and waiting[0] == "Orvalo",
                     repr(waiting))
        planner.sign_in(app)
        start_from_list(app, TASK)
        task = wait_for(lambda: [w for w in windows_named("Tarefa Ativa") if map_state(w) == "IsViewable"])
        checks.check("starting the task shows the task window", bool(task))
        in_task = wait_for(lambda: [t for w, t in texts(app) if w == "Tarefa Ativa"], timeout=10) or []
        checks.check("the task window shows its task", any(TASK in t for t in in_task), repr(in_task))
        checks.check("the task window never shows the notice",
                     not any(re.match(r"Atualizando|Reiniciando|Orvalo v|Falha na atualização", t)
                             for t in in_task), repr(in_task))
        SlowHandler.gate.set()
        progress = wait_text(r"Atualizando [1-9]\d*%")
        checks.check('the main window shows "Atualizando N%"', progress is not None and progress[0] == "Orvalo",
                     repr(progress))
        checks.check("with the version it installs", wait_text(f"Orvalo v{re.escape(next_version)}", 5) is not None)
        screenshot(os.path.join(shots, "update-progress.png"))
        checks.check("while the task window still shows none",
                     not any(w == "Tarefa Ativa" and re.match(r"Atualizando|Orvalo v", t) for w, t in texts(app)))

        # The process replaces itself with the installed version.
        exe = os.path.join(root, "versions", next_version, "bin", "orvalo")
        restarted = wait_for(lambda: proc.poll() is not None or running(pid) == os.path.realpath(exe), timeout=60)
        checks.check("the app restarts into the new version", running(pid) == os.path.realpath(exe),
                     f"{running(pid)} (exit status {proc.poll()})")
        window = wait_for(lambda: [w for w in windows_named("Orvalo") if map_state(w) == "IsViewable"], timeout=30)
        checks.check("the new version shows its window", bool(window))
        ran = wait_for(lambda: f"is not above {next_version}" in "".join(proc.lines), timeout=30)
        checks.check("the new version runs and finds no newer release", bool(ran))
        checks.check("and shows no notice", wait_text(r"Atualizando.*|Reiniciando…", 3) is None)
        screenshot(os.path.join(shots, "update-restarted.png"))
    finally:
        log = stop(proc)
        server.shutdown()
        service.stop()
    checks.check("current names the new version", os.readlink(os.path.join(root, "current")) == f"versions/{next_version}")
    checks.check("the version before it is kept",
                 sorted(os.listdir(os.path.join(root, "versions"))) == sorted([version, next_version]))
    checks.check("the logs tell the update",
                 f"[useAutoUpdate] update available: {next_version} current: {version}" in log
                 and "restarting into" in log, log[-3000:])
    if checks.failed:
        print(log[-6000:])
    shutil.rmtree(work, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
