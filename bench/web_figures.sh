#!/usr/bin/env bash
# Figures of the web build: the module's size (raw and gzip -9), the headless speed of the module
# under node against the native program on the sample disc (best of 5 runs of its 1,118 host
# frames), start-up to the first picture in headless Chromium and the CPU the page takes while the
# demo plays (bench/web_figures.js).
# usage: bench/web_figures.sh   (builds the page with scripts/build-web and the native release build)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build-web >/dev/null
scripts/build release marvex >/dev/null
dist=build/web/dist
for f in marvex-web.wasm marvex-web.js; do
  echo "$f: $(stat -c %s "$dist/$f") bytes, $(gzip -9c "$dist/$f" | wc -c) gzip"
done
page=$(find "$dist" -path "$dist/demo" -prune -o -type f -print | while read -r f; do gzip -9c "$f" | wc -c; done |
  awk '{ t += $1 } END { print t }')
echo "whole page without the demo disc: $page bytes gzip"

best() { # best CMD...: the least wall time of 5 runs, in ms
  local best_ms= start end ms
  for _ in 1 2 3 4 5; do
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    ms=$(((end - start) / 1000000))
    if [ -z "$best_ms" ] || [ "$ms" -lt "$best_ms" ]; then best_ms=$ms; fi
  done
  echo "$best_ms"
}
disc=tests/data/slideshow/slideshow.cue
native=$(best build/release/app/marvex --headless --frames 1118 "$disc")
web=$(best node --no-experimental-fetch web/tests/run-headless.js build/web/web/marvex-web.js --frames 1118 "$disc")
idle=$(best node -e '')
echo "sample disc, 1,118 host frames: native $native ms, node $web ms (node itself starts in $idle ms)"
# A longer run, where start-up counts for little: the synthetic 10-minute disc (18,000 host frames).
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 bench/make_long_disc.py "$work/long.bin" 10 >/dev/null 2>&1
native=$(best build/release/app/marvex --headless --frames 18000 "$work/long.bin")
web=$(best node --no-experimental-fetch web/tests/run-headless.js build/web/web/marvex-web.js --frames 18000 "$work/long.bin")
echo "10-minute disc, 18,000 host frames: native $native ms, node $web ms"
NODE_PATH=$PWD/web/tests/node_modules node bench/web_figures.js "$dist"
