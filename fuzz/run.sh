#!/usr/bin/env bash
# Builds the fuzz targets with clang in their own build folder and runs each for
# a bounded time. Whatever breaks is written to fuzz/regressions/<target>/, which
# `make test` replays from then on.
#   FUZZ_SECONDS  time per target (default 60; 0 only replays the corpus)
#   FUZZ_TARGETS  targets to run (default: all)
#   FUZZ_JOBS     processes per target (default 1; more runs libFuzzer's fork mode)
#   FUZZ_BUILD    build folder (default build-fuzz)
#   FUZZ_CXX      compiler (default clang++-14)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
targets=${FUZZ_TARGETS:-"requestparser multipart fields jsonwriter"}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}
cxx=${FUZZ_CXX:-clang++-14}

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER="$cxx" -DORVALO_FUZZ=ON -DBUILD_TESTING=OFF
fi
cmake --build "$build" -j "$(nproc)" --target $(printf 'fuzz_%s ' $targets)

# A leak is a finding like a crash.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_LOGGING_RULES="*.debug=false"

failed=()
for target in $targets; do
  work="$build/corpus/$target"
  found="fuzz/regressions/$target"
  mkdir -p "$work" "$found"
  before=$(find "$found" -type f | wc -l)
  options=(-artifact_prefix="$found/" -timeout=10 -rss_limit_mb=2048 -max_len=4096
           -print_final_stats=1)
  if [ "$seconds" -eq 0 ]; then
    options+=(-runs=0)
  else
    options+=(-max_total_time="$seconds")
  fi
  [ "$jobs" -gt 1 ] && options+=(-fork="$jobs")
  echo "== $target: ${seconds}s"
  # New inputs go to the build's corpus; the seeds and regressions are only read.
  if ! "$build/bin/fuzz_$target" "${options[@]}" "$work" "fuzz/corpus/$target" "$found"; then
    failed+=("$target")
  fi
  after=$(find "$found" -type f | wc -l)
  if [ "$after" -gt "$before" ]; then
    echo "$target: $((after - before)) new input(s) in $found/: minimise, fix, keep"
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: broken: ${failed[*]}"
  exit 1
fi
echo "fuzz: nothing found"
