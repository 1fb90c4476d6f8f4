#!/usr/bin/env bash
# Whole-process figures of the window hotkeys, on a private Xvfb display with SDL's disk audio driver
# (which takes the sound at about the real rate): the process's CPU while paused over 30 s, the
# fast-forward speed on the sample disc (host frames per second, no cap, held 0.5 s), and the audio
# queue over a 60 s run of a long disc with pause/resume every 5 s and a 1 s fast-forward (capped at 4
# times, so that the disc lasts) every 20 s (its debug lines every 60 host frames: queued sound,
# pending buffers, underruns, dropped buffers).
# usage: bench/window_hotkeys.sh   (builds the release marvex first)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" != "--inside" ]; then
  scripts/build release marvex >/dev/null
  work=$(mktemp -d /tmp/marvex-hotkeys-bench.XXXXXX)
  trap 'rm -rf "$work"' EXIT
  python3 bench/make_long_disc.py "$work/long.bin" 3 >/dev/null
  echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
  tests/app/window_xvfb.sh "$0" --inside "$work"
  echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
  exit 0
fi
work=$2
marvex=build/release/app/marvex
sample=tests/data/slideshow/slideshow.cue
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wait_log() { # FILE TEXT: up to 30 s
  for _ in $(seq 600); do grep -q -- "$2" "$1" && return 0; sleep 0.05; done
  echo "timed out waiting for '$2' in $1" >&2; return 1
}
start() { # LOG ARGS...: starts marvex in the background; sets pid and win
  local log=$1; shift
  "$marvex" --no-gamepad --state-dir "$work/states" --screenshot-dir "$work/shots" "$@" 2>"$log" &
  pid=$!
  wait_log "$log" "Window "
  win=$(xdotool search --sync --name '^Marvex$' | head -1)
  xdotool windowfocus --sync "$win"
}
stop() { xdotool keydown Escape; wait "$pid" || true; xdotool keyup Escape; }

# 1. CPU while paused.
start "$work/pause.log" --fast-forward 0 "$sample"
sleep 1
xdotool key p
wait_log "$work/pause.log" "paused at host frame"
sleep 3 # the message's redraw is over
hz=$(getconf CLK_TCK)
before=$(cpu_ticks "$pid")
sleep 30
after=$(cpu_ticks "$pid")
echo "paused 30 s: $((after - before)) CPU ticks of $((30 * hz)) ($(awk -v t=$((after - before)) -v h="$hz" 'BEGIN {printf "%.2f", 100 * t / (30 * h)}') % of one core)"

# 2. Fast-forward speed, no cap, 0.5 s held.
xdotool key p
xdotool keydown Tab
sleep 0.5
xdotool keyup Tab
wait_log "$work/pause.log" "fast-forward off"
echo "fast-forward on the sample disc: $(grep -o 'fast-forward off: .*' "$work/pause.log")"
stop

# 3. The audio queue over 60 s with pause/resume every 5 s and fast-forward (1 s) at 12, 32 and 52 s.
SPDLOG_LEVEL=info,marvex=debug start "$work/queue.log" --fast-forward 4 "$work/long.bin"
for t in $(seq 1 60); do
  sleep 1
  if [ $((t % 5)) -eq 0 ] && [ "$t" -lt 60 ]; then xdotool key p; fi
  if [ $((t % 20)) -eq 12 ]; then xdotool keydown Tab; sleep 1; xdotool keyup Tab; fi
done
grep -q "end of disc" "$work/queue.log" && echo "warning: the disc ended before the 60 s" >&2
stop
echo "pauses: $(grep -c 'paused at host frame' "$work/queue.log"), resumes: $(grep -c 'resumed at host frame' "$work/queue.log"), fast-forwards: $(grep -c 'fast-forward off' "$work/queue.log")"
grep -o 'audio queue: .*' "$work/queue.log" | awk '
  { ms = $3; if (ms > max) max = ms; if (n == 0 || ms < min) min = ms; sum += ms; n++; last = $0 }
  END { printf "audio queue every 60 host frames (%d samples): %d to %d ms, mean %.0f ms; last: %s\n", n, min, max, sum / n, last }'
