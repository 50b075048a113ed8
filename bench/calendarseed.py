"""A signed-in user with a full week, prepared in a fresh HOME before the
app starts: the embedded service's database seeded through a standalone
orvalo-service on the same file, the session file written as the app
writes it, and the page's local settings."""
import datetime
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from planner import EMAIL, PASSWORD, Service  # noqa: E402

APP_ID = "app.orvalo.planner"
CATEGORIES = ["Trabalho", "Casa", "Saúde", "Estudos", "Finanças",
              "Família", "Compras", "Projetos", "Leitura", "Esporte"]
COLORS = ["blue", "green", "purple", "orange", "pink", "indigo", "teal", "red", "yellow", "cyan"]


def week_slots(count, minutes, first_hour=8, last_hour=22):
    """`count` slots spread over the 7 days the grid shows (the week from the
    Sunday on or before today), inside the day window."""
    today = datetime.datetime.now().astimezone().replace(hour=0, minute=0, second=0, microsecond=0)
    today -= datetime.timedelta(days=(today.weekday() + 1) % 7)
    per_day = -(-count // 7)
    step = (last_hour - first_hour) * 60 // per_day
    for i in range(count):
        day, index = divmod(i, per_day)
        start = today + datetime.timedelta(days=day, hours=first_hour, minutes=index * step)
        yield start, start + datetime.timedelta(minutes=minutes)


def seed(service_binary, home, view="grid", days="7", tasks=300, slotted=250, events=250):
    data = os.path.join(home, "data", APP_ID)
    os.makedirs(data, exist_ok=True)
    service = Service(service_binary, data)
    try:
        service.call("POST", "/user", {"name": "Ana", "email": EMAIL, "password": PASSWORD})
        login = service.call("POST", "/user/login", {"email": EMAIL, "password": PASSWORD})
        service.token = login["access_token"]
        service.call("POST", "/user/onboarding/complete",
                     {"dayStartTime": "08:00", "dayEndTime": "22:00", "routines": [], "markComplete": True})
        for name, color in zip(CATEGORIES, COLORS):
            service.call("POST", "/categories", {"name": name, "color": color})
        slots = list(week_slots(slotted, 30))
        batch = []
        for i in range(tasks):
            task = {"title": f"Tarefa {i + 1}", "group": CATEGORIES[i % len(CATEGORIES)], "estimate": 30}
            if i < slotted:
                start, end = slots[i]
                task["schedule"] = {"startTime": start.isoformat(), "endTime": end.isoformat()}
            batch.append(task)
        service.call("POST", "/tasks/with-schedules", {"tasks": batch})
        service.call("POST", "/schedules/batch", {"schedules": [
            {"title": f"Evento {i + 1}", "type": CATEGORIES[i % len(CATEGORIES)],
             "startTime": start.isoformat(), "endTime": end.isoformat()}
            for i, (start, end) in enumerate(week_slots(events, 20))]})
    finally:
        service.stop()
    session = {"token": login["access_token"], "refresh_token": login["refresh_token"],
               "user": login["user"]}
    write_private(os.path.join(data, "auth_data.json"), json.dumps(session, separators=(",", ":")))
    # The introduction is marked as seen: the page is measured without it.
    write_private(os.path.join(data, "local_settings.json"), json.dumps(
        {"calendar_view_mode": view, "grid_day_count": days, "task_sidebar_open": "true",
         "intro_carousel_seen_v1:" + login["user"]["id"]: "true"}))


def write_private(path, text):
    fd = os.open(path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(text)
