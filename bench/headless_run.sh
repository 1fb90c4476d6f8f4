#!/usr/bin/env bash
# Whole-process figures of the headless runner on a synthetic 10-minute disc (18,000 host frames
# of the sample disc's pictures and sound): wall time and peak memory, plain, with a PPM dump of
# every picture into a tmpfs folder, and with both exports.
# usage: bench/headless_run.sh [path/to/marvex]   (default build/release/app/marvex)
set -euo pipefail
cd "$(dirname "$0")/.."
marvex=${1:-build/release/app/marvex}
work=$(mktemp -d /dev/shm/marvex-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 bench/make_long_disc.py "$work/long.bin" 10
frames=18000

run() {
  local label=$1; shift
  /usr/bin/time -f "$label: %e s wall, %U s user, %S s system, %M KiB peak" "$marvex" --headless --frames "$frames" "$@" "$work/long.bin" \
    > "$work/out.txt" 2> "$work/err.txt" || true
  tail -n 1 "$work/err.txt"
  grep '^DONE' "$work/out.txt"
}
run plain
run "dump every picture" --dump-every 1 --dump-dir "$work/dumps"
echo "dumps written: $(ls "$work/dumps" | wc -l)"
rm -rf "$work/dumps"
ls -l "$work/long.bin" | awk '{print "disc size: " $5 " bytes"}'

# Export cost on the sample disc itself: plain run against the run with both exports.
sample=tests/data/slideshow/slideshow.cue
for label in plain export; do
  extra=()
  [ "$label" = export ] && extra=(--export-wav "$work/run.wav" --export-y4m "$work/run.y4m")
  TIMEFORMAT="sample disc, $label: %R s wall, %U s user, %S s system"
  for _ in 1 2 3; do
    time "$marvex" --headless --frames 1118 "${extra[@]}" "$sample" > /dev/null 2>&1
  done
done
