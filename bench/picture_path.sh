#!/usr/bin/env bash
# The whole picture path of marvex against libjpeg-turbo, on the same photographs in one run.
#
# Builds a disc of photographs with marvex-author: 248 x 216 crops of the photographs of Debian's
# mate-backgrounds (nature), each photograph reduced twice (to about 1,000 and 700 pixels wide) and cut
# into half-overlapping windows, the crops taking turns by photograph; RATE pictures a second at the
# highest quality, so that every picture is as large as the sector rate allows. The same disc is
# copied with every picture packet's start code broken, so that each of its pictures fails its start
# check and nothing else changes. marvex's cost per picture is a whole headless run of the disc minus
# a run of the copy (medians of RUNS runs each, the two taking turns), divided by the pictures shown,
# in wall time and in CPU time (user and system time of all the program's threads, to the microsecond,
# bench/lib/time_run.py).
# Each crop is also written as a baseline 4:2:0 JPEG with cjpeg at the quality whose size is nearest
# the disc's mean picture size, and tjbench times its decoding to RGB. Prints both costs per picture,
# their ratio, and the headless speed of the disc against its real time (its host frames at 30 a
# second), with the load average before and after the timed runs.
# Installs what it needs (mate-backgrounds, libjpeg-turbo-progs) and builds marvex and marvex-author.
#
# usage: bench/picture_path.sh [RUNS [RATE]]   (defaults: 7 runs, 14 pictures a second)
# With PICTURE_PATH_KEEP=DIR the two discs (disc.cue/.bin, broken.cue/.bin) are also copied into DIR,
# for profiling the same pictures (e.g. callgrind on a headless run); PICTURE_PATH_MARVEX=FILE times
# that marvex program instead of the one built here.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
rate=${2:-14}
packages=(mate-backgrounds libjpeg-turbo-progs)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/build release marvex marvex-author >/dev/null
marvex=${PICTURE_PATH_MARVEX:-build/release/app/marvex} # another build of marvex to time, if given
author=build/release/author/marvex-author
work=$(mktemp -d /dev/shm/marvex-picture-path.XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/crops" "$work/jpeg"

# --- the crops ------------------------------------------------------------------------------------
for photo in /usr/share/backgrounds/mate/nature/*.jpg; do
  name=$(basename "$photo" .jpg)
  djpeg -scale 1/8 -ppm "$photo" > "$work/eighth.ppm"
  width=$(( $(head -c 20 "$work/eighth.ppm" | sed -n '2p' | cut -d' ' -f1) * 8 ))
  for target in 1000 700; do
    # djpeg scales by M/8: the M that brings the width nearest the target.
    m=$(( (8 * target + width / 2) / width ))
    [ "$m" -ge 1 ] || m=1
    djpeg -scale "$m/8" -ppm "$photo" > "$work/$name-$target.ppm"
  done
done
rm "$work/eighth.ppm"
python3 - "$work" <<'EOF'
import glob, os, sys
work = sys.argv[1]
W, H = 248, 216

def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    assert fields[0] == b'P6' and fields[3] == b'255', path
    return int(fields[1]), int(fields[2]), data[pos + 1:]

per_photo = []
for path in sorted(glob.glob(os.path.join(work, '*.ppm'))):
    width, height, pixels = read_ppm(path)
    crops = []
    for top in range(0, height - H + 1, H // 2):
        for left in range(0, width - W + 1, W // 2):
            rows = [pixels[((top + y) * width + left) * 3:((top + y) * width + left + W) * 3] for y in range(H)]
            crops.append(b''.join(rows))
    per_photo.append(crops)
    os.remove(path)
n = 0
for i in range(max(len(c) for c in per_photo)):
    for crops in per_photo:
        if i < len(crops):
            with open(os.path.join(work, 'crops', 'crop_%04d.ppm' % n), 'wb') as f:
                f.write(b'P6\n%d %d\n255\n' % (W, H) + crops[i])
            n += 1
EOF
pictures=$(ls "$work/crops" | wc -l)

# --- the discs --------------------------------------------------------------------------------------
printf '{"quality": 100, "items": [{"pictures": "crops", "rate": %s}]}\n' "$rate" > "$work/disc.json"
# "wrote X and Y: N sectors, P pictures (B bytes), S sound sectors"
built=$("$author" build "$work/disc.json" -o "$work/disc.cue")
picture_bytes=$(sed -n 's/.* pictures (\([0-9]*\) bytes).*/\1/p' <<<"$built")
# Every picture packet starts in the payload of the first 0xF1 sector after the end of the one
# before (0xF2) or a reset (0xF3), one byte after the marker; its first byte begins the start code.
broken_packets=$(python3 - "$work/disc.bin" "$work/broken.bin" <<'EOF'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
sector, payload, submode_byte, data_submode = 2352, 24, 18, 0x08
open_packet, broken = False, 0
for at in range(0, len(data), sector):
    if data[at + 16 + 1] != 0 or not data[at + submode_byte] & data_submode:  # channel 0 data sectors only
        continue
    marker = data[at + payload]
    if marker == 0xF1:
        if not open_packet:
            data[at + payload + 1] ^= 0xFF
            broken += 1
        open_packet = True
    elif marker in (0xF2, 0xF3):
        open_packet = False
open(sys.argv[2], 'wb').write(data)
print(broken)
EOF
)
sed 's/disc\.bin/broken.bin/' "$work/disc.cue" > "$work/broken.cue"
if [ -n "${PICTURE_PATH_KEEP:-}" ]; then
  mkdir -p "$PICTURE_PATH_KEEP"
  cp "$work"/disc.cue "$work"/disc.bin "$work"/broken.cue "$work"/broken.bin "$PICTURE_PATH_KEEP/"
fi
# Host frames to the disc's end (five sectors every two frames) and one second more; the real time
# of a run is its host frames at 30 a second.
sectors=$(( $(stat -c %s "$work/disc.bin") / 2352 ))
frames=$(( sectors * 2 / 5 + 30 ))
seconds=$(awk -v f="$frames" 'BEGIN { printf "%.2f", f / 30 }')

# --- marvex: whole runs of both discs ------------------------------------------------------------
# run DISC: prints the wall time and the CPU time (user and system, all threads) of one run in
# seconds, to the microsecond (bench/lib/time_run.py: the program's own times, without a shell's
# start-up in them); the DONE line goes to $work/DISC.done. The broken disc ends with status 1 ("no
# video frames decoded").
run() {
  python3 bench/lib/time_run.py "$work/$1.out" "$marvex" --headless --frames "$frames" "$work/$1.cue"
  grep '^DONE' "$work/$1.out" > "$work/$1.done"
}
. bench/lib/median.sh
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
run disc > /dev/null # the files into the page cache
run broken > /dev/null
: > "$work/disc.times"
: > "$work/broken.times"
for _ in $(seq "$runs"); do
  run disc >> "$work/disc.times"
  run broken >> "$work/broken.times"
done
field() { sed -n "s/.* $1=\([^ ]*\).*/\1/p" "$2"; }
shown=$(field frames "$work/disc.done")
failed=$(field failed "$work/broken.done")
[ "$(field failed "$work/disc.done")" = 0 ] || { echo "picture_path.sh: pictures failed on the disc" >&2; exit 1; }
disc_median=$(cut -d' ' -f1 "$work/disc.times" | median)
broken_median=$(cut -d' ' -f1 "$work/broken.times" | median)
disc_cpu=$(cut -d' ' -f2 "$work/disc.times" | median)
broken_cpu=$(cut -d' ' -f2 "$work/broken.times" | median)
marvex_us=$(awk -v a="$disc_median" -v b="$broken_median" -v n="$shown" 'BEGIN { printf "%.1f", (a - b) * 1e6 / n }')
marvex_cpu_us=$(awk -v a="$disc_cpu" -v b="$broken_cpu" -v n="$shown" 'BEGIN { printf "%.1f", (a - b) * 1e6 / n }')

# --- libjpeg-turbo: the same crops at the disc's mean picture size ---------------------------------
mean_bytes=$((picture_bytes / pictures))
jpeg_total=0
: > "$work/tj.us"
for ppm in "$work"/crops/*.ppm; do
  jpg=$work/jpeg/$(basename "$ppm" .ppm).jpg
  lo=1 hi=100 best=1 best_diff=999999999
  while [ $lo -le $hi ]; do
    mid=$(( (lo + hi) / 2 ))
    cjpeg -baseline -sample 2x2 -quality $mid "$ppm" > "$work/try.jpg"
    size=$(stat -c %s "$work/try.jpg")
    diff=$(( size > mean_bytes ? size - mean_bytes : mean_bytes - size ))
    if [ $diff -lt $best_diff ]; then best_diff=$diff best=$mid; fi
    if [ "$size" -lt "$mean_bytes" ]; then lo=$((mid + 1)); else hi=$((mid - 1)); fi
  done
  cjpeg -baseline -sample 2x2 -quality $best "$ppm" > "$jpg"
  jpeg_total=$((jpeg_total + $(stat -c %s "$jpg")))
  # tjbench: decompression throughput in megapixels a second; 53,568 pixels a picture.
  tjbench "$jpg" -benchtime 0.2 -warmup 0.1 -nowrite -quiet -rgb 2>/dev/null |
    awk '/^RGB/ { v = $NF } END { printf "%.3f\n", 53568 / v }' >> "$work/tj.us"
done
tj_us=$(awk '{ s += $1 } END { printf "%.1f", s / NR }' "$work/tj.us")
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

echo "disc: $pictures crops of $(ls /usr/share/backgrounds/mate/nature/*.jpg | wc -l) photographs, $rate a second," \
  "$sectors sectors, $frames host frames ($seconds s); pictures $picture_bytes bytes in all, $mean_bytes on average;" \
  "$broken_packets start codes broken in the copy"
echo "load average before: $load_before; after: $load_after"
echo "jpeg: $pictures baseline 4:2:0 JPEGs, $((jpeg_total / pictures)) bytes on average"
echo "marvex runs (wall s): disc $(cut -d' ' -f1 "$work/disc.times" | tr '\n' ' ')| broken $(cut -d' ' -f1 "$work/broken.times" | tr '\n' ' ')"
echo "marvex runs (CPU s): disc $(cut -d' ' -f2 "$work/disc.times" | tr '\n' ' ')| broken $(cut -d' ' -f2 "$work/broken.times" | tr '\n' ' ')"
echo "marvex: $shown pictures shown; broken disc: $failed failed; medians $disc_median s and $broken_median s wall," \
  "$disc_cpu s and $broken_cpu s CPU"
echo "marvex whole picture path: $marvex_us us of wall time, $marvex_cpu_us us of CPU time (all threads) per picture"
echo "libjpeg-turbo (tjbench, RGB, one thread): $tj_us us per picture"
awk -v m="$marvex_us" -v c="$marvex_cpu_us" -v t="$tj_us" \
  'BEGIN { printf "ratio marvex / libjpeg-turbo: %.2f in wall time, %.2f in CPU time\n", m / t, c / t }'
awk -v s="$seconds" -v t="$disc_median" 'BEGIN { printf "headless: %.0f x real time (%.2f s of disc in %.3f s)\n", s / t, s, t }'
