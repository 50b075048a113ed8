"""Mavi in the app: how long a typed 10-item brain dump takes from "Enviar"
to the draft card on screen (embedded service on loopback, the app's own
marks), and how much the app's PSS grows when the sheet opens a 200-message
conversation.

Usage: assistant.py BUILD_DIR"""
import os
import queue
import shutil
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "e2e"))

import accessibility as a11y  # noqa: E402
import planner  # noqa: E402

BAR = "Descarregue suas obrigações aqui…"
DUMP = ("amanha: 8h academia, 10hs reuniao com a Carla, revisar o contrato por 1h30, almoco com a "
        "Bia meio-dia e meia, ligar pro contador, depois do almoco ir no banco, pagar a fatura do "
        "cartao, fim da tarde caminhada uns 40 min, a noite lavar a louca e responder os emails")
RUNS = 5


def pss_mib(pid):
    with open(f"/proc/{pid}/smaps_rollup") as f:
        for line in f:
            if line.startswith("Pss:"):
                return int(line.split()[1]) / 1024
    return 0.0


LOG = []


def marks(proc):
    """The app's timed marks, as they come."""
    lines = queue.Queue()

    def read():
        for line in proc.stdout:
            parts = line.split()
            if len(parts) == 2 and parts[0].startswith("mavi-") and parts[1].isdigit():
                lines.put((parts[0], int(parts[1])))
            else:
                LOG.append(line)
    threading.Thread(target=read, daemon=True).start()
    return lines


def next_mark(lines, name, timeout=30):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        try:
            mark, at = lines.get(timeout=max(0.1, end - time.monotonic()))
        except queue.Empty:
            break
        if mark == name:
            return at
    raise TimeoutError(f"no {name} mark")


def seed_long_conversation(service):
    """100 turns: 200 messages, Mavi's with drafts of their own."""
    conversation = service.call("POST", "/agent/conversations")
    cid = conversation["id"]
    for i in range(100):
        service.call("POST", f"/agent/conversations/{cid}/messages",
                     {"content": f"amanha as {8 + i % 10}h tarefa {i} e depois ligar pro banco",
                      "previewMode": True})
    listing = service.call("GET", "/agent/conversations?page=1&limit=20")
    items = listing.get("items", listing.get("conversations", [])) if isinstance(listing, dict) else listing
    title = next((c.get("title") for c in items if c.get("id") == cid), None)
    return title or "Sem título"


def main():
    build = os.path.abspath(sys.argv[1])
    home = tempfile.mkdtemp(prefix="orvalo-bench-")
    service = planner.Service(os.path.join(build, "bin", "orvalo-service"), home)
    proc = None
    try:
        service.onboarded_user()
        long_title = seed_long_conversation(service)
        os.environ["ORVALO_BENCH_FIRST_FRAME"] = "2"
        proc = planner.start_app(os.path.join(build, "bin", "orvalo"), home, service.base, read_output=False)
        lines = marks(proc)
        app = a11y.app_root()
        planner.sign_in(app)
        a11y.find(app, BAR, timeout=20)
        time.sleep(2)

        # Send to drafts on screen, a new conversation each time.
        times = []
        for _ in range(RUNS):
            a11y.type_into(app, BAR, DUMP)
            subprocess.run(["xdotool", "key", "Return"], check=True)
            sent = next_mark(lines, "mavi-send")
            shown = next_mark(lines, "mavi-drafts-shown")
            times.append(shown - sent)
            a11y.find(app, "Conversa com a Mavi", "dialog", timeout=10)
            a11y.press(app, "Nova conversa")
            subprocess.run(["xdotool", "key", "Escape"], check=True)
            time.sleep(1)
        # PSS before and after the sheet opens the long conversation (the
        # sheet itself has been up before, so the growth is the conversation's).
        before = pss_mib(proc.pid)
        a11y.find(app, BAR).queryComponent().grabFocus()
        time.sleep(0.5)
        a11y.press(app, "Expandir")
        a11y.find(app, "Conversa com a Mavi", "dialog", timeout=10)
        a11y.press(app, "Histórico de conversas")
        a11y.press(app, long_title, timeout=10)
        time.sleep(4)
        after = pss_mib(proc.pid)
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        time.sleep(1)

        print("| figure | value | goal |")
        print("|---|---|---|")
        print(f"| send → drafts shown, 10-item dump (median of {RUNS}) | {statistics.median(times):.0f} ms "
              f"(min {min(times)}, max {max(times)}) | ≤ 300 ms |")
        print(f"| PSS growth, sheet with a 200-message conversation | {after - before:+.1f} MB | ≤ 15 MB |")
    except Exception:
        print("".join(LOG[-40:]))
        raise
    finally:
        if proc:
            planner.stop_app(proc)
        service.stop()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
