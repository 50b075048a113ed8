"""A per-user install of a release package in a fresh HOME, for the start-up
benchmark, and a local release manifest that offers nothing newer."""
import functools
import http.server
import json
import os
import shutil
import subprocess
import tarfile
import tempfile
import threading


class Install:
    """Unpacks the package once; `into(home)` installs it there with the
    package's own install.sh, as a user does."""

    def __init__(self, package):
        self.folder = tempfile.mkdtemp(prefix="orvalo-bench-package-")
        with tarfile.open(package) as tar:
            tar.extractall(self.folder)
        top = os.listdir(self.folder)[0]
        self.unpacked = os.path.join(self.folder, top)
        self.version = top.split("-")[1]
        with open(os.path.join(self.unpacked, "share", "applications", os.listdir(
                os.path.join(self.unpacked, "share", "applications"))[0])) as f:
            self.app_id = next(line.split("=", 1)[1].strip() for line in f if line.startswith("Icon="))
        # Each start runs the launcher of the HOME it is given, found
        # through the environment the benchmark sets.
        self.command = ["sh", "-c", f'exec "$XDG_DATA_HOME/{self.app_id}/app/orvalo"']

    def into(self, home):
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"))
        subprocess.run([os.path.join(self.unpacked, "install.sh")], env=env, check=True,
                       stdout=subprocess.DEVNULL)

    def __del__(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class ManifestServer:
    """latest.json on loopback, naming the installed version itself."""

    def __init__(self, version):
        self.folder = tempfile.mkdtemp(prefix="orvalo-bench-manifest-")
        with open(os.path.join(self.folder, "latest.json"), "w") as f:
            json.dump({"version": version, "notes": "", "pub_date": "2027-01-04T12:00:00Z",
                       "platforms": {"linux-x86_64": {"url": "orvalo.tar.gz", "signature": "x"}}}, f)

        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

        self.server = http.server.ThreadingHTTPServer(
            ("127.0.0.1", 0), functools.partial(Quiet, directory=self.folder))
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/latest.json"
