#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose one output is a null
# sink, so sound can be played on a machine without a sound card.
set -euo pipefail
dir=$(mktemp -d)
export XDG_RUNTIME_DIR=$dir PULSE_RUNTIME_PATH=$dir/pulse PULSE_SERVER=unix:$dir/pulse/native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --disallow-exit \
  --load="module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" \
  --load="module-null-sink sink_name=ci_null" >/dev/null 2>&1 &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$dir"' EXIT
for _ in $(seq 100); do
  [ -S "$dir/pulse/native" ] && break
  sleep 0.05
done
"$@"
