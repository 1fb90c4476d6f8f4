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
# A wine prefix of its own, which builds and test runs leave alone.
export WINEPREFIX=$PWD/build/windows/wine-bench WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=
trap 'rm -rf "$work"; wineserver -k 2>/dev/null || true' EXIT
python3 bench/make_long_disc.py "$work/long.bin" 10
cmake/wine-run.sh "$WINEPREFIX" "$windows" --version >/dev/null # boots the prefix, starts the server

. bench/lib/median.sh

# time_run OUT PROGRAM ARGS...: prints "WALL CPU" in seconds (CPU: user and system time of the
# program and its children; on a busy machine it varies less than the wall time); standard output
# into OUT.
time_run() {
  local out=$1
  shift
  /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >"$out" 2>/dev/null
  awk '{ printf "%.2f %.2f\n", $1, $2 + $3 }' "$work/time"
}

bench() {
  local label=$1 frames=$2 disc=$3
  : >"$work/linux.times"
  : >"$work/wine.times"
  for _ in $(seq "$runs"); do
    time_run "$work/linux.out" "$linux" --headless --frames "$frames" "$disc" >>"$work/linux.times"
    time_run "$work/wine.out" wine "$windows" --headless --frames "$frames" "$disc" >>"$work/wine.times"
  done
  echo "$label, $frames host frames (wall / CPU seconds of each run; medians):"
  local build
  local -A wall cpu
  for build in linux wine; do
    wall[$build]=$(cut -d' ' -f1 "$work/$build.times" | median)
    cpu[$build]=$(cut -d' ' -f2 "$work/$build.times" | median)
    printf '  %-5s %s  median %s s wall (%s frames/s), %s s CPU (%s frames/s)\n' "$build" \
      "$(tr '\n' ',' <"$work/$build.times" | sed 's/,$//; s/,/, /g')" "${wall[$build]}" \
      "$(awk -v f="$frames" -v t="${wall[$build]}" 'BEGIN { printf "%d", f / t }')" "${cpu[$build]}" \
      "$(awk -v f="$frames" -v t="${cpu[$build]}" 'BEGIN { printf "%d", f / t }')"
  done
  echo "  wine / linux: $(awk -v a="${wall[wine]}" -v b="${wall[linux]}" 'BEGIN { printf "%.2f", a / b }') wall," \
    "$(awk -v a="${cpu[wine]}" -v b="${cpu[linux]}" 'BEGIN { printf "%.2f", a / b }') CPU"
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
