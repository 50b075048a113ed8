"""Planning with Mavi in the main window: a brain dump typed into the bar
opens the sheet, her drafts are edited and approved onto the plan, the
history lists the conversation, and a voice note is recorded from a
PulseAudio sine source and transcribed by a fake backend."""
import http.server
import json
import os
import subprocess
import sys
import tempfile
import threading
import time

import accessibility as a11y
import planner
from desktop import Checks, screenshot

# xdotool types ASCII reliably; Mavi reads dumps typed without accents too.
DUMP = "amanha tenho consulta as 10h, preciso terminar a proposta do Andrade e responder o Pedro"
SPOKEN = "comprar pão amanhã cedo"


class FakeTranscriber(http.server.BaseHTTPRequestHandler):
    """An OpenAI-compatible transcription endpoint that hears one sentence."""
    uploads = []

    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        FakeTranscriber.uploads.append((self.path, self.headers.get("Content-Type", ""), len(body)))
        answer = json.dumps({"text": SPOKEN}).encode()
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(answer)))
        self.end_headers()
        self.wfile.write(answer)

    def log_message(self, *args):
        pass


def start_pulseaudio(home):
    env = dict(os.environ, HOME=home, XDG_RUNTIME_DIR=home)
    proc = subprocess.Popen(
        ["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
         "--load=module-native-protocol-unix",
         "--load=module-null-sink sink_name=ci_null",
         "--load=module-sine-source source_name=ci_mic"],
        env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    socket_path = os.path.join(home, "pulse", "native")
    end = time.monotonic() + 15
    while time.monotonic() < end and not os.path.exists(socket_path):
        time.sleep(0.1)
    subprocess.run(["pactl", "set-default-source", "ci_mic"], env=env, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return proc


NOT_TITLES = {"Início", "Fim", "Responder pra Mavi…", "Descarregue aqui…",
              "Descarregue suas obrigações aqui…", "Orvalo", "Digite sua resposta…"}


def draft_title_fields(app):
    """The card's title fields: the editable texts that hold a title."""
    return [n for n in a11y._walk(app)
            if a11y.showing(n) and n.getRoleName() == "text" and n.name not in NOT_TITLES]


def mavi_said_or_user(app, text):
    return any(n.getRoleName() == "label" and n.name == text for n in a11y._walk(app))


def mavi_said(app, start):
    return any(n.getRoleName() == "label" and n.name.startswith(start) for n in a11y._walk(app))


def main():
    app_binary, shots = sys.argv[1], sys.argv[2]
    service_binary = os.path.join(os.path.dirname(app_binary), "orvalo-service")
    folder = tempfile.mkdtemp(prefix="orvalo-e2e-mavi-")
    checks = Checks()

    transcriber = http.server.ThreadingHTTPServer(("127.0.0.1", 0), FakeTranscriber)
    threading.Thread(target=transcriber.serve_forever, daemon=True).start()
    pulse = start_pulseaudio(folder)

    service = planner.Service(service_binary, folder, extra=[
        "--transcribe-url", f"http://127.0.0.1:{transcriber.server_address[1]}/v1"])
    service.onboarded_user()
    proc = planner.start_app(app_binary, folder, service.base,
                             env={"XDG_RUNTIME_DIR": folder})
    try:
        app = a11y.app_root()
        planner.sign_in(app)

        # An empty single day: the wide bar.
        bar = a11y.find(app, "Descarregue suas obrigações aqui…", timeout=20)
        checks.check("wide bar on a blank day", bar is not None)
        time.sleep(0.6)
        screenshot(os.path.join(shots, "mavi-bar-wide.png"))

        a11y.type_into(app, "Descarregue suas obrigações aqui…", DUMP)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        sheet = a11y.find(app, "Conversa com a Mavi", "dialog", timeout=10)
        checks.check("send opens the sheet", sheet is not None)
        a11y.find(app, "Aprovar", "push button", timeout=20)
        checks.check("Mavi answers in the sheet", mavi_said(app, "Organizei 3 tarefas"))
        fields = draft_title_fields(app)
        checks.check("three drafts in the card", len(fields) == 3, [f.name for f in fields])
        checks.check("the card's heading",
                     a11y.exists(app, "Encaixado no seu dia · precisa da sua confirmação"))

        # Edit the first draft's title.
        first = fields[0]
        first.queryComponent().grabFocus()
        time.sleep(0.2)
        subprocess.run(["xdotool", "key", "ctrl+a"], check=True)
        subprocess.run(["xdotool", "type", "--delay", "20", "Consulta com a Dra. Lima"], check=True)
        time.sleep(0.6)
        screenshot(os.path.join(shots, "mavi-sheet-drafts.png"))

        a11y.press(app, "Aprovar", "push button")
        a11y.find(app, "✓ Criou: Consulta com a Dra. Lima", timeout=15)
        checks.check("approval turns the card into action lines", True)
        time.sleep(1.0)
        tasks = service.call("GET", "/tasks/schedules")
        titles = {t["title"]: t for t in tasks}
        edited = titles.get("Consulta com a Dra. Lima")
        checks.check("the edited task is on the service", edited is not None, list(titles))
        checks.check("with its slot", bool(edited and edited.get("schedule")
                                           and edited["schedule"].get("startDate")))
        checks.check("all three drafts became tasks", len(tasks) == 3, list(titles))
        screenshot(os.path.join(shots, "mavi-sheet-approved.png"))

        a11y.press(app, "Histórico de conversas")
        a11y.find(app, "HOJE", timeout=5)
        checks.check("the history lists today's conversation", True)
        time.sleep(0.5)
        screenshot(os.path.join(shots, "mavi-history.png"))
        a11y.press(app, "Histórico de conversas")

        # Escape closes the sheet.
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        end = time.monotonic() + 5
        while time.monotonic() < end and a11y.exists(app, "Conversa com a Mavi"):
            time.sleep(0.2)
        checks.check("Escape closes the sheet", not a11y.exists(app, "Conversa com a Mavi"))
        time.sleep(0.8)
        screenshot(os.path.join(shots, "mavi-bar-after.png"))

        # A voice note from the bar.
        try:
            a11y.press(app, "Gravar áudio")
        except Exception:  # noqa: BLE001 - the first start loads the media stack; the reply may time out
            pass
        a11y.find(app, "Ouvindo", timeout=60)
        checks.check("recording shows the strip", True)
        # On a busy machine the media stack can take a while to deliver the
        # first audio: a recording stopped before that is empty, and dropped.
        end = time.monotonic() + 60
        while time.monotonic() < end and not any("audio is coming in" in line for line in proc.lines):
            time.sleep(0.2)
        checks.check("the microphone delivers audio", any("audio is coming in" in line for line in proc.lines))
        time.sleep(2.5)
        screenshot(os.path.join(shots, "mavi-recording-strip.png"))
        a11y.press(app, "Enviar", "push button")
        a11y.find(app, "Conversa com a Mavi", "dialog", timeout=60)
        end = time.monotonic() + 20
        while time.monotonic() < end and not mavi_said_or_user(app, SPOKEN):
            time.sleep(0.3)
        checks.check("the transcript opens the sheet and is sent", mavi_said_or_user(app, SPOKEN))
        time.sleep(1.0)
        screenshot(os.path.join(shots, "mavi-after-voice.png"))
        checks.check("one upload reached the backend", len(FakeTranscriber.uploads) == 1,
                     FakeTranscriber.uploads)
        if FakeTranscriber.uploads:
            path, kind, size = FakeTranscriber.uploads[0]
            checks.check("the upload carries audio", "multipart/form-data" in kind and size > 1000,
                         FakeTranscriber.uploads)
    except Exception as error:  # noqa: BLE001 - reported as a failed check
        checks.check("walk completed", False, repr(error))
        screenshot(os.path.join(shots, "mavi-failure.png"))
    finally:
        output = planner.stop_app(proc)
        service.stop()
        pulse.terminate()
        transcriber.shutdown()
        if checks.failed:
            print(output)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
