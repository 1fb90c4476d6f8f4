#!/usr/bin/env bash
# Whole-run sound figures of the window mode in one command: builds a disc with continuous
# speech-like sound (bench/make_sound_disc.py, then marvex-author), plays SECONDS of it in a window
# on a private Xvfb display with SDL's disk audio driver (which consumes the sound at about the real
# rate, into a file), and prints the host frame rate and its drift, the present intervals, process
# CPU, the audio device's clock, the gaps inserted after the start, the frames dropped or repeated,
# and the latency; with the load average before and after, since the figures depend on it.
# usage: bench/window_sound.sh [SECONDS [LATENCY_MS [mono|stereo [37800|18900]]]]
#   defaults: 60 s, 100 ms, stereo, 37800 Hz.
#   WINDOW_LOOP_BENCH=path/to/window_loop_bench runs another build's bench on the same disc (an
#   older one takes no latency and prints fewer figures; this build's bench then checks the sound it
#   recorded); without it the release build is updated.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
latency=${2:-100}
channels=${3:-stereo}
rate=${4:-37800}
author=build/release/author/marvex-author
own_bench=build/release/bench/window_loop_bench
scripts/build release marvex-author window_loop_bench >/dev/null
bench=${WINDOW_LOOP_BENCH:-$own_bench}
work=$(mktemp -d /tmp/marvex-sound-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

disc_seconds=$((seconds + 5))
python3 bench/make_sound_disc.py "$work" "$disc_seconds" "$channels" "$rate"
"$author" build "$work/disc.json" -o "$work/disc.cue" >/dev/null
echo "disc: $disc_seconds s of continuous $channels $rate Hz sound; run: $seconds s at 30 fps, --audio-latency $latency ms"
echo "bench: $bench"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/device.raw" \
  tests/app/window_xvfb.sh "$bench" "$work/disc.cue" "$seconds" 30 "$latency" 2>"$work/err.txt" || status=$?
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$status" -ne 0 ]; then
  cat "$work/err.txt" >&2
  exit "$status"
fi
if [ "$bench" != "$own_bench" ]; then
  echo "this build's check of the sound that $bench recorded:"
  "$own_bench" --check "$work/disc.cue" "$work/device.raw"
fi
