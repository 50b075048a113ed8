"""Every path the project's documents name in backticks exists.

Usage: checkpaths.py SOURCE_DIR

A name counts as a path when it has a slash and starts with one of the
repository's top-level entries (`build/` is made by the build and is left
out); a trailing `/` names a folder, `*` a pattern that must match something.
"""
import glob
import os
import re
import sys

DOCUMENTS = ["docs/ARCHITECTURE.md", "CONTRIBUTING.md", "README.md"]


def named_paths(text, roots):
    for name in re.findall(r"`([^`\s]+)`", text):
        name = name.rstrip(".,;:")
        head = name.split("/", 1)[0]
        if "/" in name and head in roots and head != "build" and "://" not in name:
            yield name


def main():
    source = os.path.abspath(sys.argv[1])
    roots = set(os.listdir(source))
    missing = []
    for document in DOCUMENTS:
        path = os.path.join(source, document)
        if not os.path.exists(path):
            missing.append(f"{document} itself")
            continue
        with open(path, encoding="utf-8") as f:
            text = f.read()
        for name in sorted(set(named_paths(text, roots))):
            target = os.path.join(source, name)
            if "*" in name:
                found = glob.glob(target)
            else:
                found = os.path.isdir(target) if name.endswith("/") else os.path.exists(target)
            if not found:
                missing.append(f"{document}: {name}")
    for line in missing:
        print("missing:", line)
    if missing:
        return 1
    print("every named path exists")
    return 0


if __name__ == "__main__":
    sys.exit(main())
