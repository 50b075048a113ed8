"""What make package publishes: a package that holds the app, the service and
the project's own modules only (Qt and the rest resolve to the system's
libraries), signed by the key the app trusts, and a manifest that says so.

Usage: check_release.py RELEASE_CONFIG OUT_DIR
"""
import base64
import datetime
import json
import os
import re
import subprocess
import sys
import tarfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "e2e"))
from desktop import Checks  # noqa: E402

RELEASE = os.path.join(HERE, "..", "..", "packaging", "release.py")


def main():
    config_path, out = sys.argv[1:3]
    with open(config_path) as f:
        config = json.load(f)
    checks = Checks()
    subprocess.run([sys.executable, RELEASE, "package", "--config", config_path, "--out", out,
                    "--no-screenshots", "--base-url", "https://downloads.orvalo.test/stable"],
                   check=True, stdout=subprocess.DEVNULL)
    top = f"orvalo-{config['version']}-{config['target']}"
    tarball = os.path.join(out, top + ".tar.gz")

    with tarfile.open(tarball) as tar:
        members = {m.name: m for m in tar.getmembers()}
    checks.check("one top folder named after the version and the target",
                 all(n == top or n.startswith(top + "/") for n in members), sorted(members)[:3])
    checks.check("no owner, no absolute or parent paths",
                 all(m.uid == 0 and m.gid == 0 and not m.name.startswith("/") and ".." not in m.name.split("/")
                     for m in members.values()))
    for program in ("bin/orvalo", "bin/orvalo-service", "install.sh", "share/orvalo/launcher"):
        member = members.get(f"{top}/{program}")
        checks.check(f"{program} is there and executable", member is not None and member.mode & 0o111)
    libraries = sorted(os.path.basename(n) for n in members if n.startswith(f"{top}/lib/") and members[n].isfile())
    checks.check("only the project's own modules are bundled",
                 libraries and all(re.fullmatch(r"liborvalo_[\w.-]+\.so", name) for name in libraries), libraries)
    stage = os.path.join(out, "stage", top)
    for program in ("orvalo", "orvalo-service"):
        ldd = subprocess.run(["ldd", os.path.join(stage, "bin", program)], capture_output=True, text=True).stdout
        checks.check(f"{program} finds every library on the system", "not found" not in ldd and
                     re.search(r"libQt6Core\.so\.6 => /(usr/)?lib/", ldd) is not None, ldd)
        checks.check(f"{program} is stripped", "not stripped" not in subprocess.run(
            ["file", "-L", os.path.join(stage, "bin", program)], capture_output=True, text=True).stdout)

    with open(os.path.join(out, "latest.json")) as f:
        manifest = json.load(f)
    entry = manifest["platforms"].get(config["target"], {})
    checks.check("the manifest names the project's version", manifest["version"] == config["version"])
    checks.check("with the release notes", manifest["notes"].strip() != "")
    checks.check("an RFC 3339 pub_date", re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", manifest["pub_date"])
                 and datetime.datetime.strptime(manifest["pub_date"], "%Y-%m-%dT%H:%M:%SZ") is not None)
    checks.check("the package's address under the release folder",
                 entry.get("url") == f"https://downloads.orvalo.test/stable/{top}.tar.gz", entry.get("url"))
    checks.check("its size", entry.get("size") == os.path.getsize(tarball))
    with open(tarball + ".minisig", "rb") as f:
        signature = f.read()
    checks.check("the signature is the minisig file, in base64",
                 base64.b64decode(entry.get("signature", "")) == signature)
    checks.check("signed prehashed, with the version in the trusted comment",
                 signature.split(b"\n")[1].startswith(b"RU") and
                 f"trusted comment: orvalo {config['version']} ".encode() in signature)
    key_text = base64.b64decode(config["public_key"]).decode()
    verified = subprocess.run([config["minisign"], "-V", "-q", "-P", key_text.splitlines()[1], "-m", tarball,
                               "-x", tarball + ".minisig"], capture_output=True, text=True)
    checks.check("it verifies with the key the app trusts", verified.returncode == 0, verified.stderr)
    return checks.finish()


if __name__ == "__main__":
    sys.exit(main())
