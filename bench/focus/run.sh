#!/usr/bin/env bash
# Usage: bench/focus/run.sh BUILD_DIR
# CPU and memory of the app with a task counting down in the task window and
# both windows open, next to a minimal Qt Quick window, on both scene graph
# back ends (virtual desktop; the task is started over the accessibility bus).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target orvalo orvalo-service orvalo-minimal-window >/dev/null
ORVALO_E2E_ACCESSIBILITY=1 ORVALO_DESKTOP_SCREEN=1920x1200x24 \
  "$here/../../tests/e2e/run-in-desktop.sh" /usr/bin/python3 "$here/focus.py" "$build"
