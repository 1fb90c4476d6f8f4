#!/usr/bin/env bash
# Rewrites the seed corpora in fuzz/corpus/ (one folder per target) with the program
# fuzz/seeds/make_seeds.cpp, built in the release configuration.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
scripts/build release fuzz_make_seeds >/dev/null
build/release/fuzz/fuzz_make_seeds fuzz/corpus
du -sh fuzz/corpus
