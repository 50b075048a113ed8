#!/usr/bin/env bash
# Usage: bench/service/run.sh BUILD_DIR [REQUESTS] [SECONDS]
# Prints requests/s and p50/p99 latency of the planning service on loopback (SQLite).
set -euo pipefail
build=${1:?usage: run.sh BUILD_DIR [REQUESTS] [SECONDS]}
requests=${2:-1000}
seconds=${3:-20}
bin="$build/bin/orvalo-service-bench"
if [ ! -x "$bin" ]; then
    cmake --build "$build" --target orvalo-service-bench >/dev/null
fi
echo "== planning service (SQLite, loopback, $(nproc) cores)"
QT_LOGGING_RULES="orvalo.*.info=false" "$bin" "$requests" "$seconds"
