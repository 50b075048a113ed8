"""Google from outside, against the local stand-in of Google over https: a new
user signs in with Google from the welcome step, links the Google Calendar
from the page's menu, sees its event on the time grid, chooses which
calendars show in the calendars dialog and removes the link. The app runs
its embedded service, configured for the stand-in through the environment;
its links open in a "browser" that goes through the consent the stand-in
was scripted to give and back to the service's callback page, as a user's
browser would. Screenshots of the dialog in both states and of the
callback pages go to the screenshots folder."""
import datetime
import glob
import json
import os
import re
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

import pyatspi

import accessibility as a11y
import planner
from desktop import Checks, launch, output_of, screenshot

CLIENT_ID = "orvalo-e2e.apps.standin"
CLIENT_SECRET = "e2e-secret"
ACCOUNT = "ana.lima@gmail.test"
LINK_TITLE = "Gerenciar agendas"
CONNECT_TITLE = "Google Agenda"


class StandIn:
    """orvalo-google-standin over https, seeded with one Google account."""

    def __init__(self, binary, folder, seed):
        self.folder = folder
        seed_file = os.path.join(folder, "seed.json")
        with open(seed_file, "w") as f:
            json.dump(seed, f)
        self.proc = subprocess.Popen(
            [binary, "--tls", folder, "--client-id", CLIENT_ID, "--client-secret", CLIENT_SECRET,
             "--seed", seed_file], stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        line = self.proc.stdout.readline()
        match = re.match(r"Listening on (https://\S+)", line)
        if not match:
            raise RuntimeError(f"the stand-in of Google did not start: {line!r}")
        self.base = match.group(1).rstrip("/")
        self.cert = os.path.join(folder, "cert.pem")

    def stats(self):
        context = ssl.create_default_context(cafile=self.cert)
        request = urllib.request.Request(self.base + "/standin/stats", data=b"{}", method="POST")
        request.add_header("Content-Type", "application/json")
        with urllib.request.urlopen(request, timeout=10, context=context) as answer:
            return json.loads(answer.read())

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def fake_browser(folder, standin_binary, cert):
    """An xdg-open first on PATH that opens each link in the stand-in's browser,
    in the background as a browser window would, keeping each final page."""
    bin_dir = os.path.join(folder, "bin")
    pages = os.path.join(folder, "pages")
    os.makedirs(bin_dir)
    os.makedirs(pages)
    script = os.path.join(bin_dir, "xdg-open")
    with open(script, "w") as f:
        f.write("#!/bin/sh\n"
                f'page="{pages}/$(date +%s%N).html"\n'
                f'"{standin_binary}" --browse "$1" --ca "{cert}" --page "$page" '
                f'>> "{folder}/browser.log" 2>&1 &\n')
    os.chmod(script, 0o755)
    return bin_dir, pages


def browser_log(folder):
    try:
        with open(os.path.join(folder, "browser.log")) as f:
            return f.read()
    except OSError:
        return ""


def render_page(html_file, png):
    """The browser's page as a picture, drawn by a web engine from Debian."""
    if not shutil.which("wkhtmltoimage"):
        return False
    done = subprocess.run(["wkhtmltoimage", "--quiet", "--width", "800", "--height", "600",
                           html_file, png], capture_output=True, text=True)
    return done.returncode == 0 and os.path.exists(png)


def wait_for_page(pages, before, heading, timeout=20.0):
    """The first page kept since `before` that has this heading."""
    end = time.monotonic() + timeout
    while True:
        for page in sorted(set(glob.glob(os.path.join(pages, "*.html"))) - before):
            with open(page, encoding="utf-8") as f:
                if f"<h1>{heading}</h1>" in f.read():
                    return page
        if time.monotonic() > end:
            return None
        time.sleep(0.2)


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
    read = lambda key: int(out.split(key)[1].split()[0])  # noqa: E731
    return read("Absolute upper-left X:"), read("Absolute upper-left Y:"), read("Width:"), read("Height:")


def inside(node, box):
    x, y, w, h = box
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return e.width > 0 and e.x >= x and e.y >= y and e.x + e.width <= x + w and e.y + e.height <= y + h


def showing_names(app):
    names = []
    for node in a11y._walk(app):
        try:
            if node.name and a11y.showing(node):
                names.append(node.name)
        except Exception:
            continue
    return names


def state_of(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def through_onboarding(app):
    """A new user's first steps, as quickly as they go: the name Google gave,
    no phone, the default day, no pauses, no brain dump."""
    a11y.find(app, "Como posso te chamar?", timeout=20)
    try:
        a11y.find(app, "Continuar", "push button", timeout=3, need_enabled=True)
    except TimeoutError:
        a11y.type_into(app, "seu primeiro nome", "Ana")
    a11y.press(app, "Continuar", "push button")
    a11y.find(app, "Seu telefone")
    a11y.press(app, "Pular", "push button")
    a11y.find(app, "Quando começa e termina seu dia?")
    a11y.press(app, "Continuar", "push button")
    a11y.find(app, "Intervalos de pausa")
    a11y.press(app, "Pular", "push button")
    a11y.press(app, "Pular por enquanto", "push button", timeout=15)
    a11y.press(app, "Entrar no meu dia", "push button", timeout=25)
    a11y.find(app, planner.INTRO_TITLE, timeout=20)
    a11y.press(app, "Pular", "push button")
    a11y.find(app, planner.PAGE_MARK, timeout=20)


def open_menu_entry(app, entry):
    a11y.press(app, "Menu", "push button")
    node = a11y.find(app, entry, timeout=5)
    a11y.activate(node)


def grid_card(app, title):
    for name in showing_names(app):
        if name.startswith(title + ", "):
            return name
    return None


def wait_until(what, timeout=15.0):
    end = time.monotonic() + timeout
    while True:
        value = what()
        if value or time.monotonic() > end:
            return value
        time.sleep(0.3)


def main():
    app_binary, standin_binary, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(shots, exist_ok=True)
    shot = lambda name: screenshot(os.path.join(shots, f"google-{name}.png"))  # noqa: E731
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="orvalo-e2e-google-")
    tls = os.path.join(folder, "tls")
    os.makedirs(tls)

    # Today's events stay on today whatever the hour, within the hours the grid
    # opens on (from the current one): the next hour, or the last of the day.
    now = datetime.datetime.now().astimezone()
    start = now.replace(hour=min(now.hour + 1, 23), minute=0, second=0, microsecond=0)
    stamp = lambda moment: moment.astimezone(datetime.timezone.utc).strftime(  # noqa: E731
        "%Y-%m-%dT%H:%M:%S.000Z")
    seed = {
        "accounts": [{"email": ACCOUNT, "name": "Ana Lima", "emailVerified": True}],
        "calendars": [
            {"account": ACCOUNT, "id": ACCOUNT, "summary": "Ana Lima",
             "description": "Compromissos pessoais, consultas e aniversários da família"},
            {"account": ACCOUNT, "id": "trabalho@group.calendar.test", "summary": "Trabalho",
             "description": "Reuniões da equipe"},
            {"account": ACCOUNT, "id": "feriados@group.calendar.test", "summary": "Feriados no Brasil"},
        ],
        "events": [
            {"account": ACCOUNT, "calendarId": ACCOUNT, "summary": "Consulta no dentista",
             "start": stamp(start), "end": stamp(start + datetime.timedelta(minutes=30))},
            {"account": ACCOUNT, "calendarId": "trabalho@group.calendar.test", "summary": "Reunião de equipe",
             "start": stamp(start + datetime.timedelta(minutes=30)),
             "end": stamp(start + datetime.timedelta(minutes=55))},
        ],
        "consent": {"mode": "allow", "account": ACCOUNT},
    }
    standin = StandIn(standin_binary, tls, seed)
    bin_dir, pages = fake_browser(folder, standin_binary, standin.cert)
    home = os.path.join(folder, "home")
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), PATH=bin_dir + ":" + os.environ["PATH"],
               ORVALO_GOOGLE_CLIENT_ID=CLIENT_ID, ORVALO_GOOGLE_CLIENT_SECRET=CLIENT_SECRET,
               ORVALO_GOOGLE_CA_FILE=standin.cert,
               ORVALO_GOOGLE_AUTH_URL=standin.base + "/o/oauth2/v2/auth",
               ORVALO_GOOGLE_TOKEN_URL=standin.base + "/token",
               ORVALO_GOOGLE_USERINFO_URL=standin.base + "/v1/userinfo",
               ORVALO_GOOGLE_CALENDAR_URL=standin.base + "/calendar/v3",
               ORVALO_GOOGLE_REVOKE_URL=standin.base + "/revoke")
    env.pop("ORVALO_API_BASE", None)
    proc = launch([app_binary], env)
    output = ""
    try:
        app = a11y.app_root()
        a11y.press(app, "Começar", "push button", timeout=30)
        a11y.find(app, "Bem-vindo(a)")

        # Signing in with Google.
        before = set(glob.glob(os.path.join(pages, "*.html")))
        a11y.press(app, "Continuar com Google", "push button")
        login_page = wait_for_page(pages, before, "Login concluído!")
        checks.check("the browser ends on the service's sign-in page", login_page is not None,
                     browser_log(folder))
        a11y.find(app, "Como posso te chamar?", timeout=20)
        checks.check("the new Google user goes on to the onboarding", True)
        # The service's page for a link that is no longer valid, while it runs.
        callback = re.search(r"^\d+ (http://127\.0\.0\.1:\d+)/google/callback", browser_log(folder), re.M)
        checks.check("the browser came back to the embedded service", callback is not None,
                     browser_log(folder))
        if callback:
            stale = os.path.join(pages, "stale.html")
            try:
                urllib.request.urlopen(callback.group(1) + "/google/callback?state=stale&code=x", timeout=10)
            except urllib.error.HTTPError as answer:
                with open(stale, "wb") as f:
                    f.write(answer.read())
            else:
                checks.check("a stale link is refused", False)
            checks.check("a stale link reads as an expired session",
                         os.path.exists(stale) and "Sessão expirada" in open(stale, encoding="utf-8").read())
        through_onboarding(app)

        # The menu offers the link; the dialog connects.
        a11y.press(app, "Menu", "push button")
        checks.check("the menu offers \"Conectar Google\"", a11y.exists(app, "Conectar Google")
                     or bool(a11y.find(app, "Conectar Google", timeout=5)))
        a11y.activate(a11y.find(app, "Conectar Google"))
        a11y.find(app, CONNECT_TITLE, "dialog", timeout=10)
        checks.check("without a link the dialog offers to connect",
                     a11y.exists(app, "Conecte sua conta do Google para ver seus eventos no calendário.")
                     and a11y.exists(app, "Integração"))
        time.sleep(0.5)
        shot("dialog-connect")
        before = set(glob.glob(os.path.join(pages, "*.html")))
        a11y.press(app, "Conectar Google Agenda", "push button")
        calendar_page = wait_for_page(pages, before, "Calendário Conectado!")
        checks.check("the browser ends on the service's calendar page", calendar_page is not None,
                     browser_log(folder))

        # The dialog turns into the selection by itself.
        a11y.find(app, LINK_TITLE, "dialog", timeout=20)
        a11y.find(app, "Trabalho", "check box", timeout=15)
        names = showing_names(app)
        checks.check("the linked account's calendars are listed",
                     all(n in names for n in ("Ana Lima", "Trabalho", "Feriados no Brasil")), names)
        checks.check("the main calendar is marked", "Principal" in names, names)
        checks.check("nothing chosen yet: every calendar shows, and the dialog says so",
                     "Se nenhuma estiver selecionada, todas serão exibidas." in names
                     and "0 de 3 selecionadas" in names, names)
        checks.check("\"Salvar\" is off while nothing changed",
                     not a11y.enabled(a11y.find(app, "Salvar", "push button")))
        time.sleep(0.5)
        shot("dialog-calendars")
        a11y.press(app, "Fechar", "push button")
        planner.wait_until_gone(app, LINK_TITLE)

        # The events on the grid, read-only.
        a11y.press(app, "Calendário", "push button")
        a11y.find(app, "Calendário", "table", timeout=15)
        dentist = wait_until(lambda: grid_card(app, "Consulta no dentista"))
        checks.check("the Google event shows on the grid", dentist is not None, showing_names(app))
        checks.check("the other calendar's event shows as well",
                     wait_until(lambda: grid_card(app, "Reunião de equipe")) is not None)
        time.sleep(0.5)
        shot("grid-events")

        # Only the work calendar, from the dialog.
        open_menu_entry(app, "Agendas do Google")
        a11y.find(app, LINK_TITLE, "dialog", timeout=10)
        work = a11y.find(app, "Trabalho", "check box", timeout=15)
        a11y.activate(work)
        checks.check("a chosen calendar is ticked",
                     wait_until(lambda: state_of(a11y.find(app, "Trabalho", "check box"), pyatspi.STATE_CHECKED), 5))
        checks.check("the count follows", wait_until(lambda: a11y.exists(app, "1 de 3 selecionadas"), 5))
        a11y.press(app, "Salvar", "push button")
        planner.wait_until_gone(app, LINK_TITLE)
        checks.check("after saving only the chosen calendar's events show",
                     wait_until(lambda: grid_card(app, "Consulta no dentista") is None)
                     and grid_card(app, "Reunião de equipe") is not None, showing_names(app))

        open_menu_entry(app, "Agendas do Google")
        a11y.find(app, LINK_TITLE, "dialog", timeout=10)
        a11y.find(app, "1 de 3 selecionadas", timeout=15)
        checks.check("the saved choice is what the dialog shows next time",
                     state_of(a11y.find(app, "Trabalho", "check box"), pyatspi.STATE_CHECKED)
                     and not state_of(a11y.find(app, "Ana Lima", "check box"), pyatspi.STATE_CHECKED))

        # The dialog in the smallest window.
        resize(640, 480)
        box = window_box()
        for name, role in (("Gerenciar agendas", "heading"), ("Fechar", "push button"),
                           ("Trabalho", "check box"), ("Desconectar", "push button"),
                           ("Salvar", "push button"), ("1 de 3 selecionadas", None)):
            checks.check(f"640x480: {name!r} is in the window", inside(a11y.find(app, name, role), box))
        time.sleep(0.5)
        shot("dialog-calendars-640x480")
        subprocess.run(["wmctrl", "-r", "Orvalo", "-b", "add,maximized_vert,maximized_horz"], check=False)
        time.sleep(1.0)

        # Unlinking.
        a11y.press(app, "Desconectar", "push button")
        planner.wait_until_gone(app, LINK_TITLE)
        checks.check("the Google events leave the grid",
                     wait_until(lambda: grid_card(app, "Reunião de equipe") is None), showing_names(app))
        a11y.press(app, "Menu", "push button")
        checks.check("the menu offers to connect again", bool(a11y.find(app, "Conectar Google", timeout=5)))
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        stats = standin.stats()
        checks.check("the grant is revoked at Google", stats.get("revocations", 0) >= 1, stats)
    except Exception as error:  # noqa: BLE001 - report and go on to the summary
        checks.check("the Google walk can be walked through", False, repr(error))
    finally:
        output = output_of(proc)
        standin.stop()

    # The pages the browser showed, and the service's page for a stale link.
    for heading, name in (("Login concluído!", "login"), ("Calendário Conectado!", "calendar"),
                          ("Erro na Conexão", "error")):
        page = wait_for_page(pages, set(), heading, timeout=0.1)
        if page:
            checks.check(f"the {name} page is drawn",
                         render_page(page, os.path.join(shots, f"google-callback-{name}.png")))

    secrets = [line for line in output.splitlines() if CLIENT_SECRET in line]
    checks.check("the client secret is never printed", not secrets, secrets)
    if checks.failed:
        print(output)
        print(browser_log(folder))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
