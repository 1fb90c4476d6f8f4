#!/usr/bin/env bash
# Headless speed of the Windows build under wine against the Linux build, on the same discs: the
# sample disc (1,118 host frames) and a synthetic 10-minute disc (18,000 host frames of the sample
# disc's pictures and sound). Each program runs RUNS times (default 3), the two taking turns; the
# script prints every wall time, the medians, the ratio, and whether both printed the same DONE line.
# The wine server runs throughout, so wine's start-up is counted once per run, as a user sees it.
# usage: bench/headless_wine.sh [RUNS]   (after scripts/build release and scripts/build-windows)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-3}
linux=build/release/app/marvex
windows=build/windows/app/marvex.exe
for program in "$linux" "$windows"; do
  [ -x "$program" ] || [ -f "$program" ] || { echo "headless_wine.sh: $program is not built" >&2; exit 1; }
done
work=$(mktemp -d /dev/shm/marvex-wine-bench.XXXXXX)
export WINEPREFIX=$PWD/build/windows/wine WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT
python3 bench/make_long_disc.py "$work/long.bin" 10
cmake/wine-run.sh "$WINEPREFIX" "$windows" --version >/dev/null # boots the prefix, starts the server

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# time_run OUT PROGRAM ARGS...: the run's wall time in seconds; standard output into OUT.
time_run() {
  local out=$1
  shift
  local start end
  start=$(date +%s.%N)
  "$@" >"$out" 2>/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f\n", b - a }'
}

bench() {
  local label=$1 frames=$2 disc=$3
  : >"$work/linux.times"
  : >"$work/wine.times"
  for _ in $(seq "$runs"); do
    time_run "$work/linux.out" "$linux" --headless --frames "$frames" "$disc" >>"$work/linux.times"
    time_run "$work/wine.out" wine "$windows" --headless --frames "$frames" "$disc" >>"$work/wine.times"
  done
  local l w
  l=$(median <"$work/linux.times")
  w=$(median <"$work/wine.times")
  echo "$label, $frames host frames:"
  echo "  linux: $(tr '\n' ' ' <"$work/linux.times")s (median $l s, $(awk -v f="$frames" -v t="$l" 'BEGIN { printf "%d", f / t }') frames/s)"
  echo "  wine:  $(tr '\n' ' ' <"$work/wine.times")s (median $w s, $(awk -v f="$frames" -v t="$w" 'BEGIN { printf "%d", f / t }') frames/s)"
  echo "  wine / linux wall time: $(awk -v a="$w" -v b="$l" 'BEGIN { printf "%.2f", a / b }')"
  if cmp -s <(grep '^DONE' "$work/linux.out") <(grep '^DONE' "$work/wine.out"); then
    echo "  same DONE line: $(grep '^DONE' "$work/linux.out")"
  else
    echo "  DONE lines DIFFER: linux $(grep '^DONE' "$work/linux.out"), wine $(grep '^DONE' "$work/wine.out")"
  fi
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
bench "sample disc" 1118 tests/data/slideshow/slideshow.cue
bench "10-minute disc" 18000 "$work/long.bin"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
