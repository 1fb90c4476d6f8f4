#!/usr/bin/env bash
# Compares decode_picture + to_rgb_frame with libjpeg-turbo on the same pictures, in one run:
# decodes a few sample-disc pictures to PPM, encodes each as a baseline 4:2:0 JPEG whose size is
# closest to the picture packet's size, times the JPEGs with tjbench, then runs video_bench on the
# same pictures. Needs cjpeg and tjbench (Debian's libjpeg-turbo-progs) and a release build.
# Usage: bench/video_vs_jpeg.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
bench=$build/bench/video_bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
indices=(0 90 180 270)

"$bench" --dump-ppm "$work" "${indices[@]}" > "$work/sizes"
filter=""
while read -r ppm size; do
    best_q=1
    best_diff=999999999
    for q in $(seq 5 100); do
        cjpeg -baseline -sample 2x2 -quality "$q" -outfile "$work/try.jpg" "$ppm"
        jpeg_size=$(stat -c %s "$work/try.jpg")
        diff=$(( jpeg_size > size ? jpeg_size - size : size - jpeg_size ))
        if [ "$diff" -lt "$best_diff" ]; then best_diff=$diff; best_q=$q; fi
    done
    jpg=${ppm%.ppm}.jpg
    cjpeg -baseline -sample 2x2 -quality "$best_q" -outfile "$jpg" "$ppm"
    index=${ppm##*picture_}
    index=${index%.ppm}
    echo "picture $index: packet $size bytes; JPEG quality $best_q, $(stat -c %s "$jpg") bytes"
    # tjbench prints decompression throughput in megapixels per second; 53,568 pixels per picture.
    mpix=$(tjbench "$jpg" -benchtime 3 -warmup 1 -nowrite -quiet -rgb 2>/dev/null | awk '/^RGB/ {v=$NF} END {print v}')
    echo "  libjpeg-turbo: $mpix Mpixel/s = $(awk -v m="$mpix" 'BEGIN {printf "%.1f", 53568 / m}') us per picture"
    filter="$filter|BM_SamplePicture/$index\$"
done < "$work/sizes"

"$bench" --benchmark_filter="${filter#|}" --benchmark_min_time=2
