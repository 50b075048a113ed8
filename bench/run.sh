#!/usr/bin/env bash
# Every benchmark of the project; prints its figures.
# Usage: bench/run.sh BUILD_DIR [--breakdown]   (--breakdown: where the PSS goes)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
shift || true
here=$(cd "$(dirname "$0")" && pwd)

cmake --build "$build" --target orvalo orvalo-bench-calendar orvalo-service orvalo-google-standin orvalo-minimal-window orvalo-store-bench orvalo-grid-bench orvalo-grid-frame-bench \
  orvalo-daylist-bench >/dev/null

# The release package, for the rows that start from a per-user install.
cmake --build "$build" --target orvalo-icon-render >/dev/null
python3 "$here/../packaging/release.py" package --config "$build/packaging/release.json" \
  --out "$build/bench/release" --no-screenshots >/dev/null
package=$(ls "$build"/bench/release/orvalo-*.tar.gz | head -n 1)

echo "== start-up, memory and idle cost against a minimal Qt Quick window (virtual desktop)"
ORVALO_BENCH_PACKAGE="$package" ORVALO_DESKTOP_SCREEN=1920x1200x24 "$here/../tests/e2e/run-in-desktop.sh" \
  /usr/bin/python3 "$here/startup.py" "$build" 5 "$@"

echo "== store models"
"$build/bin/orvalo-store-bench" --benchmark_min_time=0.2

echo "== time grid (budget: a 7-day week of 500 items laid out in 2 ms or less)"
"$build/bin/orvalo-grid-bench" --benchmark_min_time=0.2

echo "== time grid drag frame (budget: 8 ms of main-thread time per frame; 7-day week of 500 items, 1400x1000)"
echo "one card dragged by 5-minute steps and across days, on the render loop the app gets; the main thread's part"
echo "of a frame is the move, the polish and the sync, and the render too where no render thread draws it"
echo "| back end | frames drawn on | frames | main thread median (ms) | main thread p95 (ms) | to screen median (ms) | move (ms) | polish (ms) | sync (ms) | render (ms) | main-thread CPU (ms) | p95 within budget |"
echo "|---|---|---|---|---|---|---|---|---|---|---|---|"
ORVALO_DESKTOP_SCREEN=1920x1200x24 "$here/../tests/e2e/run-in-desktop.sh" \
  sh -c '"$1"; QT_QUICK_BACKEND=software "$1"' sh "$build/bin/orvalo-grid-frame-bench"

echo "== day list layout (budget: 2 ms for a 7-day week of 500 items)"
"$build/bin/orvalo-daylist-bench" --benchmark_min_time=0.2

for extra in "$here"/*/run.sh; do
  [ -x "$extra" ] || continue
  echo "== $(basename "$(dirname "$extra")")"
  "$extra" "$build"
done
