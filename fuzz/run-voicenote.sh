#!/usr/bin/env bash
# Fuzzes the voice-note decoders with libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer (Debian's clang), starting from the test fixtures.
# Usage: fuzz/run-voicenote.sh [SECONDS]   (default 60)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root="$here/.."
out="${FUZZ_BUILD:-$root/build/fuzz}"
mkdir -p "$out/corpus"
cp -n "$root"/tests/data/speech/*.ogg "$root"/tests/data/speech/*.webm "$out/corpus/"
flags="-std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -fPIC"
clang++ $flags -I"$root" -I/usr/include/webm $(pkg-config --cflags Qt6Core opusfile opus soxr) \
  "$here/voicenote.cpp" "$root/service/speech/voicenote.cpp" "$root/service/speech/resampler.cpp" \
  -o "$out/fuzz-voicenote" $(pkg-config --libs Qt6Core opusfile opus soxr) -lwebm
"$out/fuzz-voicenote" -max_total_time="${1:-60}" -max_len=65536 -rss_limit_mb=1024 \
  -print_final_stats=1 "$out/corpus"
