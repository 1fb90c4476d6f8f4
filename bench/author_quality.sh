#!/usr/bin/env bash
# Quality figures of marvex-author: picture luma PSNR, full-colour (RGB) PSNR, luma SSIM and
# encoding time at 6, 10 and 16 KB per picture, beside baseline JPEG (cjpeg) at the same sizes, with
# the mean and the worst image; and XA sound SNR and encoding speed for speech and music-like sound.
# Installs what it measures with (gnome-backgrounds, webp, libjpeg-turbo-progs, espeak-ng).
# Usage: bench/author_quality.sh [BUILD_DIR [CROPS_DIR]]
#   BUILD_DIR: default build/release; builds marvex-author there.
#   CROPS_DIR: also keep the 248 x 216 sources there as NAME.ppm (for author_encode_bench's
#   MARVEX_BENCH_PICTURES).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
crops=${2:-}
packages=(gnome-backgrounds webp libjpeg-turbo-progs espeak-ng)
missing=()
for p in "${packages[@]}"; do dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p"); done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
scripts/build "${build#build/}" marvex-author >/dev/null
tool=$build/author/marvex-author
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -z "$crops" ] || mkdir -p "$crops"

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }

# Baseline JPEG (4:2:0, like the pictures) at the largest quality whose file fits in $2 bytes,
# decoded by djpeg and measured against the source: "bytes psnr_y psnr_rgb ssim_y".
jpeg_at_size() {
  local src=$1 budget=$2 lo=1 hi=100 best=1
  while [ $lo -le $hi ]; do
    local mid=$(( (lo + hi) / 2 ))
    cjpeg -quality $mid -baseline -optimize -sample 2x2 "$src" > "$work/try.jpg"
    if [ "$(stat -c %s "$work/try.jpg")" -le "$budget" ]; then best=$mid; lo=$((mid + 1)); else hi=$((mid - 1)); fi
  done
  cjpeg -quality $best -baseline -optimize -sample 2x2 "$src" > "$work/jpeg.jpg"
  djpeg -ppm "$work/jpeg.jpg" > "$work/jpeg.ppm"
  local line
  line=$("$tool" compare "$src" "$work/jpeg.ppm")
  echo "$(stat -c %s "$work/jpeg.jpg") $(echo "$line" | field psnr_y) $(echo "$line" | field psnr_rgb) $(echo "$line" | field ssim_y)"
}

# One row per picture and budget: marvex-author at --max-bytes (quality 100 otherwise), and cjpeg
# at the highest quality whose file fits in the same budget, both decoded and measured against the
# same 248 x 216 source.
echo "== pictures: 248 x 216 crops of gnome-backgrounds, marvex-author against cjpeg -optimize at equal bytes"
rows=$work/rows.txt
: > "$rows"
for webp in /usr/share/backgrounds/gnome/*.webp; do
  name=$(basename "$webp" .webp)
  [ "$(stat -c %s "$webp")" -gt 10000 ] || continue # skip the flat placeholder pictures
  dwebp -quiet -ppm "$webp" -o "$work/full.ppm"
  for budget in 6144 10240 16384; do
    line=$("$tool" picture "$work/full.ppm" --quality 100 --max-bytes "$budget" --source "$work/src.ppm")
    read -r jbytes jy jrgb jssim < <(jpeg_at_size "$work/src.ppm" "$budget")
    echo "$name $budget $(echo "$line" | field bytes) $(echo "$line" | field psnr_y) $(echo "$line" | field psnr_rgb)" \
      "$(echo "$line" | field ssim_y) $(echo "$line" | field encode_ms) $jbytes $jy $jrgb $jssim" >> "$rows"
  done
  [ -z "$crops" ] || cp "$work/src.ppm" "$crops/$name.ppm"
done
for budget in 6144 10240 16384; do
  echo "-- budget $budget bytes"
  awk -v b="$budget" '
    BEGIN { printf "%-14s %6s %7s %8s %7s %8s | %6s %7s %8s %7s | %7s %7s\n", "image", "bytes", "psnr_y",
            "psnr_rgb", "ssim_y", "enc_ms", "jbytes", "psnr_y", "psnr_rgb", "ssim_y", "d_y", "d_rgb" }
    $2 == b {
      n++; dy = $4 - $9; drgb = $5 - $10
      printf "%-14s %6d %7.2f %8.2f %7.4f %8.2f | %6d %7.2f %8.2f %7.4f | %+7.2f %+7.2f\n", $1, $3, $4, $5, $6, $7,
             $8, $9, $10, $11, dy, drgb
      for (i = 3; i <= 11; i++) sum[i] += $i
      sdy += dy; sdrgb += drgb
      if (n == 1 || drgb < worst_d) { worst_d = drgb; worst = $1 }
      if (n == 1 || $5 < low_rgb) { low_rgb = $5; low = $1 }
    }
    END {
      printf "%-14s %6.0f %7.2f %8.2f %7.4f %8.2f | %6.0f %7.2f %8.2f %7.4f | %+7.2f %+7.2f\n", "mean", sum[3] / n,
             sum[4] / n, sum[5] / n, sum[6] / n, sum[7] / n, sum[8] / n, sum[9] / n, sum[10] / n, sum[11] / n,
             sdy / n, sdrgb / n
      printf "worst against cjpeg (RGB PSNR): %s (%+.2f dB); lowest RGB PSNR: %s (%.2f dB)\n", worst, worst_d, low, low_rgb
    }' "$rows"
done

echo "== sound: XA ADPCM, mono 37,800 Hz"
espeak-ng -w "$work/speech.wav" "The quick brown fox jumps over the lazy dog. Playdia discs carry pictures and \
sound in one stream of sectors, seventy-five every second, and this sentence is here to be encoded." 2>/dev/null
"$tool" demo "$work/demo" >/dev/null
for wav in "$work/speech.wav" "$work/demo/content/intro.wav" "$work/demo/content/bars.wav"; do
  printf "%-12s %s\n" "$(basename "$wav" .wav)" "$("$tool" sound "$wav")"
done
