"""A Google Calendar linked to the seeded user, for the calendar page with
Google's events on it: the local stand-in of Google over https with a week
of events, and the link made before the app starts, through a standalone
orvalo-service on the app's database, the way a user's browser makes it.
The app then reads the events from the stand-in itself."""
import datetime
import json
import os
import re
import ssl
import subprocess
import tempfile
import urllib.request

import calendarseed
from planner import EMAIL, PASSWORD, Service

CLIENT_ID = "orvalo-bench.apps.standin"
CLIENT_SECRET = "bench-secret"
ACCOUNT = "ana.bench@gmail.test"
CALENDARS = [ACCOUNT, "trabalho@group.calendar.test"]


def week_events(count):
    """`count` timed events over the 7 days the grid shows, by turns in the
    account's two calendars."""
    return [{"account": ACCOUNT, "calendarId": CALENDARS[i % len(CALENDARS)],
             "summary": f"Google {i + 1}", "start": utc(start), "end": utc(end)}
            for i, (start, end) in enumerate(calendarseed.week_slots(count, 25))]


def utc(moment):
    return moment.astimezone(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.000Z")


class StandIn:
    """orvalo-google-standin over https for the whole run."""

    def __init__(self, binary, events=300):
        self.binary = binary
        self.folder = tempfile.mkdtemp(prefix="orvalo-bench-google-")
        seed = {"accounts": [{"email": ACCOUNT, "name": "Ana", "emailVerified": True}],
                "calendars": [{"account": ACCOUNT, "id": CALENDARS[1], "summary": "Trabalho"}],
                "events": week_events(events),
                "consent": {"mode": "allow", "account": ACCOUNT}}
        seed_file = os.path.join(self.folder, "seed.json")
        with open(seed_file, "w") as f:
            json.dump(seed, f)
        self.proc = subprocess.Popen(
            [binary, "--tls", self.folder, "--client-id", CLIENT_ID, "--client-secret", CLIENT_SECRET,
             "--seed", seed_file], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        match = re.match(r"Listening on (https://\S+)", self.proc.stdout.readline())
        if not match:
            self.stop()
            raise RuntimeError("the stand-in of Google did not start")
        self.base = match.group(1).rstrip("/")
        self.cert = os.path.join(self.folder, "cert.pem")
        self.urls = {"auth": "/o/oauth2/v2/auth", "token": "/token", "userinfo": "/v1/userinfo",
                     "calendar": "/calendar/v3", "revoke": "/revoke"}

    def service_arguments(self):
        args = ["--google-client-id", CLIENT_ID, "--google-ca-file", self.cert]
        for name, path in self.urls.items():
            args += [f"--google-{name}-url", self.base + path]
        return args

    def app_environment(self):
        env = {"ORVALO_GOOGLE_CLIENT_ID": CLIENT_ID, "ORVALO_GOOGLE_CLIENT_SECRET": CLIENT_SECRET,
               "ORVALO_GOOGLE_CA_FILE": self.cert}
        for name, path in self.urls.items():
            env[f"ORVALO_GOOGLE_{name.upper()}_URL"] = self.base + path
        return env

    def link(self, service_binary, home):
        """Links the seeded user's Google Calendar in the app's database."""
        data = os.path.join(home, "data", calendarseed.APP_ID)
        env = dict(os.environ, ORVALO_GOOGLE_CLIENT_SECRET=CLIENT_SECRET)
        service = Service(service_binary, data, extra=self.service_arguments(), env=env)
        try:
            service.token = service.call("POST", "/user/login",
                                         {"email": EMAIL, "password": PASSWORD})["access_token"]
            consent = service.call("GET", "/schedules/google/connect")["authUrl"]
            browsed = subprocess.run([self.binary, "--browse", consent, "--ca", self.cert],
                                     capture_output=True, text=True, timeout=60)
            if "Calendário Conectado!" not in browsed.stdout:
                raise RuntimeError(f"the Google link was not made: {browsed.stdout}{browsed.stderr}")
            if not service.call("GET", "/schedules/google/status")["isConnected"]:
                raise RuntimeError("the service does not see the Google link")
        finally:
            service.stop()

    def events_requests(self):
        """How many times the Calendar API was asked for events so far."""
        context = ssl.create_default_context(cafile=self.cert)
        request = urllib.request.Request(self.base + "/standin/stats", data=b"{}", method="POST")
        request.add_header("Content-Type", "application/json")
        with urllib.request.urlopen(request, timeout=10, context=context) as answer:
            return json.loads(answer.read())["eventsRequests"]

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
