#!/usr/bin/env python3
"""Builds Orvalo's releases from a build tree.

  release.py package --config BUILD/packaging/release.json
      the relocatable package orvalo-VERSION-linux-x86_64.tar.gz (the app and
      the service with the project's own modules; Qt and the rest come from
      Debian's packages), signed with minisign, and the release manifest
      latest.json, in BUILD/release/ (with the screenshots to publish beside it)
  release.py deb --config BUILD/packaging/release.json
      orvalo_VERSION_amd64.deb, then lintian, appstreamcli validate and
      desktop-file-validate on what it holds

The version is the CMake project's; the release notes come from
packaging/release-notes.md. Options for other builds of the same tree (the
end-to-end walk packages a "next" release): --program NAME=PATH, --version,
--notes, --out, --base-url, --key, --no-screenshots.
"""
import argparse
import base64
import datetime
import gzip
import hashlib
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tarfile
import xml.sax.saxutils

HERE = os.path.dirname(os.path.abspath(__file__))

# The screenshots the AppStream metadata shows, made by the end-to-end walks
# into build/screenshots/ (the test that makes each, its captions).
SCREENSHOTS = [
    ("grid-7-days.png", "e2e_grid", "The seven-day time grid with the week's tasks and events",
     "A grade de sete dias com as tarefas e os eventos da semana"),
    ("daylist-one-day.png", "e2e_daylist", "The day as a list of morning, afternoon and evening",
     "O dia em lista, com manhã, tarde e noite"),
    ("mavi-sheet-drafts.png", "e2e_assistant", "Mavi proposing tasks from a brain dump",
     "A Mavi propondo tarefas a partir de uma lista falada"),
]

# Run-time packages the libraries do not name: the QML modules the interface
# imports, the SQLite driver of Qt SQL. The rest comes from dpkg-shlibdeps.
RUNTIME_DEPENDS = [
    "qml6-module-qtqml",
    "qml6-module-qtqml-models",
    "qml6-module-qtqml-workerscript",
    "qml6-module-qtquick",
    "qml6-module-qtquick-controls",
    "qml6-module-qtquick-layouts",
    "qml6-module-qtquick-shapes",
    "qml6-module-qtquick-templates",
    "qml6-module-qtquick-window",
    "qml6-module-qt-labs-qmlmodels",
    "libqt6sql6-sqlite",
]
# Titles may carry emoji: without a colour emoji font they show as boxes.
RECOMMENDS = ["gstreamer1.0-plugins-base", "gstreamer1.0-plugins-good", "xdg-utils",
              "fonts-noto-color-emoji"]
SUGGESTS = ["libqt6sql6-psql"]

def fail(message):
    print(f"release: {message}", file=sys.stderr)
    sys.exit(1)


def run(*args, **kwargs):
    try:
        return subprocess.run(args, check=True, **kwargs)
    except FileNotFoundError:
        fail(f"{args[0]} is not installed (make deps installs it)")
    except subprocess.CalledProcessError as error:
        fail(f"{' '.join(map(str, args))} failed ({error.returncode})")


def load_config(path, options):
    with open(path) as f:
        config = json.load(f)
    if options.version:
        config["version"] = options.version
    for item in options.program or []:
        name, _, program = item.partition("=")
        if name not in config["programs"]:
            fail(f"--program: no program named {name}")
        config["programs"][name] = os.path.abspath(program)
    config["out"] = os.path.abspath(options.out or os.path.join(config["build_dir"], "release"))
    if options.base_url is not None:
        config["base_url"] = options.base_url
    config["signing_key"] = options.key or config["signing_key"]
    config["notes_override"] = options.notes
    return config


def release_notes(config):
    """[(version, date, [items])], newest first, from release-notes.md."""
    releases = []
    with open(os.path.join(HERE, "release-notes.md"), encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            m = re.match(r"^## (\S+) \((\d{4}-\d{2}-\d{2})\)$", line)
            if m:
                releases.append((m.group(1), m.group(2), []))
            elif line.startswith("- ") and releases:
                releases[-1][2].append(line[2:].strip())
    if config["notes_override"]:
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        releases = [r for r in releases if r[0] != config["version"]]
        releases.insert(0, (config["version"], today, [config["notes_override"]]))
    if not any(r[0] == config["version"] for r in releases):
        fail(f"packaging/release-notes.md has no notes for {config['version']}")
    return releases


def release_time():
    """When the release is made: SOURCE_DATE_EPOCH when set (reproducible builds)."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    now = (datetime.datetime.fromtimestamp(int(epoch), datetime.timezone.utc) if epoch
           else datetime.datetime.now(datetime.timezone.utc))
    return now.replace(microsecond=0)


def base_url(config):
    """Where the release's files are published; empty when nobody said."""
    if config["base_url"]:
        return config["base_url"].rstrip("/")
    manifest = config["manifest_url"]
    return manifest.rsplit("/", 1)[0] if manifest else ""


def media_url(config):
    return base_url(config) or config["homepage"].rstrip("/") + "/releases"


def fill(template, values):
    with open(os.path.join(HERE, template), encoding="utf-8") as f:
        text = f.read()
    for key, value in values.items():
        text = text.replace(f"@{key}@", value)
    leftover = re.search(r"@[A-Z_]+@", text)
    if leftover:
        fail(f"{template}: {leftover.group(0)} has no value")
    return text


def write(path, text, mode=0o644):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    os.chmod(path, mode)


def desktop_entry(config, exec_line):
    return fill("orvalo.desktop.in", {"EXEC": exec_line, "APP_ID": config["app_id"]})


def metainfo(config, releases):
    esc = xml.sax.saxutils.escape
    shots = []
    for i, (name, _, english, portuguese) in enumerate(SCREENSHOTS):
        kind = ' type="default"' if i == 0 else ""
        shots.append(f"    <screenshot{kind}>\n"
                     f"      <caption>{esc(english)}</caption>\n"
                     f"      <caption xml:lang=\"pt-BR\">{esc(portuguese)}</caption>\n"
                     f"      <image>{esc(media_url(config))}/screenshots/{name}</image>\n"
                     f"    </screenshot>")
    entries = []
    for version, date, items in releases:
        notes = "\n".join(f"          <li>{esc(item)}</li>" for item in items)
        entries.append(f"    <release version=\"{version}\" date=\"{date}\">\n"
                       f"      <description>\n        <ul>\n{notes}\n        </ul>\n"
                       f"      </description>\n    </release>")
    return fill("orvalo.metainfo.xml.in", {
        "APP_ID": config["app_id"], "HOMEPAGE": config["homepage"],
        "SCREENSHOTS": "\n".join(shots),
        "RELEASES": "\n".join(entries)})


def icons(config):
    """The hicolor icons, drawn once per build from the logo mark."""
    folder = os.path.join(config["build_dir"], "packaging", "icons")
    marker = os.path.join(folder, "512x512", "apps", config["app_id"] + ".png")
    if not os.path.exists(marker) or os.path.getmtime(marker) < os.path.getmtime(config["icon_render"]):
        # Drawn aside and moved into place: two releases made at once never
        # see half a set.
        drawing = f"{folder}.{os.getpid()}"
        shutil.rmtree(drawing, ignore_errors=True)
        run(config["icon_render"], drawing, config["app_id"],
            env=dict(os.environ, QML_IMPORT_PATH=config["qml_import_path"]))
        shutil.rmtree(folder, ignore_errors=True)
        try:
            os.rename(drawing, folder)
        except OSError:
            shutil.rmtree(drawing, ignore_errors=True)
    return folder


def dependencies(config, binaries):
    """The Debian packages the binaries need (dpkg-shlibdeps) and the rest."""
    work = os.path.join(config["out"], "shlibdeps")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "debian"))
    write(os.path.join(work, "debian", "control"),
          "Source: orvalo\n\nPackage: orvalo\nArchitecture: any\n")
    out = run("dpkg-shlibdeps", "-O", *[f"-e{b}" for b in binaries], cwd=work,
              capture_output=True, text=True).stdout
    found = re.search(r"shlibs:Depends=(.*)", out)
    if not found:
        fail("dpkg-shlibdeps named no dependencies")
    return [d.strip() for d in found.group(1).split(",") if d.strip()] + RUNTIME_DEPENDS


def stage(config, releases):
    """The release's folder, as the package and the .deb hold it."""
    name = f"orvalo-{config['version']}-{config['target']}"
    root = os.path.join(config["out"], "stage", name)
    shutil.rmtree(root, ignore_errors=True)
    for sub in ("bin", "lib"):
        os.makedirs(os.path.join(root, sub))
    for program, path in config["programs"].items():
        run("strip", "--strip-unneeded", "-o", os.path.join(root, "bin", program), path)
    for module in config["modules"]:
        target = os.path.join(root, "lib", os.path.basename(module))
        run("strip", "--strip-unneeded", "-o", target, module)
        os.chmod(target, 0o644)
    app_id = config["app_id"]
    share = os.path.join(root, "share")
    write(os.path.join(share, "applications", app_id + ".desktop"), desktop_entry(config, "orvalo"))
    write(os.path.join(share, "metainfo", app_id + ".metainfo.xml"), metainfo(config, releases))
    shutil.copytree(icons(config), os.path.join(share, "icons", "hicolor"))
    binaries = [os.path.join(root, "bin", p) for p in config["programs"]] + \
               [os.path.join(root, "lib", os.path.basename(m)) for m in config["modules"]]
    depends = dependencies(config, binaries)
    names = sorted({re.split(r"[\s(]", d)[0] for d in depends})
    write(os.path.join(share, "orvalo", "depends.txt"), "\n".join(names) + "\n")
    values = {"APP_ID": app_id, "VERSION": config["version"]}
    write(os.path.join(share, "orvalo", "launcher"), fill("launcher.in", values), 0o755)
    write(os.path.join(root, "install.sh"), fill("install.sh.in", values), 0o755)
    write(os.path.join(root, "LEIA-ME.txt"), fill("LEIA-ME.txt.in", values))
    return root, depends


def tar_package(root, path, when):
    """A gzip-compressed tar of `root` with one top folder, the same bytes for
    the same files (sorted names, no owners, one time)."""
    top = os.path.basename(root)
    stamp = int(when.timestamp())

    def entry(info):
        info.uid = info.gid = 0
        info.uname = info.gname = "root"
        info.mtime = stamp
        if info.isfile() or info.isdir():
            info.mode = 0o755 if info.isdir() or info.mode & 0o111 else 0o644
        return info

    buffer = io.BytesIO()
    with tarfile.open(fileobj=buffer, mode="w", format=tarfile.PAX_FORMAT) as tar:
        for folder, dirs, files in os.walk(root):
            dirs.sort()
            rel = os.path.relpath(folder, root)
            arc = top if rel == "." else f"{top}/{rel}"
            tar.add(folder, arcname=arc, recursive=False, filter=entry)
            for name in sorted(files):
                tar.add(os.path.join(folder, name), arcname=f"{arc}/{name}", filter=entry)
    with open(path, "wb") as f, gzip.GzipFile(fileobj=f, mode="wb", mtime=stamp, filename="") as gz:
        gz.write(buffer.getvalue())


def public_key_line(config):
    """The key line `minisign -P` takes, from the setting the app trusts."""
    setting = config["public_key"].strip()
    if not setting:
        fail("no update public key: set ORVALO_UPDATE_PUBLIC_KEY (or install minisign for a test key)")
    try:
        text = base64.b64decode(setting, validate=True).decode("utf-8")
    except (ValueError, UnicodeDecodeError):
        text = ""
    if text.startswith("untrusted comment:"):
        return text.splitlines()[1].strip()
    return setting


def package(config):
    releases = release_notes(config)
    when = release_time()
    root, _ = stage(config, releases)
    name = os.path.basename(root) + ".tar.gz"
    tarball = os.path.join(config["out"], name)
    tar_package(root, tarball, when)

    key = config["signing_key"]
    if not key:
        fail("no signing key: set ORVALO_RELEASE_KEY to the release's minisign secret key")
    if key.startswith(os.path.join(config["build_dir"], "update-keys")):
        print("release: signing with this build tree's test key; not for publishing")
    signature = tarball + ".minisig"
    comment = f"orvalo {config['version']} {config['target']} {name}"
    run(config["minisign"], "-S", "-s", key, "-m", tarball, "-x", signature, "-t", comment)
    # Signed with the key the app trusts, or it is no release.
    run(config["minisign"], "-V", "-q", "-P", public_key_line(config), "-m", tarball, "-x", signature)

    with open(signature, "rb") as f:
        signed = base64.b64encode(f.read()).decode("ascii")
    base = base_url(config)
    notes = next(items for version, _, items in releases if version == config["version"])
    manifest = {
        "version": config["version"],
        "notes": "\n".join(notes),
        "pub_date": when.strftime("%Y-%m-%dT%H:%M:%SZ"),
        "platforms": {
            config["target"]: {
                "url": f"{base}/{name}" if base else name,
                "signature": signed,
                "size": os.path.getsize(tarball),
            }
        },
    }
    write(os.path.join(config["out"], "latest.json"), json.dumps(manifest, indent=2, ensure_ascii=False) + "\n")
    if config["with_screenshots"]:
        publish_screenshots(config)
    digest = hashlib.sha256(open(tarball, "rb").read()).hexdigest()
    print(f"{tarball}\n  {os.path.getsize(tarball)} bytes, sha256 {digest}\n{signature}\n"
          f"{os.path.join(config['out'], 'latest.json')}")


def screenshots(config):
    """build/screenshots/, made by the end-to-end walks when missing."""
    folder = os.path.join(config["build_dir"], "screenshots")
    missing = [test for name, test, _, _ in SCREENSHOTS if not os.path.exists(os.path.join(folder, name))]
    if missing:
        print(f"release: making the screenshots ({', '.join(missing)})")
        run("ctest", "--test-dir", config["build_dir"], "--output-on-failure",
            "-R", "^(" + "|".join(missing) + ")$")
    return folder


def publish_screenshots(config):
    folder = screenshots(config)
    target = os.path.join(config["out"], "screenshots")
    os.makedirs(target, exist_ok=True)
    for name, _, _, _ in SCREENSHOTS:
        shutil.copy2(os.path.join(folder, name), os.path.join(target, name))


def gzip_file(source, target):
    with open(source, "rb") as f:
        data = f.read()
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f, gzip.GzipFile(fileobj=f, mode="wb", mtime=0, filename="",
                                                compresslevel=9) as gz:
        gz.write(data)
    os.chmod(target, 0o644)


def indented(path):
    """A licence text as a copyright file's paragraph: one space in, "." for blank lines."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().strip("\n").splitlines()
    return "\n".join(" " + line if line.strip() else " ." for line in lines)


def changelog(config, releases):
    """The Debian changelog, from the release notes."""
    maintainer = f"Orvalo <{config['support_email']}>"
    out = []
    for version, date, items in releases:
        when = datetime.datetime.strptime(date, "%Y-%m-%d").replace(hour=12, tzinfo=datetime.timezone.utc)
        out.append(f"orvalo ({version}) stable; urgency=medium\n")
        out.extend(wrap_items(items, 79, "  * ", "    "))
        out.append(f"\n -- {maintainer}  {when.strftime('%a, %d %b %Y %H:%M:%S %z')}\n")
    return "\n".join(out)


def wrap_items(items, width, first="* ", more="  "):
    """Bulleted items wrapped at `width`, continuation lines under the text."""
    lines = []
    for item in items:
        line = first
        for word in item.split():
            if len(line) + len(word) + 1 > width and line.strip():
                lines.append(line.rstrip())
                line = more
            line += word + " "
        lines.append(line.rstrip())
    return lines


def deb(config):
    releases = release_notes(config)
    staged, depends = stage(config, releases)
    version, app_id = config["version"], config["app_id"]
    name = f"orvalo_{version}_{config['deb_arch']}"
    root = os.path.join(config["out"], "deb", name)
    shutil.rmtree(root, ignore_errors=True)
    prefix = os.path.join(root, "usr", "lib", "orvalo")
    shutil.copytree(os.path.join(staged, "bin"), os.path.join(prefix, "bin"))
    shutil.copytree(os.path.join(staged, "lib"), os.path.join(prefix, "lib"))
    os.makedirs(os.path.join(root, "usr", "bin"))
    for program in config["programs"]:
        os.symlink(f"../lib/orvalo/bin/{program}", os.path.join(root, "usr", "bin", program))
    share = os.path.join(root, "usr", "share")
    write(os.path.join(share, "applications", app_id + ".desktop"), desktop_entry(config, "orvalo"))
    shutil.copytree(os.path.join(staged, "share", "metainfo"), os.path.join(share, "metainfo"))
    shutil.copytree(os.path.join(staged, "share", "icons"), os.path.join(share, "icons"))
    doc = os.path.join(share, "doc", "orvalo")
    fonts = os.path.join(config["source_dir"], "assets", "fonts")
    write(os.path.join(doc, "copyright"), fill("copyright", {
        "SUPPORT_EMAIL": config["support_email"],
        "OFL_TEXT": indented(os.path.join(fonts, "OFL-Marcellus.txt")),
        "EXPAT_TEXT": indented(config["whisper_license"])}))
    changes = os.path.join(config["out"], "deb", "changelog")
    write(changes, changelog(config, releases))
    gzip_file(changes, os.path.join(doc, "changelog.gz"))
    for page in ("orvalo.1", "orvalo-service.1"):
        gzip_file(os.path.join(HERE, page), os.path.join(share, "man", "man1", page + ".gz"))

    for folder, dirs, files in os.walk(root):
        os.chmod(folder, 0o755)
    size = 0
    sums = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        for file in sorted(files):
            path = os.path.join(folder, file)
            if os.path.islink(path):
                continue
            size += os.path.getsize(path)
            with open(path, "rb") as f:
                sums.append(f"{hashlib.md5(f.read()).hexdigest()}  {os.path.relpath(path, root)}")
    notes = next(items for v, _, items in releases if v == version)
    control = [
        "Package: orvalo",
        f"Version: {version}",
        f"Architecture: {config['deb_arch']}",
        f"Maintainer: Orvalo <{config['support_email']}>",
        f"Installed-Size: {(size + 1023) // 1024}",
        f"Depends: {', '.join(depends)}",
        f"Recommends: {', '.join(RECOMMENDS)}",
        f"Suggests: {', '.join(SUGGESTS)}",
        "Section: utils",
        "Priority: optional",
        f"Homepage: {config['homepage']}",
        "Description: day planner built around focus",
        " Orvalo collects tasks with a duration and a category, places them on a",
        " calendar (a day list or a time grid of one to seven days) and counts the",
        " active task down in a small window that floats above the others. Mavi,",
        " the planning assistant, turns a typed or spoken list into tasks.",
        " .",
        " This release:",
    ] + wrap_items(notes, 79, "  * ", "    ")
    write(os.path.join(root, "DEBIAN", "control"), "\n".join(control) + "\n")
    write(os.path.join(root, "DEBIAN", "md5sums"), "\n".join(sums) + "\n")
    package_path = os.path.join(config["out"], name + ".deb")
    run("dpkg-deb", "--root-owner-group", "-Zxz", "--build", root, package_path,
        stdout=subprocess.DEVNULL)
    if config["with_screenshots"]:
        publish_screenshots(config)
    check(config, package_path, root)
    print(package_path)


def check(config, package_path, root):
    """lintian on the .deb, appstreamcli and desktop-file-validate on what it holds."""
    app_id = config["app_id"]
    # Errors and warnings fail the release; nothing is suppressed.
    run("lintian", "--fail-on", "error,warning", "--info", package_path)
    run("appstreamcli", "validate", "--no-net", "--pedantic",
        os.path.join(root, "usr", "share", "metainfo", app_id + ".metainfo.xml"))
    run("desktop-file-validate", os.path.join(root, "usr", "share", "applications", app_id + ".desktop"))
    print("lintian, appstreamcli validate and desktop-file-validate: clean")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("command", choices=["package", "deb"])
    parser.add_argument("--config", required=True)
    parser.add_argument("--out")
    parser.add_argument("--program", action="append", metavar="NAME=PATH")
    parser.add_argument("--version")
    parser.add_argument("--notes")
    parser.add_argument("--base-url")
    parser.add_argument("--key")
    parser.add_argument("--no-screenshots", action="store_true")
    options = parser.parse_args()
    config = load_config(options.config, options)
    config["with_screenshots"] = not options.no_screenshots
    os.makedirs(config["out"], exist_ok=True)
    {"package": package, "deb": deb}[options.command](config)


if __name__ == "__main__":
    main()
