#!/usr/bin/env bash
# Usage: bench/intro/run.sh BUILD_DIR
# CPU of the app while the introduction plays each of its scenes over the
# calendar page, while its window is minimised, and once it is closed, on
# both scene graph back ends (virtual desktop; driven over the
# accessibility bus).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target orvalo orvalo-service >/dev/null
ORVALO_E2E_ACCESSIBILITY=1 ORVALO_DESKTOP_SCREEN=1920x1200x24 \
  "$here/../../tests/e2e/run-in-desktop.sh" /usr/bin/python3 "$here/intro.py" "$build"
