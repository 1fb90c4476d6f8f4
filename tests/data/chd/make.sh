#!/usr/bin/env bash
# Makes the CHD fixtures anew with chdman (Debian's mame-tools; these were made by 0.251) from the
# discs that tests/support/chd_discs.cpp builds: the one-track disc with each codec chdman has and
# uncompressed, the three-track disc with chdman's default codecs.
# usage: tests/data/chd/make.sh   (after scripts/build release)
set -euo pipefail
cd "$(dirname "$0")/../../.."
cmake --build build/release -- chd_fixture_discs >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/release/tests/content/chd_fixture_discs "$work"
for codec in none cdlz cdzl cdfl; do
  chdman createcd -i "$work/single.cue" -o "tests/data/chd/single_$codec.chd" -c "$codec" -f >/dev/null
done
chdman createcd -i "$work/multi.cue" -o tests/data/chd/multi.chd -f >/dev/null
chdman info -i tests/data/chd/multi.chd -v | grep -E 'TRACK|Hunks|CD ' || true
