"""A signed-in, onboarded user on the calendar page: a planning service of
its own, seeded over HTTP, and the real app pointed at it and signed in
through its sign-in form."""
import json
import os
import socket
import subprocess
import tempfile
import time
import urllib.error
import urllib.request

import accessibility as a11y
from desktop import launch, output_of

EMAIL = "ana@orvalo.test"
PASSWORD = "segredo1"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Service:
    """orvalo-service on loopback with a temporary database."""

    def __init__(self, binary, folder, extra=(), env=None):
        self.port = free_port()
        self.base = f"http://127.0.0.1:{self.port}"
        self.proc = subprocess.Popen(
            [binary, "--listen", f"127.0.0.1:{self.port}",
             "--database", "sqlite:" + os.path.join(folder, "planning.sqlite"), *extra],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
        self.token = None
        end = time.monotonic() + 20
        while time.monotonic() < end:
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=0.5):
                    return
            except OSError:
                time.sleep(0.1)
        raise TimeoutError("the planning service did not start")

    def call(self, method, path, body=None):
        data = None if body is None else json.dumps(body).encode()
        request = urllib.request.Request(self.base + path, data=data, method=method)
        request.add_header("Content-Type", "application/json")
        if self.token:
            request.add_header("Authorization", "Bearer " + self.token)
        try:
            with urllib.request.urlopen(request, timeout=10) as answer:
                text = answer.read()
                return json.loads(text) if text else None
        except urllib.error.HTTPError as error:
            raise RuntimeError(f"{method} {path}: {error.code} {error.read()[:200]!r}") from None

    def onboarded_user(self, name="Ana"):
        """Creates the user and completes its onboarding; answers its id."""
        self.call("POST", "/user", {"name": name, "email": EMAIL, "password": PASSWORD})
        login = self.call("POST", "/user/login", {"email": EMAIL, "password": PASSWORD})
        self.token = login["access_token"]
        self.call("POST", "/user/onboarding/complete",
                  {"dayStartTime": "08:00", "dayEndTime": "22:00", "routines": [], "markComplete": True})
        return login["user"]["id"]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()


def start_app(app, home, api_base, env=None, read_output=True):
    """The app against `api_base`. Its output is collected as it comes,
    unless `read_output` is false: then the caller reads `proc.stdout`."""
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), ORVALO_API_BASE=api_base,
               **(env or {}))
    if read_output:
        return launch([app], env)
    return subprocess.Popen([app], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def stop_app(proc):
    if hasattr(proc, "reader"):
        return output_of(proc)
    proc.terminate()
    try:
        return proc.communicate(timeout=15)[0]
    except subprocess.TimeoutExpired:
        proc.kill()
        return proc.communicate()[0]


INTRO_TITLE = "Alterne entre visão de Lista e calendário"
# In the header at every width (the task list floats away in a narrow window).
PAGE_MARK = "Número de dias exibidos"


def sign_in(app, skip_intro=True):
    """From the welcome screen to the calendar page, through the sign-in form.
    A user's first calendar page opens under the introduction: it is skipped
    unless `skip_intro` is false, and then this returns with it on screen."""
    a11y.find(app, "Começar", "push button", timeout=30)
    a11y.press(app, "Começar")
    a11y.find(app, "Bem-vindo(a)")
    a11y.type_into(app, "seu@email.com", EMAIL)
    a11y.type_into(app, "senha", PASSWORD)
    a11y.press(app, "Entrar", "push button")
    # The introduction comes with the page, at once, and then covers it: once
    # the page has shown, one more look tells whether it is there.
    end = time.monotonic() + 30
    while not a11y.exists(app, INTRO_TITLE):
        if a11y.exists(app, PAGE_MARK):
            if not a11y.exists(app, INTRO_TITLE):
                return
            break
        if time.monotonic() > end:
            raise TimeoutError("neither the calendar page nor the introduction showed")
        time.sleep(0.2)
    if skip_intro:
        a11y.press(app, "Pular", "push button")
        a11y.find(app, PAGE_MARK, timeout=30)


def wait_until_gone(app, name, timeout=10.0):
    """Waits until no control named `name` shows."""
    end = time.monotonic() + timeout
    while a11y.exists(app, name):
        if time.monotonic() > end:
            raise TimeoutError(f"{name!r} is still showing")
        time.sleep(0.2)
