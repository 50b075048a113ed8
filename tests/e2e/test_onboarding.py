"""A new user signs up and goes through the first onboarding steps; the
answers reach the planning service and the session survives a restart."""
import os
import sqlite3
import subprocess
import sys
import tempfile
import time

import accessibility as a11y
from desktop import Checks, screenshot


def start(app, home):
    env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
               XDG_CONFIG_HOME=os.path.join(home, "config"))
    return subprocess.Popen([app], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)


def stop(proc):
    proc.terminate()
    try:
        return proc.communicate(timeout=15)[0]
    except subprocess.TimeoutExpired:
        proc.kill()
        return proc.communicate()[0]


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
        time.sleep(1.5)
        checks.check("saving the pauses shows no error", not a11y.exists(app, "Erro ao salvar suas preferências"))
    except Exception as error:  # noqa: BLE001 - report and go on to the summary
        checks.check("the onboarding can be walked through", False, repr(error))
    finally:
        output = stop(proc)

    db = os.path.join(home, "data", "app.orvalo.planner", "planning.sqlite")
    try:
        conn = sqlite3.connect(db)
        user = conn.execute("SELECT name, phone, start_time, end_time FROM users WHERE email = ?",
                            ("ana@orvalo.test",)).fetchone()
        pauses = [row[0] for row in conn.execute("SELECT name FROM routines ORDER BY name")]
        conn.close()
        checks.check("the name and phone are saved", user is not None and user[0] == "Ana" and user[1] == "31999998888", user)
        checks.check("the day window is saved", user is not None and (user[2], user[3]) == ("07:00", "23:00"), user)
        checks.check("the pauses are saved", pauses == ["", "Almoço"], pauses)
    except sqlite3.Error as error:
        checks.check("the planning service's data can be read", False, repr(error))

    # A restart keeps the session and resumes at the first unfinished step.
    proc = start(app_path, home)
    try:
        app = a11y.app_root()
        a11y.find(app, "Como posso te chamar?", timeout=20)
        checks.check("a restart keeps the session", not a11y.exists(app, "Começar"))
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
