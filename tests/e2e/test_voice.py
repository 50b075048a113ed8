"""Speaking to Mavi on a fresh install, as a new user would: the first press
of the microphone offers the speech model, which the app downloads from the
hub by name and prepares; a brain dump that espeak-ng speaks into a virtual
microphone (a PulseAudio null sink whose monitor is the default source) is
then transcribed on this machine, reaches Mavi, and her drafts hold the
spoken items. The settings' "Voz" section shows the model installed.

Screenshots of the offer, the strip while transcribing and the "Voz"
section at the screen's full size and at the main window's 800 x 600.

Usage: test_voice.py APP SERVICE SCREENSHOTS"""
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import time
import unicodedata

import accessibility as a11y
import planner
from desktop import Checks, launch, output_of, screenshot

SPOKEN = "Amanhã eu preciso ir ao banco. Depois, passar na farmácia. E pagar a conta de luz."
ITEMS = ["banco", "farmacia", "luz"]
APP_ID = "app.orvalo.planner"
OFFER_START = "Para entender sua voz"
READY = "O modelo de voz está pronto. Toque no microfone para falar."
HELD = "Não foi possível transcrever a gravação agora"
NOT_TITLES = {"Início", "Fim", "Responder pra Mavi…", "Descarregue aqui…",
              "Descarregue suas obrigações aqui…", "Orvalo", "Digite sua resposta…"}


def folded(text):
    return "".join(c for c in unicodedata.normalize("NFD", text.lower())
                   if unicodedata.category(c) != "Mn")


def xdo(*args):
    return subprocess.run(["xdotool", *map(str, args)], capture_output=True, text=True).stdout


def main_window():
    return xdo("search", "--onlyvisible", "--name", "^Orvalo$").split()[0]


def window_shot(path):
    """The main window alone, as a person sees it."""
    os.makedirs(os.path.dirname(path), exist_ok=True)
    subprocess.run(["import", "-window", main_window(), path], check=False)


def resize(width, height):
    subprocess.run(["wmctrl", "-r", "Orvalo", "-b", "remove,maximized_vert,maximized_horz"],
                   check=False)
    time.sleep(0.3)
    window = main_window()
    xdo("windowsize", window, width, height)
    xdo("windowmove", window, 0, 0)
    time.sleep(1.2)


def maximize():
    subprocess.run(["wmctrl", "-r", "Orvalo", "-b", "add,maximized_vert,maximized_horz"],
                   check=False)
    time.sleep(1.2)


def start_pulseaudio(home):
    """A sound server whose only microphone hears what is played into its
    null sink: a source remapped from the sink's monitor, since capture
    devices leave monitors out."""
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home)
    proc = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
         "--load=module-native-protocol-unix",
         "--load=module-null-sink sink_name=ci_null",
         "--load=module-remap-source source_name=ci_mic master=ci_null.monitor"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket_path = os.path.join(home, "pulse", "native")
    end = time.monotonic() + 15
    while time.monotonic() < end and not os.path.exists(socket_path):
        time.sleep(0.1)
    subprocess.run(["pactl", "set-default-source", "ci_mic"], env=env, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc, env


def labels_showing(app):
    names = []
    for node in a11y._walk(app):
        try:
            if node.name and a11y.showing(node) and node.getRoleName() in ("label", "alert"):
                names.append(node.name)
        except Exception:  # noqa: BLE001 - nodes come and go while walking
            continue
    return names


def wait_label(app, predicate, timeout):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        found = [n for n in labels_showing(app) if predicate(n)]
        if found:
            return found[0]
        time.sleep(0.3)
    return None


def draft_titles(app):
    return [n.name for n in a11y._walk(app)
            if a11y.showing(n) and n.getRoleName() == "text" and n.name not in NOT_TITLES]


def speak(app, proc, checks, pulse_env, wav):
    """Records `wav` played into the virtual microphone, then sends it."""
    try:
        a11y.press(app, "Gravar áudio")
    except Exception:  # noqa: BLE001 - the first start loads the media stack; the reply may time out
        pass
    listening = wait_label(app, lambda n: n == "Ouvindo" or n.startswith("Não foi possível"), 60)
    checks.check("the press records", listening == "Ouvindo", listening)
    end = time.monotonic() + 60
    while time.monotonic() < end and not any("audio is coming in" in l for l in proc.lines):
        time.sleep(0.2)
    checks.check("the microphone delivers audio",
                 any("audio is coming in" in l for l in proc.lines))
    time.sleep(0.5)
    subprocess.run(["paplay", "-d", "ci_null", wav], env=pulse_env, check=False)
    time.sleep(1.0)
    a11y.press(app, "Enviar", "push button")
    transcribing = a11y.find(app, "Transcrevendo", timeout=10)
    checks.check("the strip says the note is being transcribed", transcribing is not None)
    checks.check("with a turning mark", a11y.exists(app, "Carregando"))


def reach_mavi(app, checks):
    """Waits for the sheet the transcript opens. A note that did not come back
    in time is kept by the strip and sent again once."""
    end = time.monotonic() + 120
    while time.monotonic() < end:
        if a11y.exists(app, "Conversa com a Mavi"):
            return
        if wait_label(app, lambda n: n.startswith(HELD), 0.5):
            checks.check("a note that did not come back in time is kept to send again", True)
            a11y.press(app, "Tentar de novo", "push button")
            break
        time.sleep(0.5)
    a11y.find(app, "Conversa com a Mavi", "dialog", timeout=120)


def main():
    app_binary, service_binary, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    shot = lambda name: window_shot(os.path.join(shots, f"voice-{name}.png"))
    checks = Checks()
    home = tempfile.mkdtemp(prefix="orvalo-e2e-voice-")
    data = os.path.join(home, "data", APP_ID)
    os.makedirs(data)

    # The user exists in the app's own database before it starts.
    seed = planner.Service(service_binary, data)
    try:
        seed.onboarded_user()
    finally:
        seed.stop()

    pulse, pulse_env = start_pulseaudio(home)
    dump = os.path.join(home, "dump.wav")
    subprocess.run(["espeak-ng", "-v", "pt-br", "-s", "130", "-w", dump, SPOKEN], check=True)
    short = os.path.join(home, "short.wav")
    subprocess.run(["espeak-ng", "-v", "pt-br", "-s", "150", "-w", short,
                    "Preciso comprar pão."], check=True)

    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_RUNTIME_DIR=home)
    # The app's own service, which transcribes on this machine.
    for name in ("ORVALO_API_BASE", "ORVALO_TRANSCRIBE_URL", "ORVALO_MODEL_HUB"):
        env.pop(name, None)
    proc = launch([app_binary], env)
    try:
        app = a11y.app_root()
        planner.sign_in(app)
        a11y.find(app, "Descarregue suas obrigações aqui…", timeout=20)

        # The first press without a model offers it, in place, with its size.
        a11y.press(app, "Gravar áudio")
        offer = wait_label(app, lambda n: n.startswith(OFFER_START), 10)
        checks.check("the first press offers the speech model", offer is not None)
        checks.check("the offer tells the download's size", bool(offer and " MB" in offer), offer)
        checks.check("nothing is recorded before there is a model", not a11y.exists(app, "Ouvindo"))
        time.sleep(0.8)
        shot("offer")
        resize(800, 600)
        shot("offer-800x600")
        maximize()

        a11y.press(app, "Baixar", "push button")
        progress = wait_label(app, lambda n: n.startswith("Baixando o modelo de voz")
                              or n.startswith("Preparando o modelo de voz"), 30)
        checks.check("the download shows its progress", progress is not None, progress)
        checks.check("with a way to stop it", a11y.exists(app, "Cancelar"))
        shot("offer-downloading")

        end = time.monotonic() + 600
        while time.monotonic() < end and wait_label(
                app, lambda n: n.startswith("Baixando") or n.startswith("Preparando"), 0.5):
            time.sleep(1)
        ready = wait_label(app, lambda n: n == READY, 10)
        checks.check("the model is ready and the notice says to press again", ready is not None,
                     labels_showing(app))
        failure = wait_label(app, lambda n: n.startswith("Não foi possível")
                             or n.startswith("O download"), 0.5)
        checks.check("no download failure", failure is None, failure)
        record_path = os.path.join(data, "voice", "model.json")
        record = json.load(open(record_path)) if os.path.exists(record_path) else {}
        checks.check("the default model is installed in the data folder",
                     record.get("model") == "small" and os.path.exists(
                         os.path.join(data, "voice", "model.bin")), record)
        checks.check("the downloads are gone once it is in place",
                     not os.listdir(os.path.join(data, "voice", "downloads"))
                     if os.path.isdir(os.path.join(data, "voice", "downloads")) else True)

        # A spoken brain dump into the virtual microphone.
        speak(app, proc, checks, pulse_env, dump)
        shot("transcribing")

        reach_mavi(app, checks)
        said = wait_label(app, lambda n: "luz" in folded(n) and not n.startswith("Organizei"), 30)
        checks.check("the transcript reaches Mavi", said is not None, labels_showing(app))
        a11y.find(app, "Aprovar", "push button", timeout=30)
        titles = draft_titles(app)
        joined = folded(" | ".join(titles))
        # A synthetic voice through a live capture is not heard the same way
        # every time (the recording starts a few samples earlier or later):
        # one item a draft each, and the recogniser's words for most of them.
        heard = [item for item in ITEMS if item in joined]
        checks.check("the drafts hold the spoken items", len(titles) >= len(ITEMS) - 1
                     and len(heard) >= len(ITEMS) - 1, titles)
        time.sleep(0.6)
        shot("drafts")
        a11y.press(app, "Aprovar", "push button")
        time.sleep(2.0)
        db = sqlite3.connect(os.path.join(data, "planning.sqlite"))
        try:
            stored = [row[0] for row in db.execute("SELECT title FROM tasks")]
        finally:
            db.close()
        checks.check("the approved drafts are tasks", len(stored) >= len(titles), stored)

        # Another note, in the main window's initial size.
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        planner.wait_until_gone(app, "Conversa com a Mavi", timeout=10)
        resize(800, 600)
        speak(app, proc, checks, pulse_env, short)
        shot("transcribing-800x600")
        reach_mavi(app, checks)
        checks.check("the second note reaches Mavi too",
                     wait_label(app, lambda n: "pao" in folded(n), 30) is not None,
                     labels_showing(app))
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        planner.wait_until_gone(app, "Conversa com a Mavi", timeout=10)
        maximize()

        # The settings' "Voz" section.
        a11y.press(app, "Menu")
        a11y.press(app, "Configurações")
        a11y.find(app, "Voz", timeout=20)
        installed = wait_label(app, lambda n: n.startswith("Instalado:"), 10)
        checks.check("the section shows the model installed and its size",
                     bool(installed and "Preciso" in installed and " MB" in installed), installed)
        checks.check("and offers a faster one", wait_label(
            app, lambda n: n.startswith("Mais rápido:"), 5) is not None)
        checks.check("a model file can be chosen", a11y.exists(app, "Escolher arquivo do modelo…"))
        checks.check("and the model removed", a11y.exists(app, "Remover"))
        time.sleep(0.6)
        shot("settings")
        # The file dialog speaks Portuguese too.
        a11y.press(app, "Escolher arquivo do modelo…")
        chooser = a11y.find(app, "Escolher", "push button", timeout=15)
        checks.check("a file dialog opens to choose the model", chooser is not None)
        time.sleep(0.8)
        shot("file-dialog")
        english = [n for n in labels_showing(app) + [b.name for b in a11y.all_named(app, "Cancel")]
                   if n in ("Filter", "File name", "Open", "Cancel")]
        checks.check("with no English words", not english, english)
        subprocess.run(["xdotool", "key", "Escape"], check=False)
        time.sleep(0.8)
        resize(800, 600)
        # The dialog scrolls at this size: down to the section.
        xdo("mousemove", 400, 300)
        for _ in range(8):
            xdo("click", 5)
        time.sleep(0.6)
        shot("settings-800x600")
    except Exception as error:  # noqa: BLE001 - reported as a failed check
        checks.check("walk completed", False, repr(error))
        screenshot(os.path.join(shots, "voice-failure.png"))
    finally:
        output = output_of(proc)
        pulse.terminate()
        if checks.failed:
            print(output)
        shutil.rmtree(home, ignore_errors=True)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
