"""The introduction: a freshly onboarded user's first calendar page opens
under it; "Próximo" leads to the second slide, "Entendi" ends it and marks
it seen, so a restart does not show it again; the page's menu brings it
back from the first slide and "Pular" ends it."""
import json
import os
import sys
import tempfile
import time

import accessibility as a11y
import planner
from desktop import Checks, screenshot

SECOND_TITLE = "Aperte o play na tarefa para abrir o timer"
MARKER = "intro_carousel_seen_v1:"


def settings(home):
    path = os.path.join(home, "data", "app.orvalo.planner", "local_settings.json")
    try:
        with open(path) as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def main():
    app_path, service_path, shots = sys.argv[1], sys.argv[2], sys.argv[3]
    checks = Checks()
    folder = tempfile.mkdtemp(prefix="orvalo-e2e-intro-")
    home = os.path.join(folder, "home")
    shot = lambda name: screenshot(os.path.join(shots, f"intro-{name}.png"))
    service = planner.Service(service_path, folder)
    outputs = []
    proc = None
    try:
        user_id = service.onboarded_user()
        proc = planner.start_app(app_path, home, service.base)
        app = a11y.app_root()
        planner.sign_in(app, skip_intro=False)

        checks.check("the first calendar page opens under the introduction",
                     a11y.exists(app, planner.INTRO_TITLE))
        checks.check("the introduction is a dialog named by its slide",
                     a11y.find(app, planner.INTRO_TITLE, "dialog") is not None)
        checks.check("it starts on the first slide", a11y.exists(app, "1 de 2")
                     and a11y.find(app, "Próximo", "push button") is not None)
        # Past the zoom onto the view switch, in the calendar view.
        time.sleep(2.0)
        shot("view-switch")

        a11y.press(app, "Próximo", "push button")
        a11y.find(app, SECOND_TITLE)
        checks.check("the last slide offers \"Entendi\" and no \"Pular\"",
                     a11y.exists(app, "Entendi") and not a11y.exists(app, "Pular")
                     and a11y.exists(app, "2 de 2"))
        # The task window has risen and counts down.
        time.sleep(2.6)
        shot("play-timer")

        a11y.press(app, "Entendi", "push button")
        planner.wait_until_gone(app, SECOND_TITLE)
        checks.check("the user is marked as having seen it",
                     settings(home).get(MARKER + user_id) == "true", settings(home))

        a11y.press(app, "Menu")
        a11y.press(app, "Rever apresentação")
        a11y.find(app, planner.INTRO_TITLE)
        checks.check("\"Rever apresentação\" shows it again from the first slide",
                     a11y.exists(app, "Próximo") and a11y.exists(app, "1 de 2"))
        a11y.press(app, "Pular", "push button")
        planner.wait_until_gone(app, planner.INTRO_TITLE)
        checks.check("the page's controls answer again", a11y.find(app, "Menu", "push button") is not None)

        outputs.append(planner.stop_app(proc))
        proc = planner.start_app(app_path, home, service.base)
        app = a11y.app_root()
        a11y.find(app, planner.PAGE_MARK, timeout=30)
        time.sleep(1.0)
        checks.check("after a restart the page opens without it",
                     not a11y.exists(app, planner.INTRO_TITLE))
    except Exception as error:  # noqa: BLE001 - report and go on to the summary
        checks.check("the introduction can be walked through", False, repr(error))
    finally:
        if proc:
            outputs.append(planner.stop_app(proc))
        service.stop()

    if checks.failed:
        print("\n".join(outputs))
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
