"""A new user signs up and goes through the first onboarding steps; the
answers reach the planning service and the session survives a restart."""
import os
import sqlite3
import sys
import tempfile
import time
from datetime import date

import accessibility as a11y
from desktop import Checks, launch, output_of, screenshot

DUMP_FIELD = ("ex: amanhã tenho consulta às 10h, preciso terminar a proposta do Andrade, "
              "comprar presente da minha mãe e responder o Pedro…")
DUMP = "amanha tenho consulta as 10h e preciso responder o Pedro amanha"


def start(app, home):
    # What Mavi proposes depends on the hour: the app's clock (and its
    # embedded service's) starts at 10:00 today whenever the test runs.
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"),
               LD_PRELOAD="/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1",
               FAKETIME="@" + date.today().isoformat() + " 10:00:00",
               FAKETIME_DONT_FAKE_MONOTONIC="1", FAKETIME_DONT_RESET="1")
    return launch([app], env)


def showing_names(app):
    names = []
    for node in a11y._walk(app):
        try:
            if node.name and a11y.showing(node):
                names.append(node.name)
        except Exception:
            continue
    return names


def stop(proc):
    return output_of(proc)


def main():
    app_path, shots = sys.argv[1], sys.argv[2]
    checks = Checks()
    home = tempfile.mkdtemp(prefix="orvalo-e2e-")
    shot = lambda name: screenshot(os.path.join(shots, f"onboarding-{name}.png"))

    proc = start(app_path, home)
    output = ""
    try:
        app = a11y.app_root()
        a11y.find(app, "Começar", "push button", timeout=20)
        shot("welcome")
        a11y.press(app, "Começar")  # waits until it is enabled (1.1 s)
        a11y.find(app, "Bem-vindo(a)")
        shot("auth-login")
        # Drawn as off until something is typed, and off on the bus too.
        checks.check("\"Entrar\" reads as disabled before anything is typed",
                     not a11y.enabled(a11y.find(app, "Entrar", "push button")))
        a11y.press(app, "Criar conta")  # the mode switch
        a11y.find(app, "Crie sua conta")
        a11y.type_into(app, "seu@email.com", "ana@orvalo.test")
        a11y.type_into(app, "senha", "segredo1")
        a11y.type_into(app, "confirmar senha", "segredo1")
        a11y.press(app, "Li e aceito a Política de Privacidade.", "check box")
        shot("auth-signup")
        a11y.press(app, "Criar conta", "push button")

        a11y.find(app, "Como posso te chamar?", timeout=20)
        checks.check("sign-up leads to the name step", True)
        checks.check("no welcome after signing in", not a11y.exists(app, "Começar"))
        a11y.type_into(app, "seu primeiro nome", "Ana")
        shot("name")
        a11y.press(app, "Continuar")

        a11y.find(app, "Seu telefone")
        a11y.type_into(app, "(31) 99999-9999", "31999998888")
        shot("phone")
        a11y.press(app, "Continuar")

        a11y.find(app, "Quando começa e termina seu dia?")
        shot("day")
        a11y.press(app, "Continuar")

        a11y.find(app, "Intervalos de pausa")
        a11y.press(app, "+ Adicionar pausa")
        shot("pauses")
        a11y.press(app, "Continuar")

        a11y.find(app, "Me fala: o que você tem pra fazer hoje ou amanhã?", timeout=15)
        checks.check("saving the pauses moves on", not a11y.exists(app, "Erro ao salvar suas preferências"))
        shot("braindump")
        a11y.type_into(app, DUMP_FIELD, DUMP)
        a11y.press(app, "Enviar", "push button")
        a11y.find(app, "Confirmar e montar meu dia", "push button", timeout=30)
        time.sleep(0.6)  # the message's entrance
        shot("braindump-drafts")
        a11y.press(app, "Confirmar e montar meu dia", "push button")

        a11y.find(app, "Deixa comigo, Ana…", timeout=20)
        shot("building-loader")
        a11y.find(app, "Entrar no meu dia", "push button", timeout=25, need_enabled=True)
        time.sleep(1.5)  # the rows come in one after the other
        shot("building")
        rows = [name for name in showing_names(app) if name.startswith("Consulta")]
        checks.check("the built day lists the approved tasks", rows, showing_names(app))
        checks.check("the tasks are tomorrow's", a11y.exists(app, "sem data definida") or
                     any(name.startswith("Amanhã · ") for name in showing_names(app)), showing_names(app))
        a11y.press(app, "Entrar no meu dia", "push button")

        # The calendar takes over, in the list, on the planned day.
        a11y.find(app, "Ocultar lista de tarefas", timeout=20)
        # The introduction comes once, right after the first day.
        a11y.find(app, "Alterne entre visão de Lista e calendário", timeout=10)
        checks.check("the introduction follows the first day", True)
        a11y.press(app, "Pular")
        end = time.monotonic() + 20
        while not any(n.startswith("Manhã (") for n in showing_names(app)) and time.monotonic() < end:
            time.sleep(0.3)
        checks.check("the calendar opens on the day list", any(n.startswith("Manhã (") for n in showing_names(app)))
        time.sleep(0.5)
        shot("first-day")
        names = showing_names(app)
        checks.check("the day list shows the approved task", any(n.startswith("Consulta") for n in names), names)

        # "Configurações": a later day window and an earlier lunch.
        a11y.press(app, "Menu")
        a11y.press(app, "Configurações")
        a11y.find(app, "Janela do dia", timeout=20)
        a11y.press(app, "Hora 07")
        a11y.press(app, "08")
        a11y.press(app, "Hora 12")
        a11y.press(app, "11")
        shot("settings")
        a11y.press(app, "Salvar", "push button")
        end = time.monotonic() + 10
        while a11y.exists(app, "Janela do dia") and time.monotonic() < end:
            time.sleep(0.2)
        checks.check("saving the settings closes the dialog", not a11y.exists(app, "Janela do dia"))
    except Exception as error:  # noqa: BLE001 - report and go on to the summary
        checks.check("the onboarding can be walked through", False, repr(error))
    finally:
        output = stop(proc)

    db = os.path.join(home, "data", "app.orvalo.planner", "planning.sqlite")
    try:
        conn = sqlite3.connect(db)
        user = conn.execute("SELECT name, phone, start_time, end_time, onboarding_completed_at FROM users "
                            "WHERE email = ?", ("ana@orvalo.test",)).fetchone()
        pauses = [row for row in conn.execute("SELECT name, start_time FROM routines ORDER BY name")]
        tasks = [row[0] for row in conn.execute("SELECT title FROM tasks")]
        conn.close()
        checks.check("the name and phone are saved", user is not None and user[0] == "Ana" and user[1] == "31999998888", user)
        checks.check("the onboarding is complete", user is not None and user[4], user)
        checks.check("the settings' day window is saved", user is not None and (user[2], user[3]) == ("08:00", "23:00"), user)
        checks.check("the pauses are saved", [p[0] for p in pauses] == ["Almoço", "Pausa"], pauses)
        checks.check("the settings moved lunch", ("Almoço", "11:00") in pauses, pauses)
        checks.check("the approved tasks are on the service", any(t.startswith("Consulta") for t in tasks), tasks)
    except sqlite3.Error as error:
        checks.check("the planning service's data can be read", False, repr(error))

    # A restart keeps the session and opens the calendar straight away.
    proc = start(app_path, home)
    try:
        app = a11y.app_root()
        a11y.find(app, "Ocultar lista de tarefas", timeout=20)
        checks.check("a restart keeps the session", not a11y.exists(app, "Começar"))
        checks.check("the first day is not asked again", not a11y.exists(app, "Como posso te chamar?"))
        shot("after-restart")
    except Exception as error:  # noqa: BLE001
        checks.check("a restart keeps the session", False, repr(error))
    finally:
        restart_output = stop(proc)

    if checks.failed:
        print(output)
        print(restart_output)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
