#!/usr/bin/env bash
# Whole-process figures of `marvex --check` on a 650 MB clean raw image (the sample disc's sectors
# repeated, bench/make_check_disc.py) and on its ZIP form: wall time, image megabytes per second and
# peak memory against the image's size.
# usage: bench/disc_check.sh [path/to/marvex] [MEGABYTES]   (default build/release/app/marvex, 650)
set -euo pipefail
cd "$(dirname "$0")/.."
marvex=${1:-build/release/app/marvex}
megabytes=${2:-650}
work=$(mktemp -d /dev/shm/marvex-check-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 bench/make_check_disc.py "$work/disc.bin" "$megabytes"
bytes=$(stat -c %s "$work/disc.bin")
echo "image: $bytes bytes"

run() {
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$marvex" --check "$@" > "$work/out.txt"
  read -r seconds peak < "$work/time.txt"
  tail -n 1 "$work/out.txt"
  awk -v s="$seconds" -v k="$peak" -v b="$bytes" -v l="$label" \
    'BEGIN { printf "%s: %.2f s wall, %.0f MB/s of image, peak %.0f MiB (image %.0f MiB)\n", l, s, b / s / 1e6, k / 1024, b / 1048576 }'
}
/usr/bin/time -f "cat of the image: %e s" cat "$work/disc.bin" > /dev/null
run "raw image" "$work/disc.bin"
if command -v zip > /dev/null; then
  (cd "$work" && zip -q -0 disc.zip disc.bin)
  rm "$work/disc.bin"
  run "zip (stored)" "$work/disc.zip"
fi
