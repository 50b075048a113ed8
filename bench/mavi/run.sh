#!/usr/bin/env bash
# Usage: bench/mavi/run.sh BUILD_DIR [google-benchmark options]
# Prints how long Mavi takes to read and plan a 10-item brain dump, typed, spoken and as a
# recogniser writes dictation down (the goal is 20 ms of
# service time), in process and through the service on loopback.
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [options]}
shift
bin="$build/bin/orvalo-mavi-bench"
if [ ! -x "$bin" ]; then
    cmake --build "$build" --target orvalo-mavi-bench >/dev/null
fi
QT_LOGGING_RULES="orvalo.*.info=false" "$bin" "$@"
