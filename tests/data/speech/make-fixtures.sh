#!/usr/bin/env bash
# Makes the voice-note fixtures of tst_speech the way the app records them
# (GStreamer's Opus encoder in Ogg and in WebM), from a sentence spoken by
# espeak-ng. Run it again only to change them; the results are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
espeak-ng -v pt-br -s 150 -w "$work/speech.wav" \
  "Preciso comprar pão e leite amanhã de manhã."
src="filesrc location=$work/speech.wav ! wavparse ! audioconvert ! audioresample"
opus="opusenc bitrate=16000"
gst-launch-1.0 -q $src ! $opus ! oggmux ! filesink location="$here/note.ogg"
gst-launch-1.0 -q $src ! audio/x-raw,channels=2 ! $opus ! oggmux ! filesink location="$here/stereo.ogg"
gst-launch-1.0 -q $src ! $opus ! webmmux ! filesink location="$here/note.webm"
# A live recording: written to a pipe, so every cluster keeps its unknown size.
gst-launch-1.0 -q $src ! $opus ! webmmux streamable=true ! fdsink fd=1 > "$here/live.webm"
gst-launch-1.0 -q $src ! vorbisenc ! webmmux ! filesink location="$here/vorbis.webm"
gst-launch-1.0 -q $src ! vorbisenc ! oggmux ! filesink location="$here/vorbis.ogg"
