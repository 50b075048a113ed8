#!/usr/bin/env bash
# Every benchmark of the project; prints its figures. Usage: bench/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

echo "== start-up and memory of the app (5 runs, virtual desktop)"
"$here/../tests/e2e/run-in-desktop.sh" /usr/bin/python3 "$here/startup.py" "$build/bin/orvalo" 5

for extra in "$here"/*/run.sh; do
  [ -x "$extra" ] || continue
  echo "== $(basename "$(dirname "$extra")")"
  "$extra" "$build"
done
