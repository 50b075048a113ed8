#!/usr/bin/env bash
# Every benchmark of the project; prints its figures.
# Usage: bench/run.sh BUILD_DIR [--breakdown]   (--breakdown: where the PSS goes)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
here=$(cd "$(dirname "$0")" && pwd)

cmake --build "$build" --target orvalo orvalo-service orvalo-minimal-window orvalo-store-bench >/dev/null

echo "== start-up, memory and idle cost against a minimal Qt Quick window (virtual desktop)"
ORVALO_DESKTOP_SCREEN=1920x1200x24 "$here/../tests/e2e/run-in-desktop.sh" \
  /usr/bin/python3 "$here/startup.py" "$build" 5 "$@"

echo "== store models"
"$build/bin/orvalo-store-bench" --benchmark_min_time=0.2

for extra in "$here"/*/run.sh; do
  [ -x "$extra" ] || continue
  echo "== $(basename "$(dirname "$extra")")"
  "$extra" "$build"
done
