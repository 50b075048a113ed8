#!/usr/bin/env bash
# Usage: bench/assistant/run.sh BUILD_DIR
# Mavi in the app: send → drafts shown for a 10-item dump, and the PSS growth of
# opening a 200-message conversation (virtual desktop, accessibility bus on).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target orvalo orvalo-service >/dev/null
ORVALO_E2E_ACCESSIBILITY=1 ORVALO_DESKTOP_SCREEN=1920x1200x24 \
  "$here/../../tests/e2e/run-in-desktop.sh" /usr/bin/python3 "$here/assistant.py" "$build"
