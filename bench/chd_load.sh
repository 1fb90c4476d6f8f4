#!/usr/bin/env bash
# Whole-process figures of the CHD route on a 650 MB disc (the sample disc's stream repeated for 61.5
# minutes, each sector's header given its own address, so that no two hunks are alike): for each codec
# chdman 0.251 writes (none, cdlz, cdzl, cdfl, and its default mix), the file's size, marvex's load
# (a headless run of one host frame: the load is nearly all of it) in wall time and peak memory, and
# `chdman extractcd` of the same file; the BIN/CUE form's load beside them.
# usage: bench/chd_load.sh [path/to/marvex]   (default build/release/app/marvex; needs chdman)
set -euo pipefail
cd "$(dirname "$0")/.."
marvex=${1:-build/release/app/marvex}
command -v chdman >/dev/null || { echo "bench/chd_load.sh: needs chdman (Debian's mame-tools)" >&2; exit 2; }
work=$(mktemp -d /dev/shm/marvex-chd-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 bench/make_long_disc.py "$work/disc.bin" 61.5
python3 - "$work/disc.bin" <<'PY'
import sys
path = sys.argv[1]
data = bytearray(open(path, "rb").read())
bcd = lambda v: (v // 10) << 4 | v % 10
for lba in range(len(data) // 2352):
    a = lba + 150
    at = lba * 2352 + 12
    data[at:at + 3] = bytes((bcd(a // 4500), bcd(a // 75 % 60), bcd(a % 75)))
open(path, "wb").write(data)
PY
printf 'FILE "disc.bin" BINARY\n  TRACK 01 MODE2/2352\n    INDEX 01 00:00:00\n' >"$work/disc.cue"
ls -l "$work/disc.bin" | awk '{print "disc: " $5 " bytes"}'

measure() { # label, then the command
  local label=$1; shift
  /usr/bin/time -o "$work/time.txt" -f "$label: %e s wall, %U s user, %M KiB peak" "$@" >/dev/null 2>&1 || true
  cat "$work/time.txt"
}
measure "BIN/CUE load" "$marvex" --headless --frames 1 "$work/disc.cue"
for codec in none cdlz cdzl cdfl default; do
  options=(-c "$codec")
  [ "$codec" != default ] || options=()
  nice chdman createcd -i "$work/disc.cue" -o "$work/$codec.chd" "${options[@]}" -f >/dev/null 2>&1
  ls -l "$work/$codec.chd" | awk -v c="$codec" '{print c ": " $5 " bytes"}'
  measure "  marvex load" "$marvex" --headless --frames 1 "$work/$codec.chd"
  measure "  chdman extractcd" chdman extractcd -i "$work/$codec.chd" -o "$work/out.cue" -ob "$work/out.bin" -f
  rm -f "$work/out.cue" "$work/out.bin" "$work/$codec.chd"
done
