#!/usr/bin/env bash
# The local speech engine on 2 cores: for tiny, base and small, the real-time
# factor (transcription time / note length) of 10, 30 and 60 s notes of
# espeak-ng's Brazilian voice, the peak memory and the word error rate against
# the sentences spoken (folded as Mavi reads them; "10" and "dez" are one word).
# The models come from the hub as a user gets them (cached in the build tree).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
cmake --build "$build" --target orvalo-speech-bench >/dev/null
work="$build/bench-speech"
mkdir -p "$work"

# Notes of about 10, 30 and 60 s: the first sentences of the list.
note() {
  local seconds=$1 lines=$2
  local text="$work/note-$seconds.txt"
  head -n "$lines" "$here/sentences.txt" > "$text"
  if [ ! -s "$work/note-$seconds.ogg" ] || [ "$text" -nt "$work/note-$seconds.ogg" ]; then
    espeak-ng -v pt-br -s 150 -w "$work/note-$seconds.wav" -f "$text"
    gst-launch-1.0 -q filesrc location="$work/note-$seconds.wav" ! wavparse ! audioconvert \
      ! audioresample ! opusenc bitrate=24000 ! oggmux ! filesink location="$work/note-$seconds.ogg"
  fi
  echo "$work/note-$seconds.ogg=$text"
}
notes=("$(note 10 2)" "$(note 30 6)" "$(note 60 12)")

echo "taskset -c 0,1, 2 engine threads; the target is a 30 s note in 5 s or less with the default model (small)"
echo "| model | note | time | real-time factor | decoding | word errors |"
echo "|---|---|---|---|---|---|"
for model in tiny base small; do
  data="$build/bench-models/$model"
  if ! "$build/bin/orvalo-speech-bench" prepare "$model" "$data"; then
    echo "| $model | not available: the hub did not serve it |"
    continue
  fi
  cp -f "$data/voice/model.bin" "$work/whisper-$model.bin"
  taskset -c 0,1 "$build/bin/orvalo-speech-bench" run "$work/whisper-$model.bin" 2 "${notes[@]}"
done
echo "the engine built for x86-64-v2 (SSE4.2 only), where a processor lacks AVX2 (ORVALO_SPEECH_ENGINE=x86-64-v2):"
ORVALO_SPEECH_ENGINE=x86-64-v2 taskset -c 0,1 "$build/bin/orvalo-speech-bench" run \
  "$work/whisper-base.bin" 2 "${notes[0]}"
