#!/usr/bin/env bash
# Quality figures of marvex-author: picture PSNR against bytes per picture (beside baseline JPEG at
# the same sizes), and XA sound SNR and encoding speed for speech and for music-like sound.
# Installs what it measures with (gnome-backgrounds, webp, libjpeg-turbo-progs, espeak-ng).
# Usage: bench/author_quality.sh [BUILD_DIR]   (default build/release; builds marvex-author there)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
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

field() { sed -n "s/.*$1=\([^ ]*\).*/\1/p"; }

# Baseline JPEG (4:2:0, like the pictures) at the largest quality whose file fits in $2 bytes.
jpeg_at_size() {
  local src=$1 budget=$2 lo=1 hi=100 best=1
  while [ $lo -le $hi ]; do
    local mid=$(( (lo + hi) / 2 ))
    cjpeg -quality $mid -baseline -optimize -sample 2x2 "$src" > "$work/try.jpg"
    if [ "$(stat -c %s "$work/try.jpg")" -le "$budget" ]; then best=$mid; lo=$((mid + 1)); else hi=$((mid - 1)); fi
  done
  cjpeg -quality $best -baseline -optimize -sample 2x2 "$src" > "$work/jpeg.jpg"
  djpeg -ppm "$work/jpeg.jpg" > "$work/jpeg.ppm"
  echo "$(stat -c %s "$work/jpeg.jpg") $("$tool" compare "$src" "$work/jpeg.ppm" | field psnr_y)"
}

echo "== pictures: luma PSNR (dB) and bytes per picture, 248 x 216, from gnome-backgrounds"
printf "%-18s %-12s %8s %8s %8s %10s %10s\n" image setting bytes scale psnr_y jpeg_bytes jpeg_psnr
for webp in /usr/share/backgrounds/gnome/*.webp; do
  name=$(basename "$webp" .webp)
  [ "$(stat -c %s "$webp")" -gt 10000 ] || continue # skip the flat placeholder pictures
  dwebp -quiet -ppm "$webp" -o "$work/full.ppm"
  for setting in q20 q35 q50 q100 b10240; do
    case $setting in
      q*) args=(--quality "${setting#q}") ;;
      b*) args=(--quality 100 --max-bytes "${setting#b}") ;;
    esac
    line=$("$tool" picture "$work/full.ppm" "${args[@]}" --source "$work/src.ppm")
    bytes=$(echo "$line" | field bytes)
    read -r jbytes jpsnr < <(jpeg_at_size "$work/src.ppm" "$bytes")
    printf "%-18s %-12s %8s %8s %8s %10s %10s\n" "$name" "$setting" "$bytes" "$(echo "$line" | field scale)" \
      "$(echo "$line" | field psnr_y)" "$jbytes" "$jpsnr"
  done
done

echo "== sound: XA ADPCM, mono 37,800 Hz"
espeak-ng -w "$work/speech.wav" "The quick brown fox jumps over the lazy dog. Playdia discs carry pictures and \
sound in one stream of sectors, seventy-five every second, and this sentence is here to be encoded." 2>/dev/null
"$tool" demo "$work/demo" >/dev/null
for wav in "$work/speech.wav" "$work/demo/content/intro.wav" "$work/demo/content/bars.wav"; do
  printf "%-12s %s\n" "$(basename "$wav" .wav)" "$("$tool" sound "$wav")"
done
